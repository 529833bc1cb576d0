// The set-up program's password, DC editor and firm-positions options run
// end to end, headless, in a demo installation written by mkinstall: a key
// script in, the screen dumps and the DC and PX files read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/ui/demo_install.h"
#include "tests/e2e/ui/screen_dumps.h"

namespace {

namespace fs = std::filesystem;
using screen_dumps::Dump;

class SetupScreensRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = demo_install::scratch(info->name());
    ASSERT_EQ(demo_install::run({MKINSTALL, (dir_ / "inst").string()}, {"PATH=/usr/bin:/bin"},
                                dir_ / "mk.out", dir_ / "mk.err"),
              0)
        << demo_install::read_file(dir_ / "mk.err");
    system_ = dir_ / "inst" / "c" / "VELTAX" / "PTPG92";
  }
  // Runs the option with the key script; the exit code (3: the script ran
  // out before the option ended).
  int run(const std::string& option, const std::string& script) {
    std::ofstream(dir_ / "keys.txt") << script;
    fs::remove(dir_ / "dump.txt");
    std::vector<std::string> env = {"TXDRIVES=C=" + (dir_ / "inst" / "c").string(),
                                    "TXCURDIR=C:\\VELTAX\\PTPG92",
                                    "WSID=01",
                                    "PATH=/usr/bin:/bin",
                                    "TXKEYS=" + (dir_ / "keys.txt").string(),
                                    "TXSCREENDUMP=" + (dir_ / "dump.txt").string()};
    const int rc =
        demo_install::run({SETUP_PROGRAM, option}, env, dir_ / "run.out", dir_ / "run.err");
    dumps_ = screen_dumps::parse_dumps(demo_install::read_file(dir_ / "dump.txt"));
    return rc;
  }
  std::string dc() const { return demo_install::read_file(system_ / "PTFDDC32"); }
  void set_passwords(const std::string& six) const {
    std::string bytes = dc();
    bytes.replace(0, 6, six);
    std::ofstream(system_ / "PTFDDC32", std::ios::binary | std::ios::trunc) << bytes;
  }
  bool shown(const std::string& text) const { return screen_dumps::find_dump(dumps_, text) >= 0; }
  bool any_dump_shows_a_password(const std::vector<std::string>& secrets) const {
    for (const Dump& d : dumps_)
      for (const std::string& s : secrets)
        if (screen_dumps::shows(d, s)) return true;
    return false;
  }

  fs::path dir_;
  fs::path system_;
  std::vector<Dump> dumps_;
};

TEST_F(SetupScreensRun, PasswordsSetChangedAndDeleted) {
  // No passwords yet: "Security Passwords" at once; both set and retyped.
  ASSERT_EQ(run("503", "\"QZX\"{Tab}\"WVJ\"{F5}\"qzx\"{Enter}\"WVJ\"{Enter}"), 0);
  EXPECT_FALSE(shown("Password Access"));
  EXPECT_TRUE(shown("Retype Operator Password:"));
  EXPECT_EQ(dc().substr(0, 6), "QZXWVJ");
  struct stat st {};
  ASSERT_EQ(::stat((system_ / "PTFDDC32").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 007, 0u);  // nothing for others
  EXPECT_FALSE(any_dump_shows_a_password({"QZX", "WVJ"}));

  // The supervisor's first, then only the operator's changes.
  ASSERT_EQ(run("503", "\"WVJ\"{Enter}\"KLM\"{F5}\"KLM\"{Enter}"), 0);
  EXPECT_TRUE(shown("Password Access"));
  EXPECT_TRUE(shown("Retype Operator Password:"));
  EXPECT_FALSE(shown("Retype Supervisor Password:"));
  EXPECT_EQ(dc().substr(0, 6), "KLMWVJ");
  EXPECT_FALSE(any_dump_shows_a_password({"KLM", "WVJ"}));

  // F7 clears both, F5 deletes them.
  ASSERT_EQ(run("503", "\"WVJ\"{Enter}{F7}{F5}"), 0);
  EXPECT_EQ(dc().substr(0, 6), "      ");
}

TEST_F(SetupScreensRun, TheSupervisorHasOneTry) {
  set_passwords("KLMWVJ");
  const std::string before = dc();
  ASSERT_EQ(run("503", "\"ABC\"{Enter}{Enter}"), 0);  // wrong, the box, and the option ends
  EXPECT_TRUE(shown("Invalid Supervisor Password"));
  EXPECT_FALSE(shown("Security Passwords"));
  EXPECT_EQ(dc(), before);
}

TEST_F(SetupScreensRun, BothPasswordsOrNeither) {
  const std::string before = dc();
  ASSERT_EQ(run("503", "\"QZX\"{F5}{Enter}{Esc}"), 0);
  EXPECT_TRUE(shown("Both Passwords Must Be Set, or Both Must Be Deleted"));
  EXPECT_EQ(dc(), before);
  // A retype that does not match: nothing written either.
  ASSERT_EQ(run("503", "\"QZX\"{Tab}\"WVJ\"{F5}\"QQQ\"{Enter}{Enter}{Esc}"), 0);
  EXPECT_TRUE(shown("Operator Passwords do not match."));
  EXPECT_EQ(dc(), before);
}

TEST_F(SetupScreensRun, DCEditorRoundTripIsByteExact) {
  // The demo's states stand NY, NJ, CT in their slots: the first accept
  // sorts them; accepted again, the file comes back byte for byte.
  const std::string installed = dc();
  ASSERT_EQ(run("34", "{F5}"), 0);
  EXPECT_TRUE(shown("Installed States:"));
  EXPECT_TRUE(shown("Edit DC:C:\\VELTAX\\PTPG92\\PTFDDC32"));
  const std::string sorted = dc();
  ASSERT_EQ(sorted.size(), installed.size());
  EXPECT_EQ(sorted.substr(6, 6), "CTNJNY");
  EXPECT_EQ(sorted.substr(1326), installed.substr(1326));
  ASSERT_EQ(run("34", "{F5}"), 0);
  EXPECT_EQ(dc(), sorted);
  // Esc writes nothing.
  ASSERT_EQ(run("34", "\"ZZ\"{Esc}"), 0);
  EXPECT_EQ(dc(), sorted);
}

TEST_F(SetupScreensRun, FirmPositionsFromTheFirstVisitOn) {
  // New York: the PX file is created from the page file; page 2 (80
  // columns) gets column 52 for the firm name, which is past the edge and
  // becomes 51; page 4 (half lines) gets line 12.7, which becomes 12.5.
  ASSERT_EQ(run("507",
                "\"NY\"{Enter}"  // the state
                "{Enter}"        // page 2
                "{Tab}\"52\"{Tab}{Enter}{F5}"
                "{Down}{Enter}"  // page 4
                "\"12.7\"{Tab}{F5}"
                "{Esc}"),  // the page list: done
            0);
  EXPECT_TRUE(shown("Select Page to Reposition"));
  EXPECT_TRUE(shown("Column position entered would place"));
  EXPECT_TRUE(shown("column position is  51"));
  EXPECT_TRUE(shown("12.5"));
  const std::string px = demo_install::read_file(system_ / "PTNYPX32");
  ASSERT_EQ(px.size(), 164u);
  EXPECT_EQ(px[0], 2);
  EXPECT_EQ(px[43], 51);
  EXPECT_EQ(px[82], 4);
  EXPECT_EQ(px[82 + 42], 78);
  // Shown again the next time: 12.5 and 51 come back from the PX file.
  ASSERT_EQ(run("507", "\"NY\"{Enter}{Down}{Enter}{Esc}{Esc}"), 0);
  EXPECT_TRUE(shown("Enter Locations for IT-201 PAGE 4"));
  const int form = screen_dumps::find_dump(dumps_, "Enter Locations for IT-201 PAGE 4");
  ASSERT_GE(form, 0);
  EXPECT_TRUE(screen_dumps::shows(dumps_[static_cast<size_t>(form)], "12.5"));

  // Connecticut has no signature pages: the message, and no PX file.
  ASSERT_EQ(run("507", "\"CT\"{Enter}{Enter}"), 0);
  EXPECT_TRUE(shown("There are no signature forms for this state."));
  EXPECT_FALSE(fs::exists(system_ / "PTCTPX32"));
}

TEST_F(SetupScreensRun, HelpOnEveryScreen) {
  // "Security Passwords", then the retype box: the help, and the answer
  // asked again; a wrong one after the help brings the form back.
  ASSERT_EQ(run("503", "{F1}{Esc}\"QZX\"{Tab}\"WVJ\"{F5}{F1}{Esc}\"QQQ\"{Enter}{Enter}{Esc}"), 0);
  EXPECT_TRUE(shown("SECURITY PASSWORDS"));
  EXPECT_TRUE(shown("RETYPE PASSWORD"));
  EXPECT_TRUE(shown("Operator Passwords do not match."));
  EXPECT_EQ(dc().substr(0, 6), "      ");
  set_passwords("KLMWVJ");
  ASSERT_EQ(run("503", "{F1}{Esc}{Esc}"), 0);
  EXPECT_TRUE(shown("PROGRAM ACCESS"));
  ASSERT_EQ(run("34", "{F1}{Esc}{Esc}"), 0);
  EXPECT_TRUE(shown("EDIT INSTALLED STATES AND MODULES"));
  ASSERT_EQ(run("507", "\"NJ\"{Enter}{Enter}{F1}{Esc}{Esc}{Esc}"), 0);
  EXPECT_TRUE(shown("FIRM PRINT POSITIONS"));
}

}  // namespace
