// test_trace.h: the test trace, which pauses on or logs the messages
// that pass the message line ("DM") and the status area ("DS") by the
// last digit of the trace level, and the test filter those messages must
// contain (TESTFILT, read by InitScreen; the pause can change it).
#pragma once

#include <string>

#include "lib/ui/diagnostics.h"

namespace lib::ui {

// TestTrace (diagnostics.h), by the last digit of the trace level:
//   1 pause: the level and " (H/S/F<str>/Q)" at the cursor, then a typed
//     line: H open files, S command shell, F<text> new filter (all three
//     ask again), Q leave the program, a number the new trace level, an
//     empty line goes on;
//   3 the pause, only when Ctrl-S is waiting;
//   4, 5, 6 lines appended to TempDir + "WKDSPM" + workstation id +
//     ".TMP" (kept open for the rest of the run): the message, with the
//     memory figures (5) or the time since the last one (6) first;
//   2, 7, 8, 9 nothing.

// The test filter of this run ("" matches every message).
std::string& test_filter() noexcept;

}  // namespace lib::ui
