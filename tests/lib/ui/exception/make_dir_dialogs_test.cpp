// The dialogs of MakeDirPath once the screen has started: the not-ready
// question as a box, asked again after OK, and its error boxes.
#include "lib/system/make_dir.h"
#include "tests/lib/ui/exception/exception_fixture.h"

namespace {

using exception_test::ExceptionTest;

bool screen_holds(const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (ui_test::row_text(r).find(text) != std::string::npos) return true;
  return false;
}

TEST_F(ExceptionTest, NotReadyQuestionOnTheScreen) {
  ASSERT_EQ(
      platform::dos::set_drive_map("C=" + root_.string() + ";D=" + root_.string() + ",notready"),
      0);
  int asked = 0;
  ui_test::on_wait = [&] {
    if (screen_holds("Drive D not ready when making directory.  Retry?")) ++asked;
  };
  ui_test::keys = {ui_test::kEnter, ui_test::kTab, ui_test::kEnter};  // OK, then Cancel
  EXPECT_EQ(lib::system::MakeDirPath("D:\\WORK", 0), 71);
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(ui_test::keys.empty());
}

TEST_F(ExceptionTest, MakeDirErrorBoxOnTheScreen) {
  bool shown = false;
  ui_test::on_wait = [&] {
    shown =
        screen_holds("Invalid Drive Error (68) creating directory:") && screen_holds("Q:\\WORK");
  };
  ui_test::keys = {ui_test::kEnter};
  EXPECT_EQ(lib::system::MakeDirPath("Q:\\WORK", 1), 68);
  EXPECT_TRUE(shown);
}

}  // namespace
