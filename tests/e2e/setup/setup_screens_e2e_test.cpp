// TXSETUP's password option (503), DC editor (34) and firm print
// positions (507) end to end, headless, on an installation written by
// mkinstall: a key script in, the screen dumps and the DC and PX files
// read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "setup_fixture.h"

namespace setup_test {
namespace {

class ScreensRun : public SetupInstall {
 protected:
  // Runs the option with the key script; its exit code (3: the script ran
  // out before the option ended).
  int run(const std::vector<std::string>& words, const std::string& keys) {
    const SetupRun r = SetupInstall::run(words, keys);
    dumps_ = r.dumps;
    return r.rc;
  }
  std::string dc() const { return read_file(system_dir() / "PTFDDC32"); }
  void set_passwords(const std::string& six) const {
    std::string bytes = dc();
    bytes.replace(0, 6, six);
    std::ofstream(system_dir() / "PTFDDC32", std::ios::binary | std::ios::trunc) << bytes;
  }
  bool shown(const std::string& text) const { return screen_dumps::find_dump(dumps_, text) >= 0; }
  bool any_dump_shows_a_password(const std::vector<std::string>& secrets) const {
    for (const Dump& d : dumps_)
      for (const std::string& s : secrets)
        if (screen_dumps::shows(d, s)) return true;
    return false;
  }

  std::vector<Dump> dumps_;
};

TEST_F(ScreensRun, PasswordsSetChangedAndDeleted) {
  // No passwords yet: "Security Passwords" at once; both set and retyped.
  ASSERT_EQ(run({"503"}, "\"QZX\"{Tab}\"WVJ\"{F5}\"qzx\"{Enter}\"WVJ\"{Enter}"), 0);
  EXPECT_FALSE(shown("Password Access"));
  EXPECT_TRUE(shown("Retype Operator Password:"));
  EXPECT_EQ(dc().substr(0, 6), "QZXWVJ");
  struct stat st {};
  ASSERT_EQ(::stat((system_dir() / "PTFDDC32").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 007, 0u);  // nothing for others
  EXPECT_FALSE(any_dump_shows_a_password({"QZX", "WVJ"}));

  // The supervisor's first, then only the operator's changes.
  ASSERT_EQ(run({"503"}, "\"WVJ\"{Enter}\"KLM\"{F5}\"KLM\"{Enter}"), 0);
  EXPECT_TRUE(shown("Password Access"));
  EXPECT_TRUE(shown("Retype Operator Password:"));
  EXPECT_FALSE(shown("Retype Supervisor Password:"));
  EXPECT_EQ(dc().substr(0, 6), "KLMWVJ");
  EXPECT_FALSE(any_dump_shows_a_password({"KLM", "WVJ"}));

  // F7 clears both, F5 deletes them.
  ASSERT_EQ(run({"503"}, "\"WVJ\"{Enter}{F7}{F5}"), 0);
  EXPECT_EQ(dc().substr(0, 6), "      ");
}

TEST_F(ScreensRun, TheSupervisorHasOneTry) {
  set_passwords("KLMWVJ");
  const std::string before = dc();
  ASSERT_EQ(run({"503"}, "\"ABC\"{Enter}{Enter}"), 0);  // wrong, the box, and the option ends
  EXPECT_TRUE(shown("Invalid Supervisor Password"));
  EXPECT_FALSE(shown("Security Passwords"));
  EXPECT_EQ(dc(), before);
}

TEST_F(ScreensRun, BothPasswordsOrNeither) {
  const std::string before = dc();
  ASSERT_EQ(run({"503"}, "\"QZX\"{F5}{Enter}{Esc}"), 0);
  EXPECT_TRUE(shown("Both Passwords Must Be Set, or Both Must Be Deleted"));
  EXPECT_EQ(dc(), before);
  // A retype that does not match: nothing written either.
  ASSERT_EQ(run({"503"}, "\"QZX\"{Tab}\"WVJ\"{F5}\"QQQ\"{Enter}{Enter}{Esc}"), 0);
  EXPECT_TRUE(shown("Operator Passwords do not match."));
  EXPECT_EQ(dc(), before);
}

TEST_F(ScreensRun, DCEditorRoundTripIsByteExact) {
  // The demo's states stand NY, NJ, CT in their slots: the first accept
  // sorts them; accepted again, the file comes back byte for byte.
  const std::string installed = dc();
  ASSERT_EQ(run({"34"}, "{F5}"), 0);
  EXPECT_TRUE(shown("Installed States:"));
  EXPECT_TRUE(shown("Edit DC:C:\\VELTAX\\PTPG92\\PTFDDC32"));
  const std::string sorted = dc();
  ASSERT_EQ(sorted.size(), installed.size());
  EXPECT_EQ(sorted.substr(6, 6), "CTNJNY");
  EXPECT_EQ(sorted.substr(1326), installed.substr(1326));
  ASSERT_EQ(run({"34"}, "{F5}"), 0);
  EXPECT_EQ(dc(), sorted);
  // Esc writes nothing.
  ASSERT_EQ(run({"34"}, "\"ZZ\"{Esc}"), 0);
  EXPECT_EQ(dc(), sorted);
}

TEST_F(ScreensRun, FirmPositionsFromTheFirstVisitOn) {
  // New York: the PX file is created from the page file; page 2 (80
  // columns) gets column 52 for the firm name, which is past the edge and
  // becomes 51; page 4 (half lines) gets line 12.7, which becomes 12.5.
  ASSERT_EQ(run({"507"},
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
  const std::string px = read_file(system_dir() / "PTNYPX32");
  ASSERT_EQ(px.size(), 164u);
  EXPECT_EQ(px[0], 2);
  EXPECT_EQ(px[43], 51);
  EXPECT_EQ(px[82], 4);
  EXPECT_EQ(px[82 + 42], 78);
  // Shown again the next time: 12.5 and 51 come back from the PX file.
  ASSERT_EQ(run({"507"}, "\"NY\"{Enter}{Down}{Enter}{Esc}{Esc}"), 0);
  EXPECT_TRUE(shown("Enter Locations for IT-201 PAGE 4"));
  const int form = screen_dumps::find_dump(dumps_, "Enter Locations for IT-201 PAGE 4");
  ASSERT_GE(form, 0);
  EXPECT_TRUE(screen_dumps::shows(dumps_[static_cast<size_t>(form)], "12.5"));

  // Connecticut has no signature pages: the message, and no PX file.
  ASSERT_EQ(run({"507"}, "\"CT\"{Enter}{Enter}"), 0);
  EXPECT_TRUE(shown("There are no signature forms for this state."));
  EXPECT_FALSE(fs::exists(system_dir() / "PTCTPX32"));
}

TEST_F(ScreensRun, HelpOnEveryScreen) {
  // "Security Passwords", then the retype box: the help, and the answer
  // asked again; a wrong one after the help brings the form back.
  ASSERT_EQ(run({"503"}, "{F1}{Esc}\"QZX\"{Tab}\"WVJ\"{F5}{F1}{Esc}\"QQQ\"{Enter}{Enter}{Esc}"), 0);
  EXPECT_TRUE(shown("SECURITY PASSWORDS"));
  EXPECT_TRUE(shown("RETYPE PASSWORD"));
  EXPECT_TRUE(shown("Operator Passwords do not match."));
  EXPECT_EQ(dc().substr(0, 6), "      ");
  set_passwords("KLMWVJ");
  ASSERT_EQ(run({"503"}, "{F1}{Esc}{Esc}"), 0);
  EXPECT_TRUE(shown("PROGRAM ACCESS"));
  ASSERT_EQ(run({"34"}, "{F1}{Esc}{Esc}"), 0);
  EXPECT_TRUE(shown("EDIT INSTALLED STATES AND MODULES"));
  ASSERT_EQ(run({"507"}, "\"NJ\"{Enter}{Enter}{F1}{Esc}{Esc}{Esc}"), 0);
  EXPECT_TRUE(shown("FIRM PRINT POSITIONS"));
}

}  // namespace
}  // namespace setup_test
