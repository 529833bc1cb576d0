// scratch_cleanup_test.cpp: a test program's scratch folder is emptied
// after a green run even of what is written there at exit (the headless
// screen's exit dump), and kept after a failure.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

TEST(ScratchCleanup, EmptiedAfterAGreenRunKeptAfterAFailure) {
  struct Case {
    bool fails;
    bool kept;
  };
  const Case cases[] = {{false, false}, {true, true}};
  const fs::path dir = test_support::scratch("child");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fails ? "failing run" : "green run");
    const fs::path tmp = dir / "tmp";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    std::vector<std::string> env = {"TX_TEST_TMP=" + tmp.string(),
                                    "TXKEYS=" + (dir / "keys.txt").string(),
                                    "TXSCREENDUMP=" + (tmp / "dump.txt").string()};
    if (c.fails) env.push_back("CHILD_FAILS=1");
    const int rc = test_support::wait_exit(
        test_support::spawn({SCRATCH_CHILD_PATH}, env, dir / "out.txt", ""));
    EXPECT_EQ(rc, c.fails ? 1 : 0) << test_support::read_file(dir / "out.txt");
    EXPECT_EQ(fs::exists(tmp / "dump.txt"), c.kept);
    if (c.kept) {
      // The exit dump came after the test's own.
      EXPECT_NE(test_support::read_file(tmp / "dump.txt").find("==== 2 exit"), std::string::npos);
      // A dump can show a taxpayer number: nothing of it is for others.
      EXPECT_EQ(fs::status(tmp / "dump.txt").permissions() & fs::perms::others_all,
                fs::perms::none);
    }
  }
}

}  // namespace
