// TXSIGNON started with a command line (operator, drive and group, menu
// option, TIN) on an installation of mkinstall: the fields it writes, the
// queue the menu stand-in receives, the refusals with their boxes and
// exit code 2 (control files untouched), the workstation-in-use box, the
// first run of a workstation, a missing work drive, a missing menu
// program and the release check.
#include "tests/e2e/signon/signon_fixture.h"

namespace {

using namespace signon_test;

// The menu stand-in waits for a key on its first screen; with the script
// used up the run ends there with exit code 3.
constexpr int kAtMenu = 3;

TEST(SignOnCommandLine, SignsOnAndHandsTheQueueToTheMenu) {
  Installation inst("cmdline");
  Result r = inst.run({"abc", "C123", "12", "123456789"}, "");
  EXPECT_EQ(r.exit_code, kAtMenu) << r.err;
  // Option 12 queues processes 101 and 205, which neither program takes.
  EXPECT_EQ(r.journal,
            "start operator=ABC queue=0/2 entries= 101  , 205  \n"
            "skip function 101\nskip function 205\n");
  const std::string ws = inst.ws_record();
  EXPECT_EQ(field(ws, 21), "ABC");
  EXPECT_EQ(field(ws, 126), "ABC");
  EXPECT_EQ(field(ws, 8), "123");
  EXPECT_EQ(field(ws, 55), "C");
  EXPECT_EQ(field(ws, 97), "12");
  EXPECT_EQ(field(ws, 201), "12");
  EXPECT_EQ(field(ws, 3), "123456789");
  EXPECT_EQ(field(ws, 235), "       000");
  // Module 01 of the DC file sets flag 1 in the master, and the sign-on
  // takes the master's flags over.
  EXPECT_EQ(field(read_file(inst.system() / "PTFDSCTL"), 131), "X");
  EXPECT_EQ(field(ws, 131), "X");
  EXPECT_TRUE(fs::exists(inst.system() / "PTCFGABC.BTV"));
}

TEST(SignOnCommandLine, OptionWithoutTinAndLeadingZeros) {
  Installation inst("notin");
  inst.set_field(inst.ws_file(), 3, "987654321");
  Result r = inst.run({"ABC", "C123", "0012"}, "");
  EXPECT_EQ(r.exit_code, kAtMenu) << r.err;
  EXPECT_EQ(field(inst.ws_record(), 97), "12");
  EXPECT_EQ(field(inst.ws_record(), 3), "");
}

// The selections window pads a two-letter code with "_" on the left
// (_AB, _CM): such an operator and group sign on from the command line
// too; "_" may stand anywhere in a code, but the drive is a letter.
TEST(SignOnCommandLine, UnderscoreInOperatorAndGroupCodes) {
  struct Case {
    const char* oper;
    const char* group;
    const char* taken;  // the operator code as taken
    const char* field8;
  };
  const Case cases[] = {
      {"_ab", "c_cm", "_AB", "_CM"},
      {"A_B", "C1_3", "A_B", "1_3"},
      {"AB_", "C___", "AB_", "___"},
  };
  Installation inst("underscore");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oper) + " " + c.group);
    inst.set_field(inst.ws_file(), 126, "");
    Result r = inst.run({c.oper, c.group, "12"}, "");
    EXPECT_EQ(r.exit_code, kAtMenu) << r.err << last_screen(r.dumps);
    const std::string oper = c.taken;
    EXPECT_NE(r.journal.find("start operator=" + oper + " "), std::string::npos) << r.journal;
    const std::string ws = inst.ws_record();
    EXPECT_EQ(field(ws, 21), oper);
    EXPECT_EQ(field(ws, 8), c.field8);
    EXPECT_EQ(field(ws, 55), "C");
    EXPECT_TRUE(fs::exists(inst.system() / ("PTCFG" + oper + ".BTV")));
  }
}

struct Refusal {
  std::vector<std::string> words;
  std::vector<std::string> boxes;
};

// Every refusal shows its boxes, ends with exit code 2, and leaves the
// three control files byte for byte as they were: nothing marks the
// workstation in use.
TEST(SignOnCommandLine, RefusalsLeaveTheControlFilesAlone) {
  const Refusal cases[] = {
      {{"AB!", "C123", "1"}, {"Invalid Operator Code: AB!"}},
      {{"ABC", "1123", "1"}, {"Invalid Tax Group/Drive Code: 1123"}},  // the drive is a letter
      {{"ABC", "_123", "1"}, {"Invalid Tax Group/Drive Code: _123"}},  // not "_" either
      {{"ABC", "C1-3", "1"}, {"Invalid Tax Group/Drive Code: C1-3"}},  // letters, digits, "_"
      {{"A.C", "C123", "X1"}, {"Invalid Operator Code: A.C", "Invalid Menu Option Code: X1"}},
      {{"ABC", "C123", "1", "12345"}, {"Invalid TIN: 12345"}},
      {{"ABC", "C123", "0"}, {"Invalid Menu Option Code: 0"}},
      // The file keys options by 4 digits: no rounding or cutting into another.
      {{"ABC", "C123", "1.5"}, {"Invalid Menu Option Code: 1.5"}},
      {{"ABC", "C123", "10001"}, {"Invalid Menu Option Code: 10001"}},
      {{"ABC", "C123", "77"}, {"Invalid option:77"}},
  };
  Installation inst("refusals");
  const std::string ws = inst.ws_record();
  const std::string master = read_file(inst.system() / "PTFDSCTL");
  const std::string common = read_file(inst.common() / "TXFDSCTL");
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.words[1] + " " + c.words[2]);
    Result r = inst.run(c.words, "{Enter} {Enter} {Enter}");
    EXPECT_EQ(r.exit_code, 2) << r.err;
    for (const std::string& box : c.boxes) EXPECT_TRUE(shows(r.dumps, box)) << box;
    EXPECT_EQ(r.journal, "");
    EXPECT_EQ(inst.ws_record(), ws);
    // An unknown option is found only after the module update has written
    // the master's flags; the other refusals come before it.
    if (c.words[2] != "77") {
      EXPECT_EQ(read_file(inst.system() / "PTFDSCTL"), master);
    }
    EXPECT_EQ(read_file(inst.common() / "TXFDSCTL"), common);
    // So is the operator's configuration file, which then stays.
    if (c.words[2] != "77") {
      EXPECT_FALSE(fs::exists(inst.system() / "PTCFGABC.BTV"));
    }
  }
}

TEST(SignOnCommandLine, WorkstationInUse) {
  Installation inst("inuse");
  inst.set_field(inst.ws_file(), 126, "XYZ");
  const std::string ws = inst.ws_record();
  Result r = inst.run({"ABC", "C123", "12"}, "{Enter}");  // "WSID in Use"
  EXPECT_EQ(r.exit_code, 2) << r.err;
  const std::string& box = r.dumps;
  EXPECT_TRUE(shows(box, "Your Workstation ID (01) is in use")) << box;
  EXPECT_TRUE(shows(box, "by operator XYZ, or"));
  EXPECT_TRUE(shows(box, "tax program was exited abnormally."));
  EXPECT_TRUE(shows(box, "<WSID in Use>"));
  EXPECT_TRUE(shows(box, "<Abnormal Exit>"));
  EXPECT_EQ(inst.ws_record(), ws);
}

TEST(SignOnCommandLine, AbnormalExitDeletesTheCallFile) {
  Installation inst("abnormal");
  inst.set_field(inst.ws_file(), 126, "XYZ");
  inst.set_field(inst.ws_file(), 106, "5");
  inst.set_field(inst.ws_file(), 105, "R1");
  write_file(inst.system() / "CALL01.BAT", "TXSIGNON\r\n");
  write_file(inst.system() / "CALL02.BAT", "other workstation\r\n");
  Result r = inst.run({"ABC", "C123", "12"}, "{Right} {Enter}");  // "Abnormal Exit"
  EXPECT_EQ(r.exit_code, kAtMenu) << r.err;
  EXPECT_FALSE(fs::exists(inst.system() / "CALL01.BAT"));
  EXPECT_TRUE(fs::exists(inst.system() / "CALL02.BAT"));
  const std::string ws = inst.ws_record();
  EXPECT_EQ(field(ws, 126), "ABC");
  EXPECT_EQ(field(ws, 106), "0");
  EXPECT_EQ(field(ws, 105), "");
}

// WK names the drive of the work directory; an unmapped one cannot be
// made, and the sign-on is not even offered.
TEST(SignOnCommandLine, UnmappedWorkDrive) {
  Installation inst("workdrive");
  const std::string ws = inst.ws_record();
  Result r = inst.run({"ABC", "C123", "12"}, "{Enter} {Enter} {Enter} {Enter}", {"WK=Q"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(shows(r.dumps, "Cannot create work directory:Q:\\PTWK92\\")) << r.dumps;
  EXPECT_TRUE(shows(r.dumps, "Unable to proceed."));
  EXPECT_EQ(inst.ws_record(), ws);
}

// A new workstation: the start directory holds a control file of this
// workstation (of any product) and the masters; the product's own master
// is copied into the system directory under the workstation's name.
TEST(SignOnCommandLine, FirstRunCopiesTheProductsMaster) {
  Installation inst("firstrun");
  const fs::path start = inst.c() / "VELTAX" / "START";
  fs::create_directories(start);
  fs::copy_file(inst.ws_file(), start / "PTFDSC01");
  const std::string start_record = read_file(start / "PTFDSC01");
  fs::copy_file(inst.system() / "PTFDSCTL", start / "PTFDSCTL");
  std::string other = read_file(inst.system() / "PTFDSCTL");
  put_field(other, 18, "BC");
  write_file(start / "BCFDSCTL", other);  // another product's master: not taken
  fs::remove(inst.ws_file());
  Result r = inst.run({"ABC", "C123", "12"}, "", {"TXCURDIR=C:\\VELTAX\\START"});
  EXPECT_EQ(r.exit_code, kAtMenu) << r.err;
  ASSERT_TRUE(fs::exists(inst.ws_file()));
  const std::string ws = inst.ws_record();
  EXPECT_EQ(ws.size(), 3000u);
  EXPECT_EQ(field(ws, 18), "PT");
  EXPECT_EQ(field(ws, 126), "ABC");
  EXPECT_EQ(read_file(start / "PTFDSC01"), start_record);  // the start directory's stays
}

// Without a control file of this workstation in the start directory there
// is nothing to copy: the program stops with a message instead of going
// on with a record of NULs.
TEST(SignOnCommandLine, NoControlFileStopsWithAMessage) {
  Installation inst("nocontrol");
  fs::create_directories(inst.c() / "VELTAX" / "EMPTY");
  Result r = inst.run({"ABC", "C123", "12"}, "", {"TXCURDIR=C:\\VELTAX\\EMPTY"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("no control file for workstation \"01\""), std::string::npos) << r.err;
  EXPECT_EQ(r.journal, "");
  // Without WSID the message names the single workstation, not an empty id.
  r = inst.run({"ABC", "C123", "12"}, "", {"TXCURDIR=C:\\VELTAX\\EMPTY", "WSID="});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("no control file for the single workstation (WSID not set) (??FDSC)"),
            std::string::npos)
      << r.err;
}

TEST(SignOnCommandLine, MissingMenuProgram) {
  Installation inst("nomenu");
  fs::remove(inst.common() / "TXSYMENU.EXE");
  // The exception screen shows the help of status 53 first (Esc), then
  // waits for Enter.
  Result r = inst.run({"ABC", "C123", "12"}, "{Esc} {Enter} {Enter}");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(shows(r.dumps, "Error Chaining to C:\\VELTAX\\TXPG92\\TXSYMENU.EXE")) << r.dumps;
}

struct Releases {
  const char* common_requires;   // field 13 of the common software's master
  const char* product_requires;  // field 13 of the product's master
  int exit_code;
  std::vector<std::string> lines;
};

// Releases compare as text; only the second message shows when both
// directions fail.
TEST(SignOnCommandLine, ReleaseMismatch) {
  const Releases cases[] = {
      {"2.00",
       "1.00",
       2,
       {"Individual Tax 1992 Release 1.00", "is Incompatible with",
        "Veldo\u2219Tax 1992 Common Software Release '1.00'",
        "Please Install 1992 Individual Tax 1992 Release 2.00 or Higher"}},
      {"1.00",
       "3.00",
       2,
       {"Veldo\u2219Tax 1992 Common Software Release 1.00", "is Incompatible with",
        "Individual Tax 1992 Release 1.00",
        "Please Install 1992 Veldo\u2219Tax Common Software Release '3.00' or Higher"}},
      {"2.00", "3.00", 2, {"Common Software Release '3.00' or Higher"}},
      {"0.50", "0.99", kAtMenu, {}},  // both sides older than installed
      {"10.0", "1.00", kAtMenu, {}},  // "10.0" sorts before the product's "9.5" as text
  };
  for (const Releases& c : cases) {
    SCOPED_TRACE(std::string(c.common_requires) + " / " + c.product_requires);
    Installation inst("releases");
    inst.set_field(inst.common() / "TXFDSCTL", 13, c.common_requires);
    inst.set_field(inst.system() / "PTFDSCTL", 13, c.product_requires);
    if (std::string(c.common_requires) == "10.0")
      inst.set_field(inst.system() / "PTFDSCTL", 1, "9.5");
    const std::string ws = inst.ws_record();
    Result r = inst.run({"ABC", "C123", "12"}, "{Enter}");
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    for (const std::string& line : c.lines) EXPECT_TRUE(shows(r.dumps, line)) << line;
    if (c.exit_code == 2) {
      EXPECT_EQ(inst.ws_record(), ws);
      if (!std::string(c.common_requires).empty() && std::string(c.product_requires) == "3.00") {
        EXPECT_FALSE(shows(r.dumps, "Please Install 1992 Individual Tax"));
      }
    }
  }
}

}  // namespace
