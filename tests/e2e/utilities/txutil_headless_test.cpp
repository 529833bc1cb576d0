// TXUTIL headless: each function from its command line, what the
// operator sees and what is left on the disk afterwards.
#include <fstream>
#include <string>

#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"
#include "txutil_run.h"

namespace {

using namespace txutil_run;
using screen_dumps::find_dump;
using screen_dumps::shows;

TEST_F(TxUtil, VersionsInAWindow) {
  const Result r = run({"406"}, "{F1}{Esc}{Esc}");  // F1: the help topic "VERS"
  ends_on_menu_message(r);
  EXPECT_GE(find_dump(r.dumps, "INSTALLED MODULE VERSIONS"), 0);
  const int w = find_dump(r.dumps, "Module Versions of Installed Software");
  ASSERT_GE(w, 0);
  const Dump& d = r.dumps[static_cast<size_t>(w)];
  EXPECT_TRUE(shows(d, "State             Description              Program  Laser  Help"));
  EXPECT_TRUE(shows(d, "   FD   1040 Federal                          9201   9201   9201"));
  EXPECT_TRUE(shows(d, "   NY    NEW YORK                             9202   9202   9202"));
  EXPECT_TRUE(shows(d, "          NEW YORK INDIVIDUAL                 9203   9203   9206"));
  EXPECT_TRUE(shows(d, "Veldo\u2219Tax Common Software              1."));
}

TEST_F(TxUtil, VersionsReportInTheViewer) {
  const Result r = run({"D"}, "{Esc}");
  ends_on_menu_message(r);
  const int v = find_dump(r.dumps, "Installed Versions");
  ASSERT_GE(v, 0);
  const Dump& d = r.dumps[static_cast<size_t>(v)];
  EXPECT_TRUE(shows(d, "Page:    1"));
  EXPECT_TRUE(shows(d, "       State             Description"));
  EXPECT_TRUE(shows(d, "         NY    NEW YORK                             9202   9202   9202"));
  EXPECT_FALSE(has("VELTAX/PTWK92/WKVERS01.SCR"));  // the view file goes afterwards
}

// A print program that cannot start (68 at the open) or that fails (25 at
// the close): F7 in the report viewer and Print in the help viewer each
// say once that the job was not delivered, instead of passing silently
// for printed.
TEST_F(TxUtil, APrintJobNotDeliveredIsReported) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* keys;
    const char* target;
    const char* message;
  };
  const char* viewer = "{F7}{Esc}";
  const char* help = "{F1}{Tab}{Tab}{Enter}{Esc}{Esc}";
  const char* not_there = "pipe:no-such-lp -d office";
  // Reads the whole job, then fails (no line matches): the failure shows
  // at the close, never as a write to a program gone.
  const char* fails = "pipe:grep -q XYZZY-IN-NO-REPORT";
  const Case cases[] = {
      {"report viewer, no program", {"D"}, viewer, not_there, "LPT1, ERR =  68"},
      {"help viewer, no program", {"406"}, help, not_there, "LPT1, ERR =  68"},
      {"report viewer, program fails", {"D"}, viewer, fails, "LPT1, ERR =  25"},
      {"help viewer, program fails", {"406"}, help, fails, "LPT1, ERR =  25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = run(c.args, c.keys, {"SYSOPEN=LPT1", std::string("TXLPT1=") + c.target});
    ends_on_menu_message(r);
    int shown = 0;
    for (const Dump& d : r.dumps)
      shown += shows(d, std::string("PRINT JOB NOT DELIVERED: ") + c.message) ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_LT(find_dump(r.dumps, "PROGRAM EXCEPTION"), 0);
  }
}

TEST_F(TxUtil, NoFunctionRunsNothing) {
  for (const char* line : {"d", "", "123", "x406"}) {
    SCOPED_TRACE(line);
    const Result r =
        run(std::string(line).empty() ? std::vector<std::string>{} : std::vector<std::string>{line},
            "");
    ends_on_menu_message(r);
    EXPECT_EQ(r.dumps.size(), 1u);  // straight to the end
  }
}

TEST_F(TxUtil, SystemWorkfilesOfThisWorkstationOnly) {
  const Result r = run({"401"}, "{Tab}{Tab}\"X\"{F5}");
  ends_on_menu_message(r);
  EXPECT_TRUE(shows(r.dumps.front(), "Delete Workfile Options"));
  EXPECT_FALSE(has("VELTAX/PTWK92/WKVERS01.TMP"));
  EXPECT_FALSE(has("VELTAX/PTWK92/WKPRNT01.SCR"));
  EXPECT_TRUE(has("VELTAX/PTWK92/WKVERS02.TMP"));
  EXPECT_TRUE(has("VELTAX/PTWK92/BECON01.BTV"));
  EXPECT_TRUE(has("VELTAX/PTWK92/PLACM001.TMP"));
}

TEST_F(TxUtil, NoOptionKeepsTheFormEscLeavesIt) {
  const Result r = run({"401"}, "{F1}{Esc}{F5}{Esc}");
  ends_on_menu_message(r);
  EXPECT_GE(find_dump(r.dumps, "DELETE WORK FILES"), 0);           // F1: the topic "DELW1"
  EXPECT_GE(find_dump(r.dumps, "Delete Workfile Options", 1), 1);  // shown again after F5
  EXPECT_TRUE(has("VELTAX/PTWK92/WKVERS01.TMP"));
}

// The consolidation list: while another workstation has it open it stays;
// once free it goes. The other workstation's own list is never touched.
TEST_F(TxUtil, ConsolidationListHeldOpenByAnotherWorkstation) {
  ASSERT_EQ(platform::dos::set_drive_map("C=" + c_.string()), 0);
  std::string pos(128, '\0');
  std::string name = "C:\\VELTAX\\PTWK92\\BECON01.BTV";
  uint16_t len = 0;
  ASSERT_EQ(platform::btrieve::call(platform::btrieve::kOpen, pos, nullptr, len, name, 0), 0);
  Result r = run({"401"}, "{Tab}{Tab}{Tab}\"X\"{F5}");
  ends_on_menu_message(r);
  EXPECT_TRUE(has("VELTAX/PTWK92/BECON01.BTV"));
  std::string key;
  ASSERT_EQ(platform::btrieve::call(platform::btrieve::kClose, pos, nullptr, len, key, 0), 0);
  r = run({"401"}, "{Tab}{Tab}{Tab}\"X\"{F5}");
  ends_on_menu_message(r);
  EXPECT_FALSE(has("VELTAX/PTWK92/BECON01.BTV"));
  EXPECT_FALSE(has("VELTAX/PTWK92/BECON01.BTV-lock"));
  EXPECT_TRUE(has("VELTAX/PTWK92/BECON02.BTV"));
}

// A journal left beside the list by a writer that died before it synced
// it (its header still zero) is one SQLite ignores: it keeps nothing, and
// the list goes with it.
TEST_F(TxUtil, ConsolidationListWithADeadJournalIsDeleted) {
  std::ofstream(c_ / "VELTAX/PTWK92/BECON01.BTV-journal", std::ios::binary)
      << std::string(4096, '\0');
  const Result r = run({"401"}, "{Tab}{Tab}{Tab}\"X\"{F5}");
  ends_on_menu_message(r);
  EXPECT_FALSE(has("VELTAX/PTWK92/BECON01.BTV"));
  EXPECT_FALSE(has("VELTAX/PTWK92/BECON01.BTV-journal"));
  EXPECT_TRUE(has("VELTAX/PTWK92/BECON02.BTV"));
}

// Laser forms: the options, the states (the list starts on the federal
// entry: CT FD NJ NY), the warning's OK.
const char* kBothOptions = "\"X\"{Tab}\"X\"{F5}";
const char* kOk = "{Tab}{Enter}";

TEST_F(TxUtil, LaserFormsOfOneState) {
  const Result r = run({"409"}, std::string(kBothOptions) + "{Down}{Down}{Enter}{F5}" + kOk);
  ends_on_menu_message(r);
  EXPECT_GE(find_dump(r.dumps, "Select States"), 0);
  EXPECT_GE(find_dump(r.dumps, "The Selected Files will be Permanently Deleted"), 0);
  for (const char* gone : {"PTNYI001.FRM", "PTNYI002.FRM", "TXNY2001.FRM", "TXNY2002.FRM"})
    EXPECT_FALSE(has(std::string("VELTAX/PTLS92/") + gone)) << gone;  // read-only ones too
  EXPECT_TRUE(has("VELTAX/PTLS92/TXNJ2001.FRM"));
  EXPECT_TRUE(has("VELTAX/LASR92/TXCM2001.FRM"));
  const std::string log = file("VELTAX/PTAX3100");
  EXPECT_EQ(log.find("PTNY  LB"), std::string::npos);
  EXPECT_NE(log.find("0014  PTNY01LB"), std::string::npos);  // module lines stay
  EXPECT_NE(log.find("PTCT  LB"), std::string::npos);
  EXPECT_FALSE(has("VELTAX/PTWK92/PTAX3100.01"));
}

TEST_F(TxUtil, InterviewSheetsOfSeveralStates) {
  // CT and NJ marked, interview sheets only.
  const Result r = run({"409"}, std::string("\"X\"{F5}{Up}{Enter}{Down}{Enter}{F5}") + kOk);
  ends_on_menu_message(r);
  EXPECT_FALSE(has("VELTAX/PTLS92/PTCTI001.FRM"));
  EXPECT_FALSE(has("VELTAX/PTLS92/PTNJI001.FRM"));
  EXPECT_TRUE(has("VELTAX/PTLS92/TXCT2001.FRM"));
  EXPECT_TRUE(has("VELTAX/PTLS92/PTNYI001.FRM"));
  const std::string log = file("VELTAX/PTAX3100");
  EXPECT_NE(log.find("0031  PTCT  LF"), std::string::npos);  // LB became laser forms only
  EXPECT_EQ(log.find("PTNJ  LI"), std::string::npos);        // interview line dropped
  EXPECT_NE(log.find("0022  PTNJ  LF"), std::string::npos);
  EXPECT_NE(log.find("0011  PTNY  LB"), std::string::npos);
}

// The log is told about every chosen kind whose forms are gone, also those
// an earlier run deleted: a run killed between the deletion and its log
// update left New Jersey's interview sheets gone and New York's forms
// gone, and the log listing them. Choosing them again repairs the log.
TEST_F(TxUtil, AStaleLogIsRepairedByTheNextRun) {
  for (const char* f :
       {"PTNJI001.FRM", "PTNYI001.FRM", "PTNYI002.FRM", "TXNY2001.FRM", "TXNY2002.FRM"})
    fs::remove(c_ / "VELTAX/PTLS92" / f);
  const std::string stale = file("VELTAX/PTAX3100");
  ASSERT_NE(stale.find("0011  PTNY  LB"), std::string::npos);
  // NJ and NY, both options.
  const Result r = run({"409"}, std::string(kBothOptions) + "{Down}{Enter}{Enter}{F5}" + kOk);
  ends_on_menu_message(r);
  EXPECT_FALSE(has("VELTAX/PTLS92/TXNJ2001.FRM"));
  const std::string log = file("VELTAX/PTAX3100");
  EXPECT_EQ(log.find("PTNJ  L"), std::string::npos) << log;
  EXPECT_EQ(log.find("PTNY  L"), std::string::npos) << log;
  EXPECT_NE(log.find("0014  PTNY01LB"), std::string::npos) << log;  // module lines stay
  EXPECT_NE(log.find("0031  PTCT  LB"), std::string::npos) << log;
}

// One New York laser form is open on another workstation: it stays, the
// rest go, and the log says only the interview sheets went (LB becomes
// LF); once it is free, a second run takes it and the log's line.
TEST_F(TxUtil, AFormInUseKeepsItsLogLine) {
  ASSERT_EQ(platform::dos::set_drive_map("C=" + c_.string()), 0);
  ASSERT_EQ(platform::dos::open_file(7, "C:\\VELTAX\\PTLS92\\TXNY2001.FRM", 1 | (1 << 8), 0), 0);
  Result r = run({"409"}, std::string(kBothOptions) + "{Down}{Down}{Enter}{F5}" + kOk);
  ends_on_menu_message(r);
  EXPECT_TRUE(has("VELTAX/PTLS92/TXNY2001.FRM"));
  EXPECT_FALSE(has("VELTAX/PTLS92/TXNY2002.FRM"));
  EXPECT_FALSE(has("VELTAX/PTLS92/PTNYI001.FRM"));
  std::string log = file("VELTAX/PTAX3100");
  EXPECT_NE(log.find("0011  PTNY  LF"), std::string::npos) << log;
  ASSERT_EQ(platform::dos::close_file(7), 0);
  r = run({"409"}, std::string("{Tab}\"X\"{F5}{Down}{Down}{Enter}{F5}") + kOk);
  ends_on_menu_message(r);
  EXPECT_FALSE(has("VELTAX/PTLS92/TXNY2001.FRM"));
  log = file("VELTAX/PTAX3100");
  EXPECT_EQ(log.find("PTNY  L"), std::string::npos) << log;
  EXPECT_NE(log.find("0014  PTNY01LB"), std::string::npos) << log;
}

TEST_F(TxUtil, CommonLaserForms) {
  const Result r = run({"409"}, std::string("{Tab}{Tab}\"X\"{F5}") + kOk);
  ends_on_menu_message(r);
  EXPECT_FALSE(has("VELTAX/LASR92/TXCM2001.FRM"));
  EXPECT_FALSE(has("VELTAX/LASR92/TXCM2002.FRM"));
  EXPECT_FALSE(has("VELTAX/LASR92/TXW22001.FRM"));
  EXPECT_TRUE(has("VELTAX/PTLS92/TXNY2001.FRM"));
  EXPECT_TRUE(has("VELTAX/LASR91/TXCM1001.FRM"));
}

TEST_F(TxUtil, CancelInTheWarningDeletesNothing) {
  const std::string log = file("VELTAX/PTAX3100");
  const Result r =
      run({"409"}, std::string("{F1}{Esc}") + kBothOptions + "{Down}{Down}{Enter}{F5}{Enter}");
  ends_on_menu_message(r);
  EXPECT_GE(find_dump(r.dumps, "DELETE LASER FORMS"), 0);  // F1: the topic "DELL1"
  EXPECT_TRUE(has("VELTAX/PTLS92/TXNY2001.FRM"));
  EXPECT_TRUE(has("VELTAX/PTLS92/PTNYI001.FRM"));
  EXPECT_EQ(file("VELTAX/PTAX3100"), log);
}

TEST_F(TxUtil, PriorYearRemovedAndTheLogProgramRunOnce) {
  const Result r = run({"408"}, "{Tab}{Enter}");
  ends_on_menu_message(r);
  const int w = find_dump(r.dumps, "*********** WARNING ************");
  ASSERT_GE(w, 0);
  EXPECT_TRUE(shows(r.dumps[static_cast<size_t>(w)], "permanently deleted from drive C:"));
  EXPECT_FALSE(has("VELTAX/PTPG91"));
  EXPECT_FALSE(has("VELTAX/PTDT91"));
  EXPECT_FALSE(has("VELTAX/TXPG91"));
  EXPECT_FALSE(has("VELTAX/LASR91"));
  EXPECT_FALSE(has("VELTAX/PTAX2100"));
  EXPECT_TRUE(has("VELTAX/PTPG92/TXUTIL.EXE"));
  EXPECT_TRUE(has("VELDO.BAT"));  // the root is shared with this year's system
  const std::string journal = demo_install::read_file(dir_ / "journal.txt");
  EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 1) << journal;
  EXPECT_NE(journal.find("TXSYCL92.EXE C:\\"), std::string::npos) << journal;
}

// Tax year 00: last year's system is that of 99, one year before across
// the century; it is offered for removal and removed.
TEST_F(TxUtil, PriorYearAcrossTheCentury) {
  std::string record = file("VELTAX/PTPG92/PTFDSC01");
  record.replace(8 * 10, 10, "00        ");
  record.replace(68 * 10, 10, "\\PTPG99   ");
  std::ofstream(c_ / "VELTAX/PTPG92/PTFDSC01", std::ios::binary) << record;
  fs::rename(c_ / "VELTAX/PTPG91", c_ / "VELTAX/PTPG99");
  const Result r = run({"408"}, "{Tab}{Enter}");
  ends_on_menu_message(r);
  EXPECT_LT(find_dump(r.dumps, "is not of a year before"), 0);
  EXPECT_GE(find_dump(r.dumps, "*********** WARNING ************"), 0);
  EXPECT_FALSE(has("VELTAX/PTPG99"));
  EXPECT_TRUE(has("VELTAX/PTPG92/TXUTIL.EXE"));
}

// The control file names this year's system, or the drive's root, as
// last year's: refused with an error box before any question, nothing
// deleted, no log program.
TEST_F(TxUtil, PriorYearRefusedForThisYearsDirectoryOrABadOne) {
  struct Case {
    const char* field68;
    const char* field69;
    const char* box;
  };
  const Case cases[] = {
      {"VELTAX    ", "\\PTPG92   ", "is not of a year before 92"},
      {"          ", "\\         ", "must have the form"},
  };
  const std::string original = file("VELTAX/PTPG92/PTFDSC01");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    std::string record = original;
    record.replace(67 * 10, 10, c.field68);
    record.replace(68 * 10, 10, c.field69);
    std::ofstream(c_ / "VELTAX/PTPG92/PTFDSC01", std::ios::binary) << record;
    const Result r = run({"408"}, "{Enter}");
    ends_on_menu_message(r);
    EXPECT_LT(find_dump(r.dumps, "*********** WARNING"), 0);
    EXPECT_GE(find_dump(r.dumps, c.box), 0);
    EXPECT_GE(find_dump(r.dumps, "Nothing is deleted."), 0);
    EXPECT_TRUE(has("VELTAX/PTPG92/TXUTIL.EXE"));
    EXPECT_TRUE(has("VELTAX/PTPG91"));
    EXPECT_TRUE(has("VELTAX/PTAX2100"));
    EXPECT_TRUE(has("VELDO.BAT"));
    EXPECT_FALSE(fs::exists(dir_ / "journal.txt"));
  }
}

}  // namespace
