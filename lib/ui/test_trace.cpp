// test_trace.cpp: TestTrace, the test mode chosen by the last digit of
// the trace level: the pause with its typed answers (modes 1 and 3) and
// the WKDSPM trace file (modes 4 to 6), and the test filter. When a
// message is traced is the screen kernel's (ShowMessage, ShowStatus); the
// open-files screen, the command shell and the private file are
// program_exception.cpp's.
#include "lib/ui/test_trace.h"

#include <cmath>
#include <cstdlib>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/screen_memory.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/program_exception.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"
#include "platform/video/video.h"

namespace lib::ui {

namespace sys = lib::system;
using sys::NumText;

namespace {

struct TraceState {
  std::string filter;
  std::string file_name;  // the WKDSPM file once opened
  int16_t file_no = 0;
  double last_time_s = 0;  // TIMER of the last traced line, 0 before the first
};
TraceState trace_state;

// The last digit of the level as written in decimal (-1995 gives 5).
int trace_mode() {
  const int level = sys::TraceBlock.TraceLevel;
  return (level < 0 ? -level : level) % 10;
}

// A number in a trace line: its leading blank or sign and one trailing
// blank.
std::string trace_number(long value) {
  return NumText(value) + " ";
}
std::string trace_number(double value) {
  return NumText(std::round(value * 100.0) / 100.0) + " ";
}

// ------------------------------------------------------------ the pause

// LINE INPUT at (row, col): the typed characters are echoed; Backspace
// takes the last one back; Enter ends the line and moves to the next row.
std::string read_line(int row, int col) {
  std::string line;
  for (;;) {
    const int at = col + static_cast<int>(line.size());
    place_cursor(row, at > 80 ? 80 : at, true);
    const std::string key = wait_key();
    if (key == "\r") break;
    if (key == "\b") {
      if (!line.empty()) {
        line.pop_back();
        put_text(row, col + static_cast<int>(line.size()), " ");
      }
    } else if (key.size() == 1 && static_cast<uint8_t>(key[0]) >= 32 && key[0] != 127 && at <= 80) {
      put_text(row, at, key);
      line += key;
    }
  }
  const int next = row < ScreenBlock.ScreenRows ? row + 1 : row;
  place_cursor(next, 1, false);
  return line;
}

// "S": the record is written to its file first and read back afterwards,
// so whatever ran in the shell sees it, and what it changed is seen here.
void shell_answer() {
  if (!shell_allowed()) {
    (void)command_shell();  // refused: a beep
    return;
  }
  sys::PutSysField(1, sys::GetSysField(1), "W");
  place_cursor(ScreenBlock.ScreenRows, 1, false);
  (void)command_shell();
  sys::ChainCommon.SysCtlFileNo = 0;
  const std::string release = sys::GetSysField(1);
  sys::PutSysField(1, release, "");
  place_cursor(1, 2, false);
}

void pause_on_message() {
  for (;;) {
    int row = 1;
    int col = 1;
    platform::video::cursor(row, col);
    const std::string prompt = NumText(sys::TraceBlock.TraceLevel) + " (H/S/F<str>/Q)";
    put_text(row, col, prompt);
    const std::string answer = read_line(row, col + static_cast<int>(prompt.size()));
    const std::string upper = sys::UpperAscii(answer);
    if (upper == "H") {
      ShowOpenFiles();
    } else if (upper == "S") {
      shell_answer();
    } else if (!upper.empty() && upper[0] == 'F') {
      trace_state.filter = sys::TrimLeft(answer.substr(1));
    } else if (upper == "Q") {
      leave_program();
    } else {
      if (!answer.empty()) sys::TraceBlock.TraceLevel = sys::StrToInt(answer);
      return;
    }
  }
}

// ------------------------------------------------------- the trace file

// The trace file's channel, opened on the first line and kept; opened
// again when something closed it meanwhile. 0 when it cannot be opened.
int16_t trace_file() {
  // Looked up in the table itself: the registry's own look-up is traced
  // on the message line, which would come back here.
  if (trace_state.file_no != 0) {
    for (const sys::DOSFileEntry& e : sys::ChainCommon.DOSFileTable) {
      if (e.FileNo == trace_state.file_no && e.FileName == trace_state.file_name) {
        return trace_state.file_no;
      }
    }
  }
  std::string name = sys::TempDir() + "WKDSPM" + sys::WorkstationId() + ".TMP";
  int16_t file_no = 0;
  if (open_private_log(name, file_no) != 0) file_no = 0;
  trace_state.file_no = file_no;
  trace_state.file_name = name;
  return file_no;
}

// The WKDSPM lines of one message:
//   MODE  LINES
//   4     kind + ":" + message
//   5     ProcTraceName + "( 0 ):" + Far/Str/CM/DG/Stk figures joined by
//         "/" + "/" + field 99 + "|" + free expanded-memory pages or
//         "NoEMM"; then the mode 4 line
//   6     ProcTraceName + "Time since last msg=" + seconds + " TIMER=" +
//         seconds since midnight; then the mode 4 line
void write_trace_lines(int mode, std::string_view kind, std::string_view message) {
  const int16_t file_no = trace_file();
  if (file_no == 0) return;
  const double now_s = platform::keyboard::time_of_day();
  const std::string& proc = sys::TraceBlock.ProcTraceName;
  std::string first;
  if (mode == 5) {
    const MemoryFigures f = diagnostics_host.memory_figures();
    first = proc + "(" + trace_number(0L) + "):";
    for (size_t i = 0; i < 5; ++i) first += trace_number(f[i]) + "/";
    first += sys::GetSysField(99) + "|";
    first += sys::EmsPresent() != 0 ? trace_number(long{sys::EmsFreePages()}) : "NoEMM";
  } else if (mode == 6) {
    first = proc + "Time since last msg=" + trace_number(now_s - trace_state.last_time_s) +
            " TIMER=" + trace_number(now_s);
  }
  trace_state.last_time_s = now_s;
  if (!first.empty() && platform::dos::print_text(file_no, first, true) != 0) return;
  (void)platform::dos::print_text(file_no, std::string(kind) + ":" + std::string(message), true);
}

}  // namespace

std::string& test_filter() noexcept {
  return trace_state.filter;
}

void TestTrace(std::string_view kind, std::string_view message) noexcept {
  // What the trace itself shows or opens may pass the message line again
  // (the open-files trace at level 1500 and up); that is not traced.
  static bool busy = false;
  if (busy) return;
  struct Busy {
    Busy() { busy = true; }
    ~Busy() { busy = false; }
  } guard;
  try {
    int mode = trace_mode();
    if (mode == 3) {
      // One waiting key is taken; only Ctrl-S makes this message pause.
      if (platform::keyboard::read_key() != "\x13") return;
      mode = 1;
    }
    if (mode == 1) {
      pause_on_message();
    } else if (mode >= 4 && mode <= 6) {
      write_trace_lines(mode, kind, message);
    }
  } catch (...) {
  }
}

}  // namespace lib::ui
