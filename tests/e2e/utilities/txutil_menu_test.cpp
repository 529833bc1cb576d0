// Every utility function from the menu stand-in and back: the menu hands
// the function over in field 198, TXUTIL runs it, shows "Returning to
// Menu" and transfers control back; the key script goes on across each
// transfer.
#include <algorithm>
#include <string>

#include "txutil_run.h"

namespace {

using namespace txutil_run;

TEST_F(TxUtil, EveryFunctionRunsFromTheMenuAndReturnsToIt) {
  const fs::path keys = dir_ / "menu_keys.txt";
  std::ofstream(keys) << "\"401\"{Enter} {Esc}\n"    // options: Esc
                         "\"406\"{Enter} {Esc}\n"    // the window: Esc
                         "\"408\"{Enter} {Enter}\n"  // the warning: Cancel
                         "\"409\"{Enter} {Esc}\n"    // options: Esc
                         "\"E\"{Enter}\n";
  const fs::path dump = dir_ / "menu_dump.txt";
  const fs::path journal = dir_ / "menu_journal.txt";
  const std::vector<std::string> env = {"TXDRIVES=C=" + c_.string(),
                                        "TXCURDIR=C:\\VELTAX\\PTPG92",
                                        "WSID=01",
                                        "PATH=/usr/bin:/bin",
                                        "TXKEYS=" + keys.string(),
                                        "TXSCREENDUMP=" + dump.string(),
                                        "TXMENUJOURNAL=" + journal.string(),
                                        "TXVIDEO=colour"};
  const int rc = demo_install::run({(c_ / "VELTAX/TXPG92/TXSYMENU.EXE").string()}, env,
                                   dir_ / "out.txt", dir_ / "err.txt");
  EXPECT_EQ(rc, 0) << demo_install::read_file(dir_ / "err.txt");
  const std::string lines = demo_install::read_file(journal);
  for (const char* n : {"401", "406", "408", "409"}) {
    EXPECT_NE(lines.find("TXUTIL.EXE function " + std::string(n)), std::string::npos) << lines;
  }
  EXPECT_EQ(lines.find("failed"), std::string::npos) << lines;
  size_t starts = 0;
  for (size_t at = lines.find("start "); at != std::string::npos; at = lines.find("start ", at + 1))
    ++starts;
  EXPECT_EQ(starts, 5u) << lines;  // the first start and one after each function
  EXPECT_NE(lines.find("end of day"), std::string::npos);
  const std::vector<Dump> dumps = screen_dumps::parse_dumps(demo_install::read_file(dump));
  int windows = 0;
  for (const char* title : {"Delete Workfile Options", "Module Versions of Installed Software",
                            "*********** WARNING ************", "Remove Selected Laser Forms"}) {
    windows += screen_dumps::find_dump(dumps, title) >= 0;
  }
  EXPECT_EQ(windows, 4);
  // Nothing was deleted on the way.
  EXPECT_TRUE(has("VELTAX/PTPG91"));
  EXPECT_TRUE(has("VELTAX/PTWK92/WKVERS01.TMP"));
  EXPECT_TRUE(has("VELTAX/PTLS92/TXNY2001.FRM"));
}

}  // namespace
