// firm_positions.cpp: the firm print positions (module "TXFRMPOS"): the
// selection (Main), the page list and its loop (BuildPageList), the form
// of one page (EnterFirmLocations) and the checks made as the operator
// leaves one of its fields (FirmPositionsFieldEnd).
//
// The form "FirmPositions", one row per firm field k (page coordinates):
//   FIELD     ROW  COL  LEN  TYPE
//   2k - 1    k    32   4    "N"  line, on a half-line page
//   2k - 1    k    33   2    "0"  line, on other pages
//   2k        k    42   2    "0"  column
// On a half-line page (LineCode 132) a line byte of 67 to 132 is that
// line less 66 and a half. The byte cannot tell a half line above line 1
// (0.5 would be 66) from line 66, so the form refuses that one value.
#include "programs/setup/firm_positions.h"

#include <cmath>

#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/code_list.h"
#include "lib/ui/dc_states.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/help.h"
#include "lib/ui/program_exception.h"
#include "lib/ui/screen.h"
#include "lib/ui/select_list.h"
#include "lib/ui/windows.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"

namespace programs::setup::firm_positions {

using namespace platform::keyboard::keys;

namespace sys = lib::system;
namespace ui = lib::ui;

// Carries the chosen page from edit_one_page to check_column. The field-end handler has no
// parameter for a page, so Entries and PageWidth must both be set here before the form runs.
PageState CurrentPage;

namespace {

constexpr const char* kListTrace = "TXFRMPOS:BuildPageList%";
constexpr int16_t kKeyAccept = 63;
constexpr int16_t kKeyHelp = 59;
constexpr int16_t kKeyClear = 65;
constexpr int16_t kHalfLineBase = 66;
constexpr int16_t kFirstBadLine = 67;

// The order is the firm field number: label k - 1 stands on page line k, beside form fields 2k - 1
// and 2k, and belongs to positions[k]. Moving a label without its data would mislabel a stored
// position.
const char* const kLabels[kFirmFields] = {"Firm Name",      "Address",
                                          "City, State",    "Zip Code",
                                          "Federal ID",     "Self Employed = X",
                                          "State ID No.",   "Preparer's Name",
                                          "Preparer's SSN", "Preparer's Phone No."};

std::string bare(long n) {
  return sys::TrimBoth(sys::NumText(n));
}

ui::FieldPos at(int16_t row, int16_t col, int16_t len) {
  ui::FieldPos p;
  p.Row = row;
  p.Col = col;
  p.Len = len;
  return p;
}

// ---- the page list ----

int16_t append_pages(int16_t px, int16_t p, int16_t table) {
  // The number of records comes from the file length; the division drops an incomplete record at
  // the end. A length that cannot be read gives 0 pages, which BuildPageList treats as an empty
  // list.
  int64_t length = 0;
  if (platform::dos::file_size(px, length) != 0) return 0;
  int16_t count = 0;
  PositionPairs positions;
  PFileHeader header;
  std::vector<PFileEntry> entries;
  std::vector<int16_t> values;
  for (int64_t r = 0; r < length / kPXRecordBytes; ++r) {
    int16_t page = 0;
    // The first pass asks with "F" and later ones with "+", so the file's own position carries the
    // walk from record to record. A failed read here or of the page file ends the walk, and the
    // pages appended so far stay in the list.
    if (GetPXRecord(px, positions, page, r == 0 ? "F" : "+", 0) != 0) break;
    if (GetPFileInfo(p, page, header, entries, values, 2) != 0) break;
    ++count;
    // Three places, the same as TypeWidth in BuildPageList.
    std::string code = sys::PadText(bare(page), " ", "L", 3);
    std::string mark;
    std::string desc = header.Description;
    int16_t n = count;
    const ProcStatus rc = ui::SetCodeList(ui::kCLAppend, code, mark, desc, n, table);
    if (rc != 0) {
      ui::ProgramException("Error building page list", rc, kListTrace);
      break;
    }
  }
  // Reached after an early break as well, so a list cut short is still ended before SelectList
  // uses it.
  std::string code, mark, desc;
  int16_t n = 0;
  (void)ui::SetCodeList(ui::kCLEndBuild, code, mark, desc, n, table);
  return count;
}

// The positions of the accepted form: empty fields and what no byte can
// carry are 0.
void accepted_positions(const std::vector<std::string>& values, bool half, PositionPairs& out) {
  // Firm field k takes values 2k - 2 and 2k - 1 of the zero-based list: field 3 reads values[4]
  // and values[5]. Only entries 1 to kFirmFields are replaced; anything else in out stays as
  // GetPXRecord delivered it and goes back with the record.
  for (size_t k = 1; k <= kFirmFields; ++k) {
    out[k].Line = StoredLine(values[2 * k - 2], half);
    const double column = sys::NumericValue(values[2 * k - 1]);
    // The cast drops a fraction, and the range test keeps the result within one byte.
    out[k].Column = column >= 0 && column <= 255 ? static_cast<int16_t>(column) : 0;
  }
}

// One round of the page loop: the list, then the chosen page's form.
// status comes back not 0 when the loop is to end.
void edit_one_page(int16_t px, int16_t p, ui::SelectListSpec& spec, ProcStatus& status,
                   int16_t& last_key) {
  std::string code;
  const ProcStatus picked =
      ui::SelectList(code, spec, "Select Page to Reposition", "Page", "Description");
  last_key = spec.LastKey;
  if (last_key == kEsc) return;
  if (picked != 0 && picked != -3) {  // -3: a page typed that is not listed is taken as well
    status = picked;
    return;
  }
  int16_t page = sys::NumericValue16(code);
  PositionPairs positions;
  status = GetPXRecord(px, positions, page, "=", 0);
  if (status != 0) {
    ui::ProgramException(
        "Error getting PX record:" + bare(page) + sys::NumText(static_cast<int>(px)), status,
        "TXFRMPOS");
    return;
  }
  PFileHeader header;
  std::vector<int16_t> entry_values;
  status = GetPFileInfo(p, page, header, CurrentPage.Entries, entry_values, 2);
  if (status != 0) return;
  std::vector<std::string> values, types, page_lines;
  std::vector<ui::FieldPos> fields;
  int16_t window = 0;
  EnterFirmLocations(px, page, header.Description, header.LineCode, positions, values, fields,
                     types, page_lines, window);
  CurrentPage.PageWidth = header.PageWidth;
  ui::FormControl control;
  control.Top = 9, control.Height = 10, control.Left = 17, control.Width = 48, control.Colour = 4;
  const std::vector<std::string> edit_lists(kFormFields, "");
  int16_t field = 0;
  const int16_t key = ui::FullScreen("FirmPositions", control, page_lines, field, fields, types,
                                     edit_lists, values, "Help,,,,Accept,,Clear");
  if (key == kKeyAccept) {
    accepted_positions(values, header.LineCode == kHalfLineCode, positions);
    status = PutPXRecord(px, positions, 5, page);
    if (status != 0) ui::ProgramException("Error updating PX file", status, "TXFRMPOS");
  } else {
    last_key = 0;  // the page list comes back
  }
  ui::WindowOp(window, 0, 0, 0, 0, 0, "");
}

// The PX file and its state, as the operator chose them. false: nothing
// chosen.
bool choose(std::string& state, std::string& kind, std::string& px_path) {
  int16_t table = 0;
  int16_t last_key = 0;
  kind = "5";
  std::string flags = sys::GetSysField(131);
  const bool organizers = sys::GetSysField(18) == "PT" && flags.size() >= 3 && flags[2] != ' ';
  if (organizers) {
    ui::MsgBoxStyle style;
    style.Colour = 4;
    int16_t top = 0, bottom = 0, left = 0, right = 0;
    const int16_t button = ui::MsgBox("Set up Firm Print Locations for", style, top, bottom, left,
                                      right, "Tax Returns", "Organizers", "Cancel");
    if (button == 2) {
      state = "FD", kind = "2", px_path = "OR";
      return true;
    }
    if (button != 1) return false;
  }
  ui::GetDCInstStates("Select State", 1, 1, state, table, last_key);
  // A DC file that could not be read was reported and chose nothing.
  return last_key != kEsc && !state.empty();
}

}  // namespace

// Inverse of StoredLine for the values the form accepts. On a half-line page byte 67 gives "1.5"
// and 132 gives "66.5", while 66 stays "66"; on other pages 67 is simply "67".
std::string LineText(int16_t stored, bool halfLines) {
  if (halfLines && stored > kHalfLineBase) return bare(stored - kHalfLineBase) + ".5";
  return bare(stored);
}

int16_t StoredLine(const std::string& text, bool halfLines) {
  const double v = sys::NumericValue(text);
  // Written as a negated range so that a NaN, for which both comparisons are false, also becomes
  // 0.
  if (!(v >= 0 && v < 256)) return 0;
  const double whole = std::floor(v);
  // Without half lines a fraction is cut off, 12.5 becoming 12. With them any fraction counts as
  // the half: 12.5 and 12.3 are both stored as 12 + 66 = 78.
  if (!halfLines || v == whole) return static_cast<int16_t>(whole);
  if (whole < 1) return 0;  // 0.5 would read back as line 66
  const double stored = whole + kHalfLineBase;
  // 189.5 gives 255, the last value that fits a byte; 190.5 would need 256 and becomes 0.
  return stored <= 255 ? static_cast<int16_t>(stored) : 0;
}

void Main() noexcept {
  try {
    std::string state, kind, px_path;
    if (!choose(state, kind, px_path)) return;
    std::string p_path;
    int16_t p_file = 0;
    ProcStatus rc = OpenClosePFile(kind, state, kPFileOpen, p_path, p_file);
    if (rc != 0) {
      ui::ProgramException("Error opening " + state + " page files: " + p_path, rc,
                           "TxFrmPos:Main");
      return;
    }
    int16_t px_file = 0;
    int16_t created = 0;
    rc = OpenClosePXFile(kPXOpenCreate, state, px_path, px_file, created);
    if (rc == 0) {
      int16_t table = 0;
      int16_t last_key = 0;
      (void)BuildPageList(px_file, p_file, created, table, last_key);
      (void)OpenClosePXFile(kPXClose, state, px_path, px_file, created);
    }
    (void)OpenClosePFile(kind, state, kPFileClose, p_path, p_file);
  } catch (...) {
    ui::ProgramException("Error in firm positions", sys::kOutOfMemory, "TxFrmPos:Main");
  }
}

int16_t BuildPageList(int16_t& pxFileNo, int16_t& pFileNo, int16_t& created, int16_t& table,
                      int16_t& lastKey) noexcept {
  try {
    int16_t count = 0;
    bool listed = true;
    if (created != 0) {
      const ProcStatus rc = CreatePXFromPFile(pxFileNo, pFileNo);
      if (rc != 0) {
        ui::ProgramException("Error creating PX file", rc, kListTrace);
        listed = false;
      }
    }
    std::string code, mark, desc;
    int16_t n = 40;
    if (listed && ui::SetCodeList(ui::kCLCreateMemory, code, mark, desc, n, table) != 0) {
      ui::ErrorBox("Unable to create page list");
      listed = false;
    }
    if (listed) count = append_pages(pxFileNo, pFileNo, table);
    ui::SelectListSpec spec;
    spec.Table = table;
    spec.Style = 0;
    spec.InputType = "0";
    spec.TypeWidth = 3;
    spec.DescWidth = 20;
    spec.Top = 5;
    spec.Left = 29;
    ProcStatus status = 0;
    if (count == 0) {
      ui::ErrorBox("There are no signature forms for this state.");
      lastKey = kEsc;
    }
    while (lastKey != kEsc && status == 0) edit_one_page(pxFileNo, pFileNo, spec, status, lastKey);
    if (table != 0) (void)ui::SetCodeList(ui::kCLFree, code, mark, desc, n, table);
  } catch (...) {
    ui::ProgramException("Error building page list", sys::kOutOfMemory, kListTrace);
  }
  return 0;
}

// Prepares the form and draws its window, but does not run it: the caller passes the filled
// vectors to FullScreen and closes the window through the returned handle.
void EnterFirmLocations(int16_t /*pxFileNo*/, int16_t /*page*/, const std::string& description,
                        int16_t lineCode, const PositionPairs& positions,
                        std::vector<std::string>& values, std::vector<ui::FieldPos>& fields,
                        std::vector<std::string>& types, std::vector<std::string>& pageLines,
                        int16_t& window) noexcept {
  try {
    const bool half = lineCode == kHalfLineCode;
    pageLines.assign(kLabels, kLabels + kFirmFields);
    fields.clear();
    types.clear();
    values.clear();
    for (int16_t k = 1; k <= kFirmFields; ++k) {
      // Four places hold "66.5", two hold a whole line. The type "N" does a second job: check_line
      // recognises a half-line page by it.
      fields.push_back(half ? at(k, 32, 4) : at(k, 33, 2));
      fields.push_back(at(k, 42, 2));
      types.insert(types.end(), {half ? "N" : "0", "0"});
      // A positions list too short for field k shows 0-argument defaults rather than reading past
      // its end.
      const PositionPair pair =
          static_cast<size_t>(k) < positions.size() ? positions[k] : PositionPair();
      values.push_back(LineText(pair.Line, half));
      values.push_back(bare(pair.Column));
    }
    window = 0;
    ui::WindowOp(window, 4, 5, 19, 15, 65, "Enter Locations for " + sys::TrimRight(description));
    std::string heading(46, ' ');
    // Each replacement is as long as the text it covers, so the heading stays 46 wide. "Line"
    // starts at place 32, the column of the half-line fields.
    heading.replace(0, 17, "Field Description");
    heading.replace(31, 4, "Line");
    heading.replace(39, 6, "Column");
    ui::PrintField(7, 17, 46, 4, 0, "", heading);
    // One junction, 49 dashes and one junction make 51 characters, exactly the window's columns 15
    // to 65, so the ends fall on its frame.
    const std::string rule = "\xC7" + std::string(49, '\xC4') + "\xB6";  // ╟───╢
    ui::PrintField(8, 15, 51, 4, 0, "", rule);
  } catch (...) {
  }
}

namespace {

void check_column(std::vector<ui::FieldPos>& positions, std::vector<std::string>& values,
                  std::vector<std::string>& types, int16_t& key, int16_t& field) {
  // Column fields have even numbers, so field 8 is firm field 4.
  const size_t k = static_cast<size_t>(field) / 2;
  const int width = CurrentPage.Entries[kFirmEntryBase + k].Width();
  const double column = sys::NumericValue(values[static_cast<size_t>(field) - 1]);
  // The last character stands at column + width - 1. With a width of 30 on a page 80 wide, column
  // 51 ends at 80 and passes; 52 is refused and replaced by 80 - 30 + 1 = 51.
  if (column + width - 1 <= CurrentPage.PageWidth) return;
  const long max = static_cast<long>(CurrentPage.PageWidth) - width + 1;
  ui::ErrorBox(
      "Column position entered would place|this field beyond edge of page.  Maximum allowable|"
      "column position is " +
      sys::NumText(max));
  values[static_cast<size_t>(field) - 1] = bare(max);
  field = static_cast<int16_t>(field - 1);
  key = 0;
  ui::ShowFields(positions, values, types);
}

void check_line(std::vector<ui::FieldPos>& positions, std::vector<std::string>& values,
                std::vector<std::string>& types, int16_t& key, int16_t& field) {
  std::string& value = values[static_cast<size_t>(field) - 1];
  const bool half = types[static_cast<size_t>(field) - 1] == "N";
  if (sys::NumericValue(value) >= kFirstBadLine) {
    ui::beep();
    value = "0";
    field = static_cast<int16_t>(field - 1);
    key = 0;
    ui::ShowFields(positions, values, types);
    return;
  }
  // A whole line needs no further check; what follows concerns only the decimal part on a
  // half-line page.
  if (!half || value.find('.') == std::string::npos) return;
  const std::string last = value.substr(value.size() - 1);
  const double digit = sys::NumericValue(last);
  // A last digit other than 0 or 5 is turned into 5, so "12.3" shows as "12.5", the same half line
  // StoredLine would store.
  if (digit != 0 && digit != 5) {
    value.back() = '5';
    ui::ShowFields(positions, values, types);
  }
  const double v = sys::NumericValue(value);
  if (v > 0 && v < 1) {  // a half line above line 1: its byte would read as line 66
    ui::ErrorBox("Line 0.5 cannot be stored for this page.|Use line 0 or line 1.");
    value = "0";
    field = static_cast<int16_t>(field - 1);
    key = 0;
    ui::ShowFields(positions, values, types);
  }
}

}  // namespace

void FirmPositionsFieldEnd(const std::string& /*screen*/, std::vector<ui::FieldPos>& positions,
                           std::vector<std::string>& values, std::vector<std::string>& types,
                           int16_t& key, int16_t& field, int16_t& /*exit*/) noexcept {
  try {
    if (key == kKeyHelp) {
      std::string topic = "FRMPO";
      int16_t help_field = 0;
      std::string help_file;
      ui::ShowHelp(topic, help_field, help_file);
      return;
    }
    if (key == kKeyClear) {
      // The strings are emptied but the list keeps its length, which the size test below and
      // accepted_positions depend on.
      for (std::string& v : values) v.clear();
      ui::ShowFields(positions, values, types);
      return;
    }
    // Both checks index values and types by field - 1 without a test of their own, so this must
    // come first.
    if (field < 1 || field > kFormFields || values.size() < kFormFields ||
        types.size() < kFormFields)
      return;
    if (field % 2 == 0) {
      check_column(positions, values, types, key, field);
    } else {
      check_line(positions, values, types, key, field);
    }
  } catch (...) {
  }
}

}  // namespace programs::setup::firm_positions
