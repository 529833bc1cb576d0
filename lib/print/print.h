// print.h: the print channel of a program: the printer control codes
// (GetPrinterCodes), opening and closing the selected printer or a file
// (SetPrinter), writing one line with the device-error dialogs
// (PrintLine), and the report writer with its page header and footer.
// lib/print lies below lib/ui: the dialogs it needs (the yes/no question,
// the error box, the program exception, the status text) are installed
// by lib/ui when the screen starts (SetPrintDialogs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/system/status.h"

namespace lib::print {

using lib::system::ProcStatus;

// The print layer's state, one set per program.
struct PrinterStateRecord {
  std::string device;       // the open device or file; "NUL" after a failure; "" closed
  int16_t channel = 0;      // its DOS channel; 0 = none open
  int16_t printerType = 0;  // type of the selected printer slot (0-99)
  int16_t widthCode = 10;   // 10 = 80 columns, 12 = 96, 15 = 132
  int16_t lpi = 6;          // lines per inch: 6 or 8
};
extern PrinterStateRecord PrinterState;

// ------------------------------------------------------------- dialogs
struct PrintDialogs {
  // The yes/no question; returns one capital letter.
  std::string (*ask_yn)(std::string_view prompt, std::string_view valid,
                        std::string_view default_answer) noexcept = nullptr;
  void (*error_box)(std::string_view message) noexcept = nullptr;
  void (*program_exception)(std::string_view message, int16_t status,
                            std::string_view module) noexcept = nullptr;
  // The status area of the message line (traces).
  void (*show_status)(std::string_view text) noexcept = nullptr;
  // The page header's diagnostic pause: shows text at row 22 and waits
  // for a line.
  void (*diagnostic_pause)(std::string_view text) noexcept = nullptr;
  // INKEY$: the next waiting key or "" (unset: never a key).
  std::string (*poll_key)() noexcept = nullptr;
  // The clock that bounds a serial port's time-outs in a run without an
  // operator, in milliseconds (unset: the host's steady clock).
  int64_t (*clock_ms)() noexcept = nullptr;
};
// Installs the dialogs (lib/ui does when the screen starts, with the
// keyboard's key poll and clock). Until then every question is answered
// "N", so a run without a screen never retries for ever, error boxes and
// exceptions go to stderr, no key is ever waiting, and there is no pause.
void SetPrintDialogs(const PrintDialogs& dialogs) noexcept;
const PrintDialogs& print_dialogs() noexcept;

// ---------------------------------------------------- control codes
// Looks up printer type printerType (1-28 in CommonDir "EXTRPRNT", 29-31
// in "EXTRUNSP") and returns its 32-character name and the control string
// for the pitch (widthCode), lines per inch and quality ("Q", any case).
// 0 (also for a type outside 1-31, and for 29-31 without their file:
// name "CUSTOMIZABLE"), 53 "EXTRPRNT" missing, 14 file too large for
// text, 5 a directory entry or string block outside the file, or the
// error of the open or read. name and controlString stay unchanged where
// nothing is found. A non-zero releaseCache empties the file cache before
// the call returns. Trace name "TXDBPRIN".
[[nodiscard]] ProcStatus GetPrinterCodes(int16_t printerType, int16_t pitch, int16_t lpi,
                                         std::string_view quality, std::string& name,
                                         std::string& controlString, int16_t releaseCache) noexcept;

// --------------------------------------------------- the print channel
// action 0 (or any value not listed) open and initialise, 1 close, 2 open
// without initialisation, 3 initialise the open channel only. device ""
// opens the selected printer slot (or SYSOPEN); otherwise that file or
// device. mode "D" draft, "Q" quality, "B" draft plus the form-printing
// strings (changed to "D"). Returns 0, -1 (the operator stopped after a
// print error), or the error number of the failing step (68, with "No
// printer selected" on the message line, when no slot is selected and no
// device is named). An open of a device that fails (a print program that
// cannot start), and a close whose job the host could not deliver, return
// that error and show "Print job not delivered: " + device + ", ERR = n"
// on the message line. Trace name "TXPRSETP(SetPrinter)".
[[nodiscard]] ProcStatus SetPrinter(std::string& mode, int16_t& widthCode, int16_t& lpi,
                                    std::string& device, int16_t& action) noexcept;

// Writes text to the open channel: mode 0 without trailing blanks + CR LF,
// mode 3 without trailing blanks + CR, any other mode exactly as given.
// Device errors are asked about (retry or stop); Esc stops the job after
// a question. 0, -1 (stopped), 57 fatal device error, or another error
// number. After a failure the job goes on to NUL until SetPrinter closes
// it.
[[nodiscard]] ProcStatus PrintLine(const std::string& text, int16_t mode) noexcept;

// ------------------------------------------------------- the reports
// The heading texts of a report (288 bytes): widths 20, 20, 20, 28, 20,
// 20, 40, 40, 40, 40.
struct ReportHeading {
  std::string Left1, Left2, Left3;
  std::string Right1, Right2, Right3;
  std::string Centre1, Centre2, Centre3, Centre4;
};

// Which program's page header: the library's or the set-up program's
// (other defaults, the page number always shown). A program sets it once.
enum class PageHeaderVariant : int16_t { kLibrary = 0, kSetUp = 1 };
void SetPageHeaderVariant(PageHeaderVariant variant) noexcept;

// Ends the previous page (when pageLine > 1) and prints the next one's
// heading; pageNo is increased. The status of the first failing print.
[[nodiscard]] ProcStatus PageHeader(int16_t& pageLine, int16_t& pageNo, int16_t& widthCode,
                                    const ReportHeading& heading) noexcept;
// Fills the page with empty lines and prints the footer and a form feed;
// pageLine becomes 1.
[[nodiscard]] ProcStatus PageFooter(int16_t& pageLine, int16_t& widthCode) noexcept;

// mode 0 starts a report (nothing is opened yet); any other mode ends it:
// the file name and entry count come back, the last page is ended, the
// file closed and the state reset. Starting a report also clears the
// status of a failed one before it.
void ReportControl(int16_t& mode, int16_t& separator, int16_t& widthCode, ReportHeading& heading,
                   std::string& fileName, int32_t& entryCount) noexcept;
// Adds one entry: "|" starts a new line (10 at most); an entry that
// begins with a form feed ends the page.
void ReportLine(const std::string& text) noexcept;

}  // namespace lib::print
