// print_line.cpp: PrintLine, one line to the open print channel: the
// bytes of each mode, the serial port written one character at a time,
// the device-error dialogs and their retries, Esc between lines, and the
// switch to NUL after a failure. Also the print layer's dialogs, which
// lib/ui installs. Opening and closing the channel is set_printer.cpp.
#include <chrono>
#include <cstdio>
#include <string>

#include "lib/print/print.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_devices.h"

namespace lib::print {

PrinterStateRecord PrinterState;

namespace {

namespace sys = lib::system;
namespace dos = platform::dos;

// ------------------------------------------------------------- dialogs
std::string no_operator(std::string_view, std::string_view, std::string_view) noexcept {
  return "N";
}
void box_to_stderr(std::string_view message) noexcept {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}
void exception_to_stderr(std::string_view message, int16_t status,
                         std::string_view module) noexcept {
  std::fprintf(stderr, "%.*s (%d) in %.*s\n", static_cast<int>(message.size()), message.data(),
               status, static_cast<int>(module.size()), module.data());
}
void no_status(std::string_view) noexcept {}
void no_pause(std::string_view) noexcept {}
// Without a screen there is no operator: no key is ever waiting.
std::string no_key() noexcept {
  return {};
}
int64_t steady_clock_ms() noexcept {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

PrintDialogs g_dialogs;

// The installed dialogs with the defaults filled in.
PrintDialogs complete(const PrintDialogs& d) {
  PrintDialogs out = d;
  if (out.ask_yn == nullptr) out.ask_yn = no_operator;
  if (out.error_box == nullptr) out.error_box = box_to_stderr;
  if (out.program_exception == nullptr) out.program_exception = exception_to_stderr;
  if (out.show_status == nullptr) out.show_status = no_status;
  if (out.diagnostic_pause == nullptr) out.diagnostic_pause = no_pause;
  if (out.poll_key == nullptr) out.poll_key = no_key;
  if (out.clock_ms == nullptr) out.clock_ms = steady_clock_ms;
  return out;
}

// ------------------------------------------------------------ the line
constexpr const char* kModule = "PrintLine%";
constexpr int16_t kPrintTraceLow = 2300;
constexpr int16_t kPrintTraceHigh = 2399;
// A run without an operator gives up a serial port that keeps timing out
// after this long (keyboard clock), and reports the time-out.
constexpr int64_t kUnattendedSerialMs = 30000;

// The program-wide line counter, shown only in traces.
int32_t g_line_counter = 0;

bool tracing() {
  const int16_t level = sys::TraceBlock.TraceLevel;
  return level >= kPrintTraceLow && level <= kPrintTraceHigh;
}

bool unattended() {
  return sys::StrToLong(sys::GetSysField(98)) != 0;
}

// A serial port: the device is one of COM1 to COM4. The name must be the
// device, not merely contain "COM" (a file in F:\COMMON\ is no port).
bool serial_device(const std::string& device) {
  const dos::Device d = dos::device_of(device);
  return d == dos::Device::kCom1 || d == dos::Device::kCom2 || d == dos::Device::kCom3 ||
         d == dos::Device::kCom4;
}

std::string right_trimmed(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

// "Continue Printing?" after Esc; true when the operator stops the job.
bool esc_stops() {
  return g_dialogs.ask_yn("Continue Printing?", "YN", "Y") != "Y";
}

constexpr int kRetry = 1;
// Asks about a device error. kRetry to write again, else the final
// status of the call.
int handle_error(int err) {
  const std::string n = sys::NumText(err);
  std::string question;
  switch (err) {
    case 24:
      question = "Device time-out (" + n + ") -- lost connection.  Continue?";
      break;
    case 25:
      question = "Device fault (" + n + ") -- lost connection.  Continue?";
      break;
    case 27:
      question = "Printer out of paper or not on-line (" + n + ").  Continue?";
      break;
    case 68:
      question = "Device Unavailable (" + n + ").  Continue?";
      break;
    case 71:
      question = "Print Spooler Stopped -- Please Check the Printer. (" + n + ").  Continue?";
      break;
    case 57:
      g_dialogs.program_exception("Fatal Device I/O Error", 57, kModule);
      return 57;
    case 61:
      g_dialogs.error_box("Disk Full -- " + PrinterState.device);
      return -1;
    default:
      g_dialogs.program_exception("Error printing", static_cast<int16_t>(err), kModule);
      return err;
  }
  return g_dialogs.ask_yn(question, "YN", "Y") == "Y" ? kRetry : -1;
}

int write_raw(std::string_view bytes) {
  return dos::print_text(PrinterState.channel, bytes, false);
}

// The whole write again after each "Y".
int write_whole(const std::string& bytes) {
  for (;;) {
    const int rc = write_raw(bytes);
    if (rc == 0) return 0;
    const int next = handle_error(rc);
    if (next != kRetry) return next;
  }
}

// One character at a time; a time-out writes the same character again
// until it goes through, the operator stops after Esc, or (without an
// operator) the time-out has lasted too long.
int write_serial(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    int64_t timing_out_since = -1;
    for (;;) {
      if (tracing()) {
        g_dialogs.show_status("Line:" + sys::NumText(long{g_line_counter}) + "/" +
                              sys::NumText(static_cast<long>(i + 1)));
      }
      const int rc = write_raw(std::string_view(bytes).substr(i, 1));
      if (rc == 0) break;
      if (rc != 24) {
        const int next = handle_error(rc);
        if (next != kRetry) return next;
        continue;
      }
      if (tracing()) g_dialogs.show_status("timeOut" + sys::NumText(long{g_line_counter}));
      ++g_line_counter;
      const int64_t now = g_dialogs.clock_ms();
      if (timing_out_since < 0) timing_out_since = now;
      if (g_dialogs.poll_key() == "\x1b" && esc_stops()) return -1;
      if (unattended() && now - timing_out_since >= kUnattendedSerialMs) return 24;
    }
  }
  return 0;
}

// The rest of the job goes to the null device on the same channel.
void switch_to_nul() {
  PrinterState.device = "NUL";
  (void)dos::close_file(PrinterState.channel);
  (void)dos::open_file(PrinterState.channel, "NUL", dos::kModeOutput, 0);
}

}  // namespace

void SetPrintDialogs(const PrintDialogs& dialogs) noexcept {
  g_dialogs = complete(dialogs);
}

const PrintDialogs& print_dialogs() noexcept {
  if (g_dialogs.ask_yn == nullptr) g_dialogs = complete(PrintDialogs{});
  return g_dialogs;
}

ProcStatus PrintLine(const std::string& text, int16_t mode) noexcept {
  try {
    (void)print_dialogs();
    ++g_line_counter;
    if (tracing()) {
      g_dialogs.show_status("Line:" + sys::NumText(long{g_line_counter}) + ":" +
                            text.substr(0, 65) + "|");
    }
    std::string bytes = text;
    if (mode == 0) bytes = right_trimmed(text) + "\r\n";
    if (mode == 3) bytes = right_trimmed(text) + "\r";
    int status = 0;
    if (!bytes.empty()) {
      status = serial_device(PrinterState.device) ? write_serial(bytes) : write_whole(bytes);
    }
    if (status == 0 && g_dialogs.poll_key() == "\x1b" && esc_stops()) status = -1;
    if (status != 0) switch_to_nul();
    return static_cast<ProcStatus>(status);
  } catch (...) {
    return sys::kOutOfMemory;
  }
}

}  // namespace lib::print
