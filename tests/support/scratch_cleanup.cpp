// scratch_cleanup.cpp: linked into every test program. When every test of
// the program has passed, its scratch folder (TX_TEST_TMP: installations,
// program copies, record-manager files) is emptied, so a full run does not
// leave gigabytes behind; after a failure the folder stays for a look.
// The emptying is done at exit, after what the libraries write there at
// exit (the headless screen's exit dump): their exit handlers are
// registered during the run, so they run before this one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

bool empty_at_exit = false;

void empty_scratch() {
  const char* tmp = std::getenv("TX_TEST_TMP");
  if (!empty_at_exit || tmp == nullptr || *tmp == '\0') return;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(tmp, ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

class EmptyScratchWhenPassed : public testing::EmptyTestEventListener {
 public:
  void OnTestProgramEnd(const testing::UnitTest& unit) override { empty_at_exit = unit.Passed(); }
};

// Registered before main runs; the listener list owns the listener.
const bool kRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new EmptyScratchWhenPassed);
  std::atexit(empty_scratch);
  return true;
}();

}  // namespace
