// dc_editor.cpp: the DC editor (module "TXUPDCFL"). The form, 150 page
// lines and 280 fields, in page coordinates:
//   LINE        TEXT                      FIELDS
//   2           "    Installed States:"
//   3 + i       "  " + i (i = 1 to 60)    2i - 1 code, col 5, 2 "U";
//                                         2i name, col 8, 20 "S"
//   65          "    Installed Modules:"
//   65 + i      "  " + i (i = 1 to 80)    120 + 2i - 1 code, col 5, 4 "U";
//                                         120 + 2i description, col 10, 35 "S"
// The screen writes back what it shows: a row blanked out is removed,
// states are stored sorted, modules in row order. Two cases keep the file
// from harm: a file that could not be opened or read is never written (the
// writes would wipe the lists that could not be read), and modules behind
// the 80th are kept after the 80 rows rather than cut.
#include "programs/setup/dc_editor.h"

#include "lib/data/dc_file.h"
#include "lib/data/dc_writer.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/help.h"
#include "lib/ui/windows.h"
#include "platform/keyboard/keyboard.h"

namespace programs::setup {

using namespace platform::keyboard::keys;

namespace sys = lib::system;
namespace ui = lib::ui;
namespace data = lib::data;
using lib::system::ProcStatus;

namespace {

constexpr int16_t kPageLines = 150;
constexpr int16_t kModulesLine = 65;
constexpr int16_t kModuleFieldBase = 2 * kDCEditorStates;
static_assert(kModulesLine + kDCEditorModules <= kPageLines);

ui::FieldPos at(int16_t row, int16_t col, int16_t len) {
  ui::FieldPos p;
  p.Row = row;
  p.Col = col;
  p.Len = len;
  return p;
}

// What the file held: the lists the form shows and the modules it cannot.
struct DCContents {
  std::vector<std::string> state_codes, state_names;
  std::vector<std::string> module_codes, module_descs;
};

// Opens the DC file and reads both lists; 0, or the failing status with
// the file closed again.
ProcStatus open_and_read(int16_t& file_no, std::string& name, DCContents& c) {
  ProcStatus rc = data::OpenCloseDCFile(file_no, name, data::kDCWriter);
  if (rc != 0) return rc;
  rc = data::GetDCStateList(file_no, 0, c.state_codes, c.state_names);
  if (rc == -1) rc = 0;
  if (rc == 0) rc = data::GetDCModuleList(file_no, c.module_codes, c.module_descs);
  if (rc == -1) rc = 0;
  if (rc != 0) (void)data::OpenCloseDCFile(file_no, name, data::kDCClose);
  return rc;
}

void fill_values(const DCContents& c, std::vector<std::string>& values) {
  for (size_t i = 1; i < c.state_codes.size() && i <= kDCEditorStates; ++i) {
    values[2 * i - 2] = c.state_codes[i];
    values[2 * i - 1] = c.state_names[i];
  }
  for (size_t i = 1; i < c.module_codes.size() && i <= kDCEditorModules; ++i) {
    values[kModuleFieldBase + 2 * i - 2] = c.module_codes[i];
    values[kModuleFieldBase + 2 * i - 1] = c.module_descs[i];
  }
}

void announce_hidden_modules(size_t modules) {
  const std::string n = sys::TrimBoth(sys::NumText(static_cast<long>(modules)));
  ui::MsgBoxStyle style;
  style.Colour = 4;
  int16_t top = 0, bottom = 0, left = 0, right = 0;
  (void)ui::MsgBox("The DC file lists " + n +
                       " modules; this screen shows the|first 80. Modules 81 to " + n +
                       " are kept as they are.",
                   style, top, bottom, left, right, "", "", "");
}

// Writes the form's rows back (the modules it could not show behind
// them); the first failing status, 0 when both lists were written.
ProcStatus write_back(int16_t& file_no, const std::vector<std::string>& values,
                      const DCContents& c) {
  std::vector<std::string> codes(1), names(1);
  for (size_t i = 1; i <= kDCEditorStates; ++i) {
    codes.push_back(values[2 * i - 2]);
    names.push_back(values[2 * i - 1]);
  }
  const ProcStatus states = data::PutDCStateList(file_no, codes, names);
  codes.assign(1, ""), names.assign(1, "");
  for (size_t i = 1; i <= kDCEditorModules; ++i) {
    codes.push_back(values[kModuleFieldBase + 2 * i - 2]);
    names.push_back(values[kModuleFieldBase + 2 * i - 1]);
  }
  for (size_t i = kDCEditorModules + 1; i < c.module_codes.size(); ++i) {
    codes.push_back(c.module_codes[i]);
    names.push_back(c.module_descs[i]);
  }
  const ProcStatus modules = data::PutDCModuleList(file_no, codes, names);
  return states != 0 ? states : modules;
}

}  // namespace

DCEditorForm BuildDCEditorForm() {
  DCEditorForm f;
  f.page_lines.assign(kPageLines, "");
  f.page_lines[1] = "    Installed States:";
  for (int16_t i = 1; i <= kDCEditorStates; ++i) {
    f.page_lines[static_cast<size_t>(2 + i)] = " " + sys::NumText(static_cast<int>(i));
    f.positions.push_back(at(static_cast<int16_t>(3 + i), 5, 2));
    f.positions.push_back(at(static_cast<int16_t>(3 + i), 8, 20));
    f.types.insert(f.types.end(), {"U", "S"});
  }
  f.page_lines[kModulesLine - 1] = "    Installed Modules:";
  for (int16_t i = 1; i <= kDCEditorModules; ++i) {
    f.page_lines[static_cast<size_t>(kModulesLine + i - 1)] =
        " " + sys::NumText(static_cast<int>(i));
    f.positions.push_back(at(static_cast<int16_t>(kModulesLine + i), 5, 4));
    f.positions.push_back(at(static_cast<int16_t>(kModulesLine + i), 10, 35));
    f.types.insert(f.types.end(), {"U", "S"});
  }
  f.edit_lists.assign(kDCEditorFields, "");
  f.values.assign(kDCEditorFields, "");
  return f;
}

void EditDCFile() noexcept {
  try {
    DCEditorForm f = BuildDCEditorForm();
    int16_t file_no = 0;
    std::string name;
    DCContents contents;
    const ProcStatus rc = open_and_read(file_no, name, contents);
    if (rc != 0) {
      ui::ErrorBox("Error reading " + name + sys::NumText(static_cast<int>(rc)) +
                   "|The DC file is left as it was.");
      return;
    }
    fill_values(contents, f.values);
    if (contents.module_codes.size() - 1 > kDCEditorModules) {
      announce_hidden_modules(contents.module_codes.size() - 1);
    }
    ui::FormControl control;
    control.Top = 5, control.Height = 15, control.Left = 12, control.Width = 58;
    control.Colour = 4, control.ShowType = -1;
    int16_t window = 0;
    ui::WindowOp(window, 4, 4, 20, 11, 70, "Edit DC:" + name);
    int16_t field = 1;
    const int16_t key = ui::FullScreen("DCFL1", control, f.page_lines, field, f.positions, f.types,
                                       f.edit_lists, f.values, "Help,,,,Accept,,,");
    ui::WindowOp(window, 0, 0, 0, 0, 0, "");
    if (key == kF5) {
      const ProcStatus written = write_back(file_no, f.values, contents);
      if (written != 0) {
        ui::ErrorBox("Error writing " + name + sys::NumText(static_cast<int>(written)));
      }
    }
    (void)data::OpenCloseDCFile(file_no, name, data::kDCClose);
  } catch (...) {
    ui::ErrorBox("Error updating the DC file");
  }
}

void EditDCFieldEnd(const std::string& screen, std::vector<ui::FieldPos>& /*positions*/,
                    std::vector<std::string>& /*values*/, std::vector<std::string>& /*types*/,
                    int16_t& key, int16_t& /*field*/, int16_t& /*exit*/) noexcept {
  if (key != kF1) return;
  try {
    std::string topic = screen;
    int16_t help_field = 0;
    std::string help_file;
    ui::ShowHelp(topic, help_field, help_file);
  } catch (...) {
  }
}

}  // namespace programs::setup
