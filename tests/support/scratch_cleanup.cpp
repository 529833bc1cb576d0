// scratch_cleanup.cpp: linked into every test program. When every test of
// the program has passed, its scratch folder (TX_TEST_TMP: installations,
// program copies, record-manager files) is emptied, so a full run does not
// leave gigabytes behind; after a failure the folder stays for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

class EmptyScratchWhenPassed : public testing::EmptyTestEventListener {
 public:
  void OnTestProgramEnd(const testing::UnitTest& unit) override {
    const char* tmp = std::getenv("TX_TEST_TMP");
    if (tmp == nullptr || *tmp == '\0' || !unit.Passed()) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tmp, ec)) {
      std::filesystem::remove_all(entry.path(), ec);
    }
  }
};

// Registered before main runs; the listener list owns it.
const bool kRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new EmptyScratchWhenPassed);
  return true;
}();

}  // namespace
