// The road of a day through TXSIGNON and the menu stand-in (with a fake
// utilities program), two workstations signing on to one installation at
// once, and the interactive start: banner, access password, the sign-on's
// help viewer, the selections window.
#include <sys/stat.h>

#include "tests/e2e/signon/signon_fixture.h"

namespace {

using namespace signon_test;

constexpr int kAtMenu = 3;  // the menu waits on its first screen, the script used up

TEST(SignOnRoad, SignOnMenuUtilityMenuEndOfDay) {
  Installation inst("road");
  inst.install_fake_utilities();
  // Option 1 queues function 401 of the utilities program; back at the
  // menu, "E" ends the day.
  Result r = inst.run({"ABC", "C123", "1"}, "\"E\" {Enter}");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.journal,
            "start operator=ABC queue=0/1 entries= 401  \n"
            "to C:\\VELTAX\\PTPG92\\TXUTIL.EXE function 401\n"
            "utility function 401 return C:\\VELTAX\\TXPG92\\TXSYMENU.EXE\n"
            "start operator=ABC queue=1/1 entries= 401  \n"
            "end of day\n");
  EXPECT_TRUE(shows(r.dumps, "E  End of day"));
  const std::string ws = inst.ws_record();
  EXPECT_EQ(field(ws, 21), "ABC");
  EXPECT_EQ(field(ws, 126), "");
  EXPECT_EQ(field(ws, 168), "");
  // The next day the workstation is free again.
  r = inst.run({"DEF", "C123", "12"}, "");
  EXPECT_EQ(r.exit_code, kAtMenu) << r.err;
  EXPECT_EQ(field(inst.ws_record(), 126), "DEF");
}

// Workstations 01 and 02 sign on at the same time, each in its own
// process: each has its own control file and its own queue. A third
// sign-on on workstation 01, still in use by ABC, gets the in-use box.
TEST(SignOnRoad, TwoWorkstationsAtOnce) {
  Installation inst("two");
  fs::copy_file(inst.ws_file(), inst.system() / "PTFDSC02");
  const pid_t one = inst.start({"ABC", "C123", "1"}, "", {}, "01");
  const pid_t two = inst.start({"DEF", "C456", "12"}, "", {}, "02");
  const Result r1 = inst.finish(one, "01");
  const Result r2 = inst.finish(two, "02");
  EXPECT_EQ(r1.exit_code, kAtMenu) << r1.err;
  EXPECT_EQ(r2.exit_code, kAtMenu) << r2.err;
  EXPECT_EQ(r1.journal.substr(0, r1.journal.find('\n')),
            "start operator=ABC queue=0/1 entries= 401  ");
  EXPECT_EQ(r2.journal.substr(0, r2.journal.find('\n')),
            "start operator=DEF queue=0/2 entries= 101  , 205  ");
  const std::string ws1 = read_file(inst.system() / "PTFDSC01");
  const std::string ws2 = read_file(inst.system() / "PTFDSC02");
  EXPECT_EQ(field(ws1, 126), "ABC");
  EXPECT_EQ(field(ws1, 8), "123");
  EXPECT_EQ(field(ws2, 126), "DEF");
  EXPECT_EQ(field(ws2, 8), "456");
  EXPECT_TRUE(fs::exists(inst.system() / "PTCFGABC.BTV"));
  EXPECT_TRUE(fs::exists(inst.system() / "PTCFGDEF.BTV"));

  const Result r3 = inst.finish(inst.start({"GHI", "C123", "12"}, "{Enter}", {}, "01"), "01");
  EXPECT_EQ(r3.exit_code, 2);
  EXPECT_TRUE(shows(r3.dumps, "Your Workstation ID (01) is in use"));
  EXPECT_TRUE(shows(r3.dumps, "by operator ABC, or"));
  EXPECT_EQ(read_file(inst.system() / "PTFDSC01"), ws1);
}

// The DC file's first three bytes are the site's operator password.
void set_password(const Installation& inst, const std::string& password) {
  const fs::path dc = inst.system() / "PTFDDC32";
  std::string bytes = read_file(dc);
  bytes.replace(0, 3, (password + "   ").substr(0, 3));
  write_file(dc, bytes);
}

TEST(SignOnInteractive, PasswordTwiceWrongThenRight) {
  Installation inst("password");
  set_password(inst, "XYZ");
  Result r = inst.run({},
                      "\"QQQ\" {Enter} {Enter} \"WWW\" {Enter} {Enter} \"xyz\" {Enter}"
                      " \"abc\" {Enter} {Enter} {Enter} {Enter} \"E\" {Enter}");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(shows(r.dumps, "Program Access"));
  EXPECT_TRUE(shows(r.dumps, "  Operator Password"));
  EXPECT_TRUE(shows(r.dumps, "   Invalid password   "));
  EXPECT_FALSE(shows(r.dumps, "QQQ"));  // hidden entry
  EXPECT_FALSE(shows(r.dumps, "Access Denied"));
  EXPECT_TRUE(shows(r.dumps, "Sign On and Tax Group Selections"));
  EXPECT_EQ(r.journal.substr(0, r.journal.find('\n')), "start operator=ABC queue=0/0 entries=");
  EXPECT_EQ(field(inst.ws_record(), 21), "ABC");
  EXPECT_EQ(field(inst.ws_record(), 97), "");
}

TEST(SignOnInteractive, ThreeWrongPasswordsDenyAccess) {
  Installation inst("denied");
  set_password(inst, "XYZ");
  const std::string ws = inst.ws_record();
  Result r = inst.run({}, "\"AAA\" {Enter} {Enter} {Enter} {Enter} {Enter} {Enter} {Enter}");
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(shows(r.dumps, "Access Denied"));
  EXPECT_EQ(inst.ws_record(), ws);
}

TEST(SignOnInteractive, EscOnThePasswordLeaves) {
  Installation inst("escape");
  set_password(inst, "XYZ");
  Result r = inst.run({"short"}, "{Esc}");  // 5 characters: an interactive start
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_FALSE(shows(r.dumps, "Access Denied"));
  EXPECT_FALSE(shows(r.dumps, "   Invalid password   "));
}

// The screen rows of the dump that follows the n-th wait (from 1) of the
// first program.
std::string dump_number(const std::string& dumps, int n) {
  const std::string mark = "==== " + std::to_string(n) + " ";
  const size_t at = dumps.find(mark);
  if (at == std::string::npos) return {};
  return dumps.substr(at, dumps.find("---- attributes", at) - at);
}

// F1 on the password form reaches the sign-on's own viewer: the topic
// "PASS" of the product help file, 3 lines a page, 2 pages, 28 columns as
// the header says; the movement keys page, Enter does nothing, Esc leaves.
TEST(SignOnInteractive, HelpViewerPagesThroughATopic) {
  Installation inst("help");
  set_password(inst, "XYZ");
  Result r = inst.run({}, "{F1} {Enter} {End} {Down} {Home} {Esc} {Esc}");
  EXPECT_EQ(r.exit_code, 2) << r.err;
  const std::string first = dump_number(r.dumps, 2);  // after F1
  EXPECT_TRUE(shows(first, "HELP")) << first;
  EXPECT_TRUE(shows(first, "PROGRAM ACCESS"));
  EXPECT_FALSE(shows(first, "password and press Enter."));
  EXPECT_TRUE(shows(first, "\u25bc"));  // more below
  EXPECT_EQ(dump_number(r.dumps, 3).substr(dump_number(r.dumps, 3).find('\n')),
            first.substr(first.find('\n')));         // Enter: nothing
  const std::string last = dump_number(r.dumps, 4);  // End: lines 4 and 5
  EXPECT_TRUE(shows(last, "password and press Enter.")) << last;
  EXPECT_TRUE(shows(last, "Esc leaves the sign-on."));
  EXPECT_FALSE(shows(last, "PROGRAM ACCESS"));
  EXPECT_TRUE(shows(last, "\u25b2"));
  const std::string down = dump_number(r.dumps, 5);  // Down at the last page stays
  EXPECT_EQ(down.substr(down.find('\n')), last.substr(last.find('\n')));
  EXPECT_TRUE(shows(dump_number(r.dumps, 6), "PROGRAM ACCESS"));  // Home
  // The window is 28 + 5 columns wide: "║" at columns 25 and 57.
  const std::string row = first.substr(first.find("PROGRAM ACCESS") - 40, 120);
  EXPECT_NE(row.find("\u2551"), std::string::npos);
}

// The banner on an interactive start, seen under the error box of a work
// directory that cannot be made: background, shaded rows 2 and 23, the
// last notices in the window (the box covers the first).
TEST(SignOnInteractive, BannerAndBackground) {
  Installation inst("banner");
  Result r = inst.run({}, "{Enter} {Enter} {Enter}", {"WK=Q"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  const std::string screen = dump_number(r.dumps, 1);
  EXPECT_TRUE(shows(screen, "Individual Tax 1992")) << screen;
  EXPECT_TRUE(shows(screen, "Licensed to the practice that installed it."));
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "\u2591";
  EXPECT_TRUE(shows(screen, shade));
}

// The module flags go into the master on the first sign-on; the next
// sign-on finds them there and leaves the master's file as it is (the
// same host file, not a copy renamed over it).
TEST(SignOnRoad, MasterHoldingTheModuleFlagsIsNotWrittenAgain) {
  Installation inst("master-kept");
  const fs::path master = inst.system() / "PTFDSCTL";
  const std::string ws = read_file(inst.ws_file());
  ASSERT_EQ(inst.run({"ABC", "C123", "12"}, "").exit_code, kAtMenu);
  const std::string flags = read_file(master).substr(1300, 80);
  struct stat before {};
  ASSERT_EQ(::stat(master.c_str(), &before), 0);
  write_file(inst.ws_file(), ws);
  const Result r = inst.run({"ABC", "C123", "12"}, "");
  EXPECT_EQ(r.exit_code, kAtMenu) << r.err;
  struct stat after {};
  ASSERT_EQ(::stat(master.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(read_file(master).substr(1300, 80), flags);
}

}  // namespace
