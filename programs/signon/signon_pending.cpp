// signon_pending.cpp: the steps of the sign-on that are not built in full
// yet, each the least that lets a sign-on run through:
//   SignOnSelections  the selections window: here only the operator code
//                     is asked (drive and group keep fields 55 and 8), and
//                     a missing configuration file is created unasked;
//   CreateCFGFile     complete: the empty configuration file;
//   UpdateCFGRecs     the configuration records from the default
//                     configuration files: nothing is filled yet.
#include <string>

#include "lib/data/btrieve_create.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/dos/dos.h"
#include "programs/signon/signon.h"

namespace programs::signon {

namespace {

namespace sys = lib::system;
namespace ui = lib::ui;

constexpr int16_t kEsc = 27;
constexpr int16_t kF5 = 63;

bool operator_code_ok(const std::string& code) {
  if (code.size() != 3) return false;
  for (char c : code)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

void draw_selections(const std::string& code, bool entity) {
  ui::set_colour_class(4);
  ui::put_text(5, 26, entity ? "Operator Code     Drive:" : "Operator Code        Drive:");
  ui::put_text(6, 31,
               std::string(3, ' ') + std::string(9, ' ') + (entity ? "Entity:" : "Tax Group:"));
  const int16_t col = entity ? 51 : 53;
  ui::PrintField(5, col, 1, 2, 0, "", sys::GetSysField(55));
  ui::PrintField(6, col, entity ? 6 : 3, 2, 0, "", sys::GetSysField(8));
  ui::PrintField(6, 31, 3, 2, 0, "", code);
}

}  // namespace

int16_t SignOnSelections(std::string& operator_code, bool lists_hidden) noexcept {
  (void)lists_hidden;  // no lists yet
  try {
    const bool entity = Run.ProductEW || Run.ProductFA;
    int16_t window = 0;
    ui::WindowOp(
        window, 4, 3, 22, 23, 58,
        std::string("Sign On and ") + (entity ? "Entity Selections" : "Tax Group Selections"));
    ui::HotKeySet saved;
    ui::SaveHotKeys(saved, 1);
    ui::SetHotKey("\x1B", kEsc, "Esc=Cancel");
    ui::SetHotKey(std::string("\0", 1) + static_cast<char>(kF5), kF5, "Accept");
    ui::ShowKeyLine();
    std::string code = sys::GetSysField(21);
    int16_t key = 0;
    for (;;) {
      draw_selections(code, entity);
      code = sys::UpperAscii(sys::TrimRight(ui::FieldInput(6, 31, 3, 2, 0, "U", key)));
      if (key == kEsc) break;
      if (key != 0 && key != kF5) continue;
      if (operator_code_ok(code)) {
        key = kF5;
        break;
      }
      ui::ErrorBox("Invalid Operator Code: " + code);
    }
    if (key == kF5) {
      operator_code = code;
      std::string cfg = sys::SystemDir() + sys::GetSysField(18) + "CFG" + code + ".BTV";
      if (!platform::dos::file_exists(cfg)) (void)CreateCFGFile(cfg);
    }
    ui::RestoreHotKeys(saved);
    ui::WindowOp(window, 0, 0, 0, 0, 0, "");
    return key;
  } catch (...) {
    return kEsc;
  }
}

// CFG file: records of 204 bytes, fixed length; one key, bytes 1-3,
// unique, not modifiable. An existing file is left alone (19059).
int16_t CreateCFGFile(std::string& name) noexcept {
  try {
    if (name.empty())
      name = sys::SystemDir() + sys::GetSysField(18) + "CFG" + sys::GetSysField(21) + ".BTV";
    const lib::data::BtrieveSpec spec =
        lib::data::BtrieveFileSpec(204, 1, 0, 0, 0) + lib::data::BtrieveKeySpec(1, 3, 0, 0, 0, 0);
    return lib::data::CreateBtrieveFile(name, spec, 1);
  } catch (...) {
    return 7;
  }
}

int16_t UpdateCFGRecs(const std::string& operator_code, int16_t dc_file,
                      const std::string& file_type) noexcept {
  (void)operator_code;
  (void)dc_file;
  (void)file_type;
  return 0;
}

}  // namespace programs::signon
