// program_exception.cpp: ProgramException and its screens (the exception
// screen, the other-information panel, the open-files screen), the
// unattended exception log and field 98, and the two services the test
// trace shares: the guarded command shell and the private log files.
// The help text comes from the help viewer (help.h); the files are
// opened through lib/data's registry of open DOS files.
//
// Divisions: host services; shared services; screens; ProgramException.
#include "lib/ui/program_exception.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "lib/data/btrieve_far.h"
#include "lib/data/dos_file_registry.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/screen_memory.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/help.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"
#include "platform/video/video.h"

extern char** environ;

namespace lib::ui {

using namespace platform::keyboard::keys;

namespace sys = lib::system;
namespace dos = platform::dos;
using sys::GetSysField;
using sys::NumText;
using sys::ProcStatus;

// ------------------------------------------------------- host services
namespace {

// MemAvailable of /proc/meminfo in kilobytes, 0 when it cannot be read.
long host_free_kb() noexcept {
  try {
    std::ifstream in("/proc/meminfo");
    std::string word;
    long value = 0;
    while (in >> word >> value) {
      if (word == "MemAvailable:") return value;
      in.ignore(256, '\n');
    }
  } catch (...) {
  }
  return 0;
}

MemoryFigures host_memory_figures() noexcept {
  long ems_kb = 0;
  if (sys::EmsPresent() != 0) ems_kb = static_cast<long>(sys::EmsFreePages()) * 16;
  return {host_free_kb(), 0, 0, 0, static_cast<long>(sys::StackUnused()), ems_kb};
}

std::string host_date_time() noexcept {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%m-%d-%Y %H:%M:%S", &local);
  return text;
}

// $SHELL when it names an absolute path, else /bin/sh; started with no
// arguments, so no text from outside reaches a command line.
int host_run_shell() noexcept {
  std::string shell = "/bin/sh";
  const char* env_shell = std::getenv("SHELL");
  if (env_shell != nullptr && env_shell[0] == '/') shell = env_shell;
  char* argv[] = {shell.data(), nullptr};
  platform::video::suspend();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, shell.c_str(), nullptr, nullptr, argv, environ);
  if (rc == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  platform::video::resume();
  return rc == 0 ? 0 : sys::kPermissionDenied;
}

ExceptionHelpViewer help_viewer = nullptr;

}  // namespace

DiagnosticsHost diagnostics_host = {host_memory_figures, host_date_time, host_run_shell};

void SetExceptionHelp(ExceptionHelpViewer viewer) noexcept {
  help_viewer = viewer;
}

// ----------------------------------------------------- shared services
namespace {

bool unattended() {
  return sys::StrToLong(GetSysField(98)) != 0;
}

}  // namespace

bool shell_allowed() noexcept {
  try {
    if (dos::getenv_text("TXALLOWSHELL") != "1") return false;
    if (unattended() || platform::video::headless()) return false;
    return isatty(STDIN_FILENO) != 0;
  } catch (...) {
    return false;
  }
}

ProcStatus command_shell() noexcept {
  if (!shell_allowed()) {
    beep();
    return sys::kPermissionDenied;
  }
  return static_cast<ProcStatus>(diagnostics_host.run_shell());
}

void leave_program() noexcept {
  try {
    const std::string back = sys::ChainCommon.ReturnProgram;
    if (!back.empty()) (void)sys::TransferControl(back);
    int16_t file_no = 0;
    int16_t mode = 0;
    int16_t rec_len = 0;
    std::string name;
    (void)lib::data::OpenCloseDOSFile(lib::data::kDOSCloseAll, file_no, name, mode, rec_len, 0);
    (void)lib::data::BtrieveFar(28, file_no, nullptr, rec_len, name, 0);  // reset
  } catch (...) {
  }
  platform::video::stop();
  std::exit(1);
}

// The DOS layer opens a private file without following a link in its
// place (O_NOFOLLOW at the open itself, so no link can be slipped in
// between a look and the open) and creates a missing one 0600.
ProcStatus open_private_log(std::string& name, int16_t& file_no) noexcept {
  file_no = 0;
  try {
    int16_t mode = static_cast<int16_t>(dos::kModeAppend | dos::kModePrivate);
    int16_t rec_len = 0;
    return lib::data::OpenCloseDOSFile(lib::data::kDOSOpen, file_no, name, mode, rec_len, 0);
  } catch (...) {
    return sys::kOutOfMemory;
  }
}

// ------------------------------------------------------------- screens
namespace {

void print(int row, int col, int len, int colour_class, std::string_view text) {
  PrintField(static_cast<int16_t>(row), static_cast<int16_t>(col), static_cast<int16_t>(len),
             static_cast<int16_t>(colour_class), 0, "", text);
}

std::string rule(int count, char ch) {
  return std::string(static_cast<size_t>(count), ch);
}

// The support line's telephone number, by site kind.
std::string support_phone() {
  return GetSysField(6) == "KQ" ? "1-800-555-0142" : "1-800-555-0199";
}

// "Far/Str/CM/DG/Stk/EMS": the six figures, "|" after the second, then
// field 99 and the free expanded-memory pages.
std::string memory_text() {
  const MemoryFigures f = diagnostics_host.memory_figures();
  std::string text = NumText(f[0]) + "/" + NumText(f[1]) + "|" + NumText(f[2]) + "/" +
                     NumText(f[3]) + "/" + NumText(f[4]) + "/" + NumText(f[5]) + "/" +
                     GetSysField(99) + "|";
  if (sys::EmsPresent() != 0) return text + NumText(sys::EmsFreePages());
  return text + "noEMM";
}

}  // namespace

void ShowOtherInfo(int16_t row) noexcept {
  try {
    const sys::TraceBlockRecord& t = sys::TraceBlock;
    const sys::LastErrorRecord& e = sys::LastErrorBlock;
    print(row, 1, 80, 1, rule(31, '\xC4') + " Other Information " + rule(31, '\xC4'));
    print(row, 2, 11, 7, " Rel:" + GetSysField(1));
    struct Line {
      const char* label;
      std::string value;
    };
    // The run time keeps no device-error record of its own here: its code
    // shows as 0 and its device as empty.
    const Line lines[] = {
        {"LAST DOSFile ERR/FILE", NumText(e.LastDOSError) + "/" + e.LastDOSFile},
        {"LAST BTRIEVE ERR/FILE", NumText(e.LastBtrieveError) + "/" + e.LastBtrieveFile},
        {"LAST RUNTIME ERR/LINE", NumText(t.LastErr) + "/" + NumText(t.LastErl) + "/" +
                                      t.ErrProcName + "(" + NumText(0) + "/" + ")"},
        {"LAST TRACECODE/PROC", NumText(t.TraceCode) + "/" + t.ProcTraceName + "|" +
                                    NumText(t.TraceProc) + "/" + t.ModuleName},
        {"Far/Str/CM/DG/Stk/EMS", memory_text()},
    };
    int r = row + 1;
    for (const Line& line : lines) {
      print(r, 2, 22, 1, line.label);
      print(r, 23, 57, 7, line.value);
      ++r;
    }
  } catch (...) {
  }
}

void ShowExceptionScreen(std::string_view message, int16_t status,
                         std::string_view module) noexcept {
  try {
    for (int r = 3; r <= 21; ++r) print(r, 1, 80, 1, "");
    print(2, 1, 80, 5, rule(80, '\xCD'));
    print(3, 22, 31, 1, "PROGRAM EXCEPTION HAS OCCURRED");
    print(6, 3, 18, 1, "PROGRAM EXCEPTION:");
    print(8, 3, 12, 1, "STATUS CODE:");
    print(10, 3, 7, 1, "MODULE:");
    print(18, 3, 75, 1,
          "Please press Shift-PrtSc to make a copy of this screen.  Have that printout");
    print(19, 3, 74, 1, "available along with your customer number when you call the Customer");
    print(20, 3, 58, 1, "Support Department at " + support_phone() + ".");
    print(21, 29, 26, 1, "PRESS ENTER TO EXIT");
    print(22, 1, 80, 5, rule(80, '\xCD'));
    print(ScreenBlock.ScreenRows, 1, 80, 0, "Enter=Exit  F1=Redisplay Help");
    std::string text(message);
    print(6, 23, 50, 7, text.substr(0, 50));
    print(7, 3, 70, 7, text.size() > 50 ? text.substr(50, 70) : std::string());
    PrintField(8, 23, 5, 7, 0, "0", std::to_string(status));
    print(10, 23, 55, 7, module);
    ShowOtherInfo(11);
  } catch (...) {
  }
}

void ShowOpenFiles() noexcept {
  try {
    print(2, 1, 80, 8, rule(80, '\xCD'));
    for (int r = 3; r <= 22; ++r) print(r, 1, 80, 1, "");
    ShowOtherInfo(17);
    print(3, 1, 15, 1, "DOS FILES");
    print(3, 45, 15, 1, "BTRIEVE FILES");
    int row = 4;
    for (int n = 1; n <= sys::kDOSFileEntries; ++n) {
      const sys::DOSFileEntry& f = sys::ChainCommon.DOSFileTable[static_cast<size_t>(n)];
      if (f.FileName.empty()) continue;
      std::string no = NumText(f.FileNo);
      print(row++, 1, 45, 7,
            no.substr(no.size() - 2) + " " + sys::HexText(static_cast<uint16_t>(f.Mode)) + " " +
                NumText(f.RecLen) + " " + f.FileName);
    }
    row = 4;
    for (int n = 0; n < sys::kBtrieveSlots; ++n) {
      const sys::BtrieveSlot& s = sys::ChainCommon.BtrieveFileTable[static_cast<size_t>(n)];
      if (s.FileName.empty()) continue;
      std::string no = NumText(n);
      print(row++, 45, 35, 7, no.substr(no.size() - 2) + " " + s.FileName);
    }
    place_cursor(1, 2, false);
  } catch (...) {
  }
}

// --------------------------------------------------- ProgramException
namespace {

// The run id (characters 1 to 4 of field 98) as it goes into a file
// name: only letters and digits, so a field cannot lead the log
// elsewhere.
std::string run_id() {
  std::string id = GetSysField(98).substr(0, 4);
  for (char& c : id) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) c = '_';
  }
  return id;
}

// The exception log, six lines for each exception:
//   LINE  CONTENT
//   1-2   "The following error occured while processing which may
//         effect the" / "results of your request:"
//   3     "PROGRAM EXCEPTION:    " + message
//   4     "STATUS CODE:          " + status + " MODULE: " + module
//   5     "GROUP/TIN IN PROCESS: " + group drive + field 8 + "/" + field 3
//   6     "mm-dd-yyyy hh:mm:ss" + "  WS" + workstation id
void write_exception_log(std::string_view message, int16_t status, std::string_view module) {
  std::string name = sys::CommonDir() + "WK" + run_id() + "__.TMP";
  int16_t file_no = 0;
  if (open_private_log(name, file_no) != 0) return;
  const std::string lines[] = {
      "The following error occured while processing which may effect the",
      "results of your request:",
      "PROGRAM EXCEPTION:    " + std::string(message),
      "STATUS CODE:          " + NumText(status) + " " + " MODULE: " + std::string(module),
      "GROUP/TIN IN PROCESS: " + sys::GroupDataDir().substr(0, 2) + GetSysField(8) + "/" +
          GetSysField(3),
      diagnostics_host.date_time() + "  WS" + sys::WorkstationId(),
  };
  for (const std::string& line : lines) {
    if (dos::print_text(file_no, line, true) != 0) break;
  }
  int16_t mode = 0;
  int16_t rec_len = 0;
  (void)lib::data::OpenCloseDOSFile(lib::data::kDOSClose, file_no, name, mode, rec_len, 0);
}

// Character 5 of field 98 = "1": this run's exceptions were logged.
void mark_logged() {
  std::string value = GetSysField(98);
  if (value.size() < 5) value.resize(5, ' ');
  value[4] = '1';
  sys::PutSysField(98, value, "W");
}

// Asks the viewer for the status's help; true when it was shown.
bool show_status_help(const std::string& topic, const std::string& help_file) {
  std::string t = topic;
  std::string file = help_file;
  int16_t field = 0;
  if (help_viewer != nullptr) {
    help_viewer(t, field, file);
  } else {
    ShowHelp(t, field, file);
  }
  return field == 0;
}

void key_loop(std::string_view message, int16_t status, std::string_view module,
              const std::string& help_file) {
  char topic[16] = {};
  std::snprintf(topic, sizeof topic, "%05d", static_cast<int>(status));
  bool help_shown = show_status_help(topic, help_file);
  for (;;) {
    print(ScreenBlock.ScreenRows, 1, 80, 0, help_shown ? " Enter=Exit F1=Help" : " Enter=Exit");
    const std::string key = wait_key();
    if (key == "\r") return;
    if (key == "\x1b") {
      ShowExceptionScreen(message, status, module);
    } else if (key.size() == 2 && key[0] == '\0') {
      switch (static_cast<uint8_t>(key[1])) {
        case kF1:
          help_shown = show_status_help(topic, help_file);
          break;  // F1
        case 35:
          ShowOpenFiles();
          break;  // Alt-H
        case 31:
          (void)command_shell();
          break;  // Alt-S
        case 16:
          leave_program();  // Alt-Q
        default:
          break;
      }
    }
  }
}

}  // namespace

void ProgramException(std::string_view message, int16_t status, std::string_view module) noexcept {
  try {
    beep();
    beep();
    const std::string help_file = sys::CommonDir() + "TXFSEH" + GetSysField(7);
    ShowExceptionScreen(message, status, module);
    if (unattended()) {
      write_exception_log(message, status, module);
      mark_logged();
    } else {
      key_loop(message, status, module, help_file);
    }
    print(ScreenBlock.ScreenRows, 1, 80, 0, std::string(80, ' '));
    place_cursor(1, 2, false);
  } catch (...) {
  }
}

}  // namespace lib::ui
