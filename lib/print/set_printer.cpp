// set_printer.cpp: SetPrinter, the one print channel of a program: the
// five printer slots of the control record, the network start and end
// commands of a network slot (from "TXFDNTSP" or the control record,
// emulated by platform/ports, never run in a shell), the port or file
// opened, the initialisation strings, and the close with field 235.
//
// Printer slot: characters 3-10 of fields 36, 40, 117, 121, 125 (slots 1
// to 5), padded to 8:
//   CHARS  CONTENT
//   1-2    printer type, decimal (blank = 0)
//   3      "N" = network printer
//   4      network command letter: "A" = command 0, "B" = 1, ...
//   6      "*" = the selected printer
//   7-8    port: "11" LPT2, "13" COM1, "14" COM2, "15" a print file, else LPT1
//
// TXFDNTSP in the common directory, positions from 1:
//   BYTES      CONTENT
//   1-1125     15 start commands of 75 characters; command k at 75k + 1
//   1126-2250  (only in a file longer than 1125 bytes) 15 end commands;
//              command k at 1126 + 75k
#include <string>

#include "lib/data/dos_file_registry.h"
#include "lib/print/print.h"
#include "lib/system/boundary.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_devices.h"
#include "platform/ports/ports.h"

namespace lib::print {
namespace {

namespace sys = lib::system;
namespace dos = platform::dos;

constexpr const char* kTraceName = "TXPRSETP(SetPrinter)";
constexpr int16_t kSlotFields[] = {36, 40, 117, 121, 125};
constexpr size_t kCommandBytes = 75;
constexpr size_t kStartBlockBytes = 15 * kCommandBytes;  // 1125
static_assert(kStartBlockBytes == 1125);
// Command letters: A to O pick one of the file's 15 commands; without
// the file, A to H pick one of fields 42 to 49.
constexpr int kFileCommands = 15;
constexpr int kFieldCommands = 8;
// A serial port that times out while it is opened is tried again, up to
// this many times.
constexpr int kSerialOpenTries = 10;
// An open with no printer slot selected and no device named: device
// unavailable.

// The end command of the open channel, run when it is closed.
std::string g_end_command;

bool tracing() {
  const int16_t level = sys::TraceBlock.TraceLevel;
  return level >= 2300 && level <= 2399;
}

std::string slot_text(int16_t field) {
  std::string s = sys::GetSysField(field);
  s.resize(10, ' ');  // the field comes back right-trimmed
  return s.substr(2, 8);
}

std::string print_file_name(int16_t type) {
  return sys::LaserWorkDir() + "WKOUTP" + sys::WorkstationId() + ".P" +
         sys::TrimBoth(sys::NumText(long{type}));
}

std::string port_device(const std::string& slot, int16_t type) {
  const std::string port = slot.substr(6, 2);
  if (port == "11") return "LPT2:BIN";
  if (port == "13") return "COM1:9600,N,8,1";
  if (port == "14") return "COM2:9600,N,8,1";
  if (port == "15") return print_file_name(type);
  return "LPT1:BIN";
}

// Command k of TXFDNTSP (end = the end block). A command that lies
// partly or wholly beyond the file's end reads as blanks there.
std::string file_command(const std::string& bytes, bool end, int k) {
  const size_t at = (end ? kStartBlockBytes : 0) + static_cast<size_t>(k) * kCommandBytes;
  if (at >= bytes.size()) return "";
  return sys::TrimRight(bytes.substr(at, kCommandBytes));
}

// The whole file, opened binary read, shared, through the registry of
// open files (so its traces and the open-files screen show it).
bool read_whole(const std::string& path, std::string& bytes) {
  int16_t file_no = 0;
  std::string name = path;
  int16_t mode = static_cast<int16_t>(dos::kModeBinary | 0x0100 | 0x4000);
  int16_t rec_len = 0;
  int rc = lib::data::OpenCloseDOSFile(lib::data::kDOSOpen, file_no, name, mode, rec_len,
                                       lib::data::kDOSMustExist);
  if (rc != 0) return false;
  int64_t size = 0;
  rc = dos::file_size(file_no, size);
  if (rc == 0) rc = dos::read_at(file_no, 0, static_cast<size_t>(size), bytes);
  (void)lib::data::OpenCloseDOSFile(lib::data::kDOSClose, file_no, name, mode, rec_len, 0);
  return rc == 0;
}

void run_network_command(const std::string& line) {
  std::string message;
  if (platform::ports::run_net_command(line, message) != 0 && !message.empty()) {
    sys::SystemMessage(message);
  }
}

// The start and end commands of a network slot with command letter.
// false (nothing to run) for a letter outside the commands there are.
bool network_commands(char letter, std::string& start, std::string& end) {
  start.clear();
  end.clear();
  const int k = static_cast<unsigned char>(letter) - 65;
  const std::string path = sys::CommonDir() + "TXFDNTSP";
  std::string bytes;
  const bool have_file = dos::file_exists(path) && read_whole(path, bytes);
  if (k < 0 || k >= (have_file ? kFileCommands : kFieldCommands)) {
    sys::SystemMessage("Printer slot names no network command: \"" + std::string(1, letter) + "\"");
    return false;
  }
  if (have_file) {
    start = file_command(bytes, false, k);
    if (bytes.size() > kStartBlockBytes) {
      end = file_command(bytes, true, k);
    } else if (start.find("SPOOL") != std::string::npos) {
      end = "ENDSPOOL>NUL";
    } else if (start.find("CAPTURE") != std::string::npos) {
      end = "ENDCAP>NUL";
    }
  } else {
    start = sys::GetSysField(41) + " " + sys::GetSysField(static_cast<int16_t>(42 + k));
    if (start.find("SPOOL") != std::string::npos) end = "ENDSPOOL>NUL";
    if (start.find("CAPTURE") != std::string::npos) end = "ENDCAP>NUL";
  }
  end = sys::TrimRight(end);
  start = sys::TrimRight(start);
  return true;
}

std::string not_delivered(const std::string& device, int rc) {
  return "Print job not delivered: " + device + ", ERR = " + sys::NumText(rc);
}

int open_channel(const std::string& name) {
  if (tracing()) sys::SystemMessage(std::string(kTraceName) + ":" + name);
  const int file_no = dos::free_file();
  if (file_no == 0) return 67;
  // A serial port is COM1 to COM4 itself, not any name that begins with
  // "COM" (COMMON.PRN is a file).
  const dos::Device d = dos::device_of(name);
  const bool serial = d >= dos::Device::kCom1 && d <= dos::Device::kCom4;
  int rc = 0;
  for (int tries = 0; tries < kSerialOpenTries; ++tries) {
    rc = dos::open_file(file_no, name, dos::kModeOutput, 0);
    if (!(serial && rc == 24)) break;  // a time-out opening a serial port is tried again
  }
  if (rc != 0) {
    // Nothing will be printed (a print program that cannot start, a
    // folder that is not there): the operator is told here, once for
    // every caller, as a job lost at the close is.
    sys::SystemMessage(not_delivered(name, rc));
    return rc;
  }
  PrinterState.channel = static_cast<int16_t>(file_no);
  PrinterState.device = name;
  return 0;
}

// Steps 2 and 3 of an open: the marked slots, their network commands and
// the device opened.
int open_selected(std::string& device) {
  if (!device.empty() && device != PrinterState.device && PrinterState.channel != 0) {
    (void)dos::close_file(PrinterState.channel);  // the end command is not run
    PrinterState.channel = 0;
    PrinterState.device.clear();
  }
  for (int16_t field : kSlotFields) {
    const std::string slot = slot_text(field);
    if (slot[5] != '*') continue;
    PrinterState.printerType = sys::NumericValue16(slot.substr(0, 2));
    if (slot[2] == 'N' && device.empty()) {
      std::string start;
      std::string end;
      if (network_commands(slot[3], start, end)) {
        g_end_command = end;
        if (!start.empty()) {
          run_network_command(start);
        } else {
          device = print_file_name(PrinterState.printerType);
          if (end.rfind("NPRINT", 0) == 0) g_end_command = "NPRINT " + device + end.substr(6);
        }
      }
    }
    if (PrinterState.channel == 0) {
      std::string name = device;
      if (name.empty()) {
        name = port_device(slot, PrinterState.printerType);
        const std::string sysopen = dos::getenv_text("SYSOPEN");
        if (!sysopen.empty()) name = sysopen;
      }
      const int rc = open_channel(name);
      if (rc != 0) return rc;
    }
  }
  // A file or device the caller names is opened even when no printer slot
  // is selected, so a report file never depends on the printer set-up.
  if (PrinterState.channel == 0 && !device.empty()) return open_channel(device);
  // No slot selected and nothing named: there is no printer to open, and a
  // line written to no channel would end in the "Error printing" exception.
  if (PrinterState.channel == 0) {
    sys::SystemMessage("No printer selected");
    return sys::kDeviceUnavailable;
  }
  return 0;
}

// Step 6: the printer's strings for its type, pitch, spacing and mode.
int initialise(std::string& mode) {
  const bool forms = sys::UpperAscii(mode) == "B";
  if (forms) mode = "D";
  const int16_t type = PrinterState.printerType;
  std::string name;
  std::string control;
  int rc = GetPrinterCodes(type, PrinterState.widthCode, PrinterState.lpi, mode, name, control, 1);
  if (rc == 0) rc = PrintLine(control, 1);
  if (rc == 0) rc = PrintLine("\r", 1);
  const std::string esc = "\x1b";
  if (rc == 0 && type == 12 && PrinterState.widthCode == 15)
    rc = PrintLine(esc + "m660,0,0,3,510", 1);
  if (rc == 0 && forms && type == 11) rc = PrintLine(esc + "&l1e0l66f6D" + esc + "&a0R", 0);
  if (rc == 0 && forms && type == 12) rc = PrintLine(esc + "m660,0,0,0,510", 0);
  return rc;
}

int close_printer() {
  int rc = 0;
  if (PrinterState.channel != 0) rc = dos::close_file(PrinterState.channel);
  // A host target can fail only at the end of the job (a print program
  // that failed, a spool job that could not be put in place): the job is
  // then lost, which the operator is told.
  if (rc != 0 && rc != 52) sys::SystemMessage(not_delivered(PrinterState.device, rc));
  if (!g_end_command.empty()) run_network_command(g_end_command);
  g_end_command.clear();
  PrinterState.device.clear();
  PrinterState.channel = 0;
  const std::string field = sys::TrimRight(sys::GetSysField(235)).substr(0, 8);
  sys::PutSysField(235, field + "0", "");
  return rc == 52 ? 0 : rc;
}

}  // namespace

ProcStatus SetPrinter(std::string& mode, int16_t& widthCode, int16_t& lpi, std::string& device,
                      int16_t& action) noexcept {
  int rc = 0;
  try {
    platform::ports::attach_to_dos();
    if (action == 1) {
      rc = close_printer();
    } else {
      PrinterState.widthCode = widthCode;
      PrinterState.lpi = lpi;
      if (action != 3) rc = open_selected(device);
      if (rc != 0) {
        rc = sys::TraceError(rc, __LINE__, kTraceName);
      } else if (action != 2 && PrinterState.printerType < 32) {
        rc = initialise(mode);
        if (rc > 0) rc = sys::TraceError(rc, __LINE__, kTraceName);
      }
    }
  } catch (...) {
    rc = sys::CaughtError(__LINE__, kTraceName);
  }
  if (tracing()) {
    sys::SystemMessage("SetPrinter:(" + sys::NumText(rc) + ")" + mode +
                       sys::NumText(long{widthCode}) + sys::NumText(long{lpi}) + device +
                       "  Opt:" + sys::NumText(long{action}));
  }
  return static_cast<ProcStatus>(rc);
}

}  // namespace lib::print
