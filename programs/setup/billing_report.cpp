// billing_report.cpp: the billing-code report (F7 on the billing-code
// screens): every record of the billing-code file the editor has open
// (GNFileNo), by key 1, double spaced, on the selected printer, with the
// set-up program's page header. The print channel is lib/print's.
#include <algorithm>
#include <string>

#include "lib/data/btrieve_far.h"
#include "lib/print/print.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/screen.h"
#include "platform/memory/byte_layout.h"
#include "programs/setup/setup.h"

namespace programs::setup {
namespace {

namespace data = lib::data;
namespace print = lib::print;

// Billing-code record, the characters the report copies (from 1):
//   BYTES    CONTENT
//   1-4      automatic number
//   5-9      code
//   10-54    description
//   65       "X": charged per form
//   66       "X": charged per line
//   67-69    "up to" value
//   70-76    charge
//   77-83    additional charge
constexpr int16_t kBillingRecordBytes = 145;
constexpr int16_t kGetPosition = 22;
constexpr int16_t kGetDirect = 23;
constexpr int16_t kCodeKey = 1;    // the report's order, and the editor's key
constexpr int16_t kLastLine = 56;  // a new page begins past this line
constexpr int16_t kHeadingLines = 7;

// Lays text over line from column col (from 1).
void place(std::string& line, size_t col, const std::string& text) {
  if (col < 1 || col > line.size()) return;
  const size_t n = std::min(text.size(), line.size() - (col - 1));
  line.replace(col - 1, n, text.substr(0, n));
}

// Characters from..to (from 1) of the record; blanks past its end.
std::string chars(const std::string& record, size_t from, size_t to) {
  std::string out(to - from + 1, ' ');
  for (size_t i = from; i <= to && i <= record.size(); ++i) out[i - from] = record[i - 1];
  return out;
}

std::string column_line() {
  std::string line(80, ' ');
  place(line, 4, "Code");
  place(line, 10, "Description");
  place(line, 56, "Type");
  place(line, 61, "Up To");
  place(line, 67, "Charge");
  place(line, 75, "Addl");
  return line;
}

// The blank line, the column line and the rule under every page header.
ProcStatus column_heading() {
  ProcStatus rc = print::PrintLine(" ", 0);
  if (rc == 0) rc = print::PrintLine(column_line(), 0);
  if (rc == 0) rc = print::PrintLine(std::string(80, '-'), 0);
  return rc;
}

// The editor's record on file: F4 and Esc on the update form delete the
// record the file stands on, so the report must leave it standing there.
// Its address, or 0 when the file stands on no record.
int32_t current_address() {
  std::string address(4, '\0');
  std::string key(255, '\0');
  int16_t len = 4;
  int16_t file = GNFileNo;
  if (data::BtrieveFar(kGetPosition, file, address.data(), len, key, kCodeKey) != 0) return 0;
  return static_cast<int32_t>(platform::memory::get_le(address, 0, 4));
}

void return_to(int32_t address) {
  if (address == 0) return;
  std::string record(kBillingRecordBytes, '\0');
  platform::memory::put_le(record, 0, static_cast<uint32_t>(address), 4);
  std::string key(255, '\0');
  int16_t len = kBillingRecordBytes;
  int16_t file = GNFileNo;
  (void)data::BtrieveFar(kGetDirect, file, record.data(), len, key, kCodeKey);
}

}  // namespace

std::string BillingReportLine(const std::string& record) {
  std::string line(80, ' ');
  place(line, 4, chars(record, 5, 9));
  place(line, 10, chars(record, 10, 54));
  if (chars(record, 65, 65) == "X") {
    place(line, 56, "Form");
  } else if (chars(record, 66, 66) == "X") {
    place(line, 56, "Line");
  }
  place(line, 61, chars(record, 67, 69));
  place(line, 65, chars(record, 70, 76));
  place(line, 73, chars(record, 77, 83));
  return line;
}

void PrintBillingCodes() noexcept {
  try {
    lib::ui::ShowMessage("Printing Billing Codes");
    std::string mode = "D";
    std::string device;
    int16_t width = 10, lpi = 6, action = 0;
    ProcStatus rc = print::SetPrinter(mode, width, lpi, device, action);
    if (rc != 0) {
      lib::ui::ErrorBox("Error Opening Printer: " + lib::system::NumText(rc));
      return;
    }
    const int32_t editing = current_address();
    print::ReportHeading heading;
    heading.Centre3 = "Billing Code Report";
    heading.Right1 = "\xFF";  // in place of the tax-group text
    int16_t pageNo = 0, pageWidth = 0, scratch = 0, line = kHeadingLines;
    rc = print::PageHeader(scratch, pageNo, pageWidth, heading);
    if (rc == 0) rc = column_heading();
    std::string record(kBillingRecordBytes, ' ');
    std::string key(255, '\0');
    int16_t op = 12;  // Get First, then Get Next
    while (rc == 0) {
      int16_t len = kBillingRecordBytes;
      int16_t file = GNFileNo;
      record.assign(kBillingRecordBytes, ' ');
      rc = data::BtrieveFar(op, file, record.data(), len, key, 1);
      op = 6;
      if (rc != 0) break;
      record.resize(static_cast<size_t>(static_cast<uint16_t>(len)));
      if (line > kLastLine) {
        rc = print::PageHeader(line, pageNo, pageWidth, heading);
        if (rc == 0) rc = column_heading();
        line = kHeadingLines;
        if (rc != 0) break;
      }
      rc = print::PrintLine(BillingReportLine(record), 0);
      if (rc == 0) rc = print::PrintLine(" ", 0);
      line = static_cast<int16_t>(line + 2);
    }
    // Every report's last page is closed with its footer, a longer one's
    // as well as a one-page report's.
    if (rc == data::kBtrEndOfFile) (void)print::PageFooter(line, pageWidth);
    action = 1;
    (void)print::SetPrinter(mode, width, lpi, device, action);
    return_to(editing);
  } catch (...) {
  }
}

}  // namespace programs::setup
