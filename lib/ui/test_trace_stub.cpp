// test_trace_stub.cpp: TestTrace until the diagnostics are built: traced
// messages go nowhere.
#include "lib/ui/diagnostics.h"

namespace lib::ui {

void TestTrace(std::string_view kind, std::string_view message) noexcept {
  (void)kind;
  (void)message;
}

}  // namespace lib::ui
