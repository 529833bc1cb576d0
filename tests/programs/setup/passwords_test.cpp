// Tests of the password screens: the supervisor check with its one try,
// setting, changing and deleting both passwords, the rule that both are
// set or both deleted, the retype box (confirmed, mistyped, cancelled,
// small letters), and that no password ever reaches the screen.
#include "programs/setup/passwords.h"

#include "tests/programs/setup/screens_fixture.h"

namespace {

using namespace programs::setup;
using namespace ui_test;

const std::string kF7 = ext(65);

class PasswordsTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    lib::ui::FormHooks hooks;
    hooks.FieldEnd = [](const std::string& screen, std::vector<lib::ui::FieldPos>& p,
                        std::vector<std::string>& v, std::vector<std::string>& t, int16_t& key,
                        int16_t& field, int16_t& exit) {
      if (screen == "Program Access" || screen == "Security Passwords")
        PasswordFieldEnd(screen, p, v, t, key, field, exit);
    };
    lib::ui::SetFormHooks(hooks);
    // Every screen the operator sees while the keys are read.
    on_wait = [this] { screens_.push_back(screen_text()); };
  }
  static std::string screen_text() {
    std::string all;
    for (int row = 1; row <= 25; ++row) all += row_text(row) + "\n";
    return all;
  }
  int count_showing(const std::string& text) const {
    int n = 0;
    for (const auto& s : screens_) n += s.find(text) != std::string::npos;
    return n;
  }
  bool ever_showed(const std::string& text) const { return count_showing(text) > 0; }
  std::vector<std::string> screens_;
};

TEST_F(PasswordsTest, SupervisorCheckHasOneTry) {
  struct Case {
    const char* stored;
    std::vector<std::string> keys;
    ProcStatus status;
  };
  const Case cases[] = {
      {"QZ", {"q", "z", kEnter}, 0},  // Enter checks at once; small letters are capitals
      {"QZ ", {"Q", "Z", kF5}, 0},    // trailing blanks do not count
      {"QZX", {"Q", "Z", "Y", kEnter, kEnter}, -1},  // wrong: the box, and the screen ends
      {"QZX", {kEsc}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    screens_.clear();
    keys.assign(c.keys.begin(), c.keys.end());
    std::string op = "OPR";
    std::string sup = c.stored;
    EXPECT_EQ(PasswordScreen(kPasswordAccess, op, sup), c.status);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(sup, c.stored);
    EXPECT_TRUE(ever_showed("Password Access"));
    EXPECT_EQ(ever_showed("Invalid Supervisor Password"), c.keys.size() == 5);
    EXPECT_FALSE(ever_showed("QZ"));
  }
}

TEST_F(PasswordsTest, SetBothWithTheirRetypes) {
  keys = {"Q", "Z", "X", kTab,  "W", "V",
          "J", kF5, "q", "z",   "x", kEnter,  // small letters confirm the operator's
          "W", "V", "J", kEnter};             // then the supervisor's
  std::string op, sup;
  EXPECT_EQ(PasswordScreen(kPasswordSet, op, sup), 0);
  EXPECT_EQ(op, "QZX");
  EXPECT_EQ(sup, "WVJ");
  EXPECT_TRUE(ever_showed("Security Passwords"));
  EXPECT_TRUE(ever_showed("Retype Operator Password:"));
  EXPECT_TRUE(ever_showed("Retype Supervisor Password:"));
  EXPECT_TRUE(ever_showed("Enter=Accept"));
  EXPECT_FALSE(ever_showed("QZX"));
  EXPECT_FALSE(ever_showed("WVJ"));
}

TEST_F(PasswordsTest, OnlyTheChangedPasswordIsRetyped) {
  keys = {kTab, "K", "L", "M", kF5, "K", "L", "M", kEnter};
  std::string op = "QZX", sup = "WVJ";
  EXPECT_EQ(PasswordScreen(kPasswordSet, op, sup), 0);
  EXPECT_EQ(op, "QZX");
  EXPECT_EQ(sup, "KLM");
  EXPECT_FALSE(ever_showed("Retype Operator Password:"));
  EXPECT_TRUE(ever_showed("Retype Supervisor Password:"));

  // Unchanged and both set: no retype box at all.
  screens_.clear();
  keys = {kF5};
  EXPECT_EQ(PasswordScreen(kPasswordSet, op, sup), 0);
  EXPECT_FALSE(ever_showed("Retype"));
}

TEST_F(PasswordsTest, DeletedTogetherOrNotAtAll) {
  // F7 clears both, F5 deletes them without a retype box.
  keys = {kF7, kF5};
  std::string op = "QZX", sup = "WVJ";
  EXPECT_EQ(PasswordScreen(kPasswordSet, op, sup), 0);
  EXPECT_EQ(op, "");
  EXPECT_EQ(sup, "");
  EXPECT_FALSE(ever_showed("Retype"));

  // One set, one empty: the box, the form again with the values kept.
  screens_.clear();
  keys = {"Q", "Z", "X", kF5, kEnter, kF5, kEnter, kEsc};
  op.clear(), sup.clear();
  EXPECT_EQ(PasswordScreen(kPasswordSet, op, sup), -1);
  EXPECT_EQ(count_showing("Both Passwords Must Be Set, or Both Must Be Deleted"), 2);
  EXPECT_EQ(op, "");
  EXPECT_TRUE(keys.empty());
}

TEST_F(PasswordsTest, MistypedOrCancelledRetypeBringsTheFormBack) {
  // Both changed, the operator's retyped wrong: no supervisor retype, the
  // form again, and the operator's password as it was.
  keys = {"Q", "Z", "X", kTab, "W", "V", "J", kF5, "Q", "Q", "Q", kEnter, kEnter, kEsc};
  std::string op = "ABC", sup = "DEF";
  EXPECT_EQ(PasswordScreen(kPasswordSet, op, sup), -1);
  EXPECT_EQ(op, "ABC");
  EXPECT_TRUE(ever_showed("Operator Passwords do not match."));
  EXPECT_FALSE(ever_showed("Retype Supervisor Password:"));

  // The operator's confirmed, the supervisor's wrong: on the next F5 only
  // the supervisor's is retyped.
  screens_.clear();
  keys = {"Q", "Z", "X",    kTab, "W",   "V", "J",    kF5,    "Q",
          "Z", "X", kEnter, "W",  "W",   "W", kEnter, kEnter,  // mismatch and its box
          kF5, "W", "V",    "J",  kEnter};
  op = "ABC", sup = "DEF";
  EXPECT_EQ(PasswordScreen(kPasswordSet, op, sup), 0);
  EXPECT_EQ(op, "QZX");
  EXPECT_EQ(sup, "WVJ");
  EXPECT_EQ(count_showing("Retype Operator Password:"), 4);  // one box, its four keys
  EXPECT_TRUE(ever_showed("Supervisor Passwords do not match."));

  // Esc in the box: the form again; Esc there ends with -1.
  screens_.clear();
  keys = {"Q", "Z", "X", kTab, "W", "V", "J", kF5, kEsc, kEsc};
  op = "ABC", sup = "DEF";
  EXPECT_EQ(PasswordScreen(kPasswordSet, op, sup), -1);
  EXPECT_EQ(op, "ABC");
  EXPECT_TRUE(keys.empty());
}

}  // namespace
