// scratch_child.cpp: a test program as every test program is (GoogleTest
// with the scratch folder's cleanup), whose one test starts the headless
// screen with its dump file in the scratch folder; it fails when
// CHILD_FAILS is set. Run by scratch_cleanup_test.cpp.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/video/video.h"

TEST(ScratchChild, HeadlessScreenDumpsIntoTheScratchFolder) {
  ASSERT_EQ(platform::video::start(), 0);
  platform::video::dump("wait");
  EXPECT_EQ(std::getenv("CHILD_FAILS"), nullptr);
}
