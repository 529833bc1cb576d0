// Delete Laser Forms: the options form puts back what it opened however
// it ends, and a form that failed deletes nothing.
#include <cstdlib>
#include <fstream>
#include <string>

#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "programs/utilities/hooks.h"
#include "programs/utilities/utilities.h"
#include "tests/support/alloc_failure.h"
#include "util_fixture.h"

namespace {

using namespace util_test;

bool window_open() {
  for (const lib::ui::WindowSlot& w : lib::ui::WindowSlots)
    if (w.InUse != 0) return true;
  return false;
}

class DeleteLaser : public UtilFixture {
 protected:
  void SetUp() override {
    Install();
    StartScreen();
  }
};

// Every large allocation made while the options window stands fails: the
// form cannot be built, ends in its catch, and closes its window.
TEST_F(DeleteLaser, AFailedFormClosesItsWindowAndDeletesNothing) {
  keys() = {"X", std::string(1, '\0') + static_cast<char>(63)};  // interview sheets, F5
  int16_t interview = 1, laser = 1, common = 1, table = 1;
  test_support::fail_allocations_when([](std::size_t size) {
    for (const lib::ui::WindowSlot& w : lib::ui::WindowSlots)
      if (w.InUse != 0 && !w.Saved.empty()) return size >= 150;
    return false;
  });
  programs::utilities::LaserFormOptionsForm(interview, laser, common, table);
  const bool failed = test_support::allocation_failed();
  test_support::fail_allocations_when(nullptr);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(window_open());
  EXPECT_EQ(interview, 0);
  EXPECT_EQ(laser, 0);
  EXPECT_EQ(common, 0);
  EXPECT_EQ(table, 0);
}

}  // namespace
