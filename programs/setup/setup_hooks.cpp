// setup_hooks.cpp: the set-up program's form hooks (FieldBegin, FieldEnd,
// ScreenBegin, ScreenAccept), which hand each call on to the handler of
// the screen in use, the billing step that runs before them while the
// billing codes are edited, the handlers of the generic editor's two
// screens, and the selection-list hooks, which do nothing. The shared
// variables of a run live here too.
#include <string>
#include <vector>

#include "lib/ui/help.h"
#include "lib/ui/input.h"
#include "lib/ui/select_list.h"
#include "platform/keyboard/keyboard.h"
#include "programs/setup/dc_editor.h"
#include "programs/setup/firm_positions.h"
#include "programs/setup/passwords.h"
#include "programs/setup/setup.h"

namespace programs::setup {

using namespace platform::keyboard::keys;
using platform::keyboard::extended_key;

int16_t GNHelpNo = 0;
int16_t BillingMode = 0;
int16_t GNFileNo = 0;
int16_t GNTypePos = 0;

namespace {

namespace ui = lib::ui;

constexpr int16_t kBillingMode = 25;

void show_generic_help() {
  std::string digits = std::to_string(GNHelpNo);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::string topic = "GN" + digits;
  int16_t field = 0;
  std::string file;
  ui::ShowHelp(topic, field, file);
}

// ------------------------------------------------ the hooks by screen name

using Handler = void (*)(const std::string& screen, std::vector<ui::FieldPos>& positions,
                         std::vector<std::string>& values, std::vector<std::string>& types,
                         int16_t& key, int16_t& field, int16_t& exit);

void generic_screen_begin(const std::string& screen, std::vector<ui::FieldPos>&,
                          std::vector<std::string>&, std::vector<std::string>&, int16_t&, int16_t&,
                          int16_t&) {
  GNScreenBegin(screen);
}

// The generic editor's handler gets copies of key and field.
void generic_field_end(const std::string& screen, std::vector<ui::FieldPos>&,
                       std::vector<std::string>&, std::vector<std::string>&, int16_t& key,
                       int16_t& field, int16_t& exit) {
  GNFieldEnd(screen, key, field, exit);
}

// The screens and their handlers (names compared exactly); a screen not
// listed leaves the hook without effect.
struct ScreenHandlers {
  const char* screen;
  Handler screen_begin;
  Handler field_end;
};
constexpr ScreenHandlers kScreens[] = {
    {"Generic Key", generic_screen_begin, generic_field_end},
    {"Generic Update", generic_screen_begin, generic_field_end},
    {"Program Access", nullptr, programs::setup::PasswordFieldEnd},
    {"Security Passwords", nullptr, programs::setup::PasswordFieldEnd},
    {"FirmPositions", nullptr, programs::setup::firm_positions::FirmPositionsFieldEnd},
    {"DCFL1", nullptr, programs::setup::EditDCFieldEnd},
};

const ScreenHandlers* handlers_of(const std::string& screen) {
  for (const ScreenHandlers& h : kScreens)
    if (screen == h.screen) return &h;
  return nullptr;
}

void setup_screen_begin(const std::string& screen, std::vector<ui::FieldPos>& positions,
                        std::vector<std::string>& values, std::vector<std::string>& types,
                        int16_t& key, int16_t& field, int16_t& exit) {
  if (BillingMode == kBillingMode) ui::SetHotKey(extended_key(kF7), kF7, "Print Codes");
  const ScreenHandlers* h = handlers_of(screen);
  if (h != nullptr && h->screen_begin != nullptr)
    h->screen_begin(screen, positions, values, types, key, field, exit);
}

void setup_field_end(const std::string& screen, std::vector<ui::FieldPos>& positions,
                     std::vector<std::string>& values, std::vector<std::string>& types,
                     int16_t& key, int16_t& field, int16_t& exit) {
  if (BillingMode == kBillingMode) {
    BillingFieldStep(field, values, types);
    if (key == kF7) {
      PrintBillingCodes();
      ui::ShowKeyLine();
    }
  }
  const ScreenHandlers* h = handlers_of(screen);
  if (h != nullptr && h->field_end != nullptr)
    h->field_end(screen, positions, values, types, key, field, exit);
}

void sel_nothing(std::string&, ui::SelectListSpec&, int16_t&) noexcept {}

// The type codes the billing format gave fields 3 and 4, taken before the
// billing step first changes them.
struct BillingCodes {
  std::string field3;
  std::string field4;
  bool taken = false;
};
BillingCodes& billing_codes() {
  static BillingCodes codes;
  return codes;
}

}  // namespace

void InstallSetupHooks() noexcept {
  ui::FormHooks hooks;
  hooks.ScreenBegin = setup_screen_begin;
  hooks.FieldEnd = setup_field_end;
  ui::SetFormHooks(hooks);  // FieldBegin and ScreenAccept do nothing
  ui::SelectListHooks lists;
  lists.SelPreInput = sel_nothing;
  lists.SelPostInput = sel_nothing;
  ui::SetSelectListHooks(lists);
}

// Fields 3 and 4 exclude each other: a value in one (blanks count as a
// value) hides the other; an empty one makes the other editable again,
// with the type code the format gave it, so a choice list stays with its
// field (a plain "U" would lose it).
void BillingFieldStep(int16_t field, const std::vector<std::string>& values,
                      std::vector<std::string>& types) noexcept {
  try {
    if ((field != 3 && field != 4) || values.size() < 4 || types.size() < 4) return;
    BillingCodes& codes = billing_codes();
    if (!codes.taken) {
      codes.field3 = types[2];
      codes.field4 = types[3];
      codes.taken = true;
    }
    const size_t other = field == 3 ? 3 : 2;
    std::string editable = field == 3 ? codes.field4 : codes.field3;
    if (editable.empty() || editable.find('X') != std::string::npos)
      editable = std::string("U");  // a move: GCC 12 misreads the copy (-Wrestrict)
    types[other] = values[static_cast<size_t>(field - 1)].empty() ? editable : "X";
  } catch (...) {
  }
}

void GNScreenBegin(const std::string& screen) noexcept {
  if (GNHelpNo != 0) ui::SetHotKey(extended_key(kF1), kF1, "Help");
  if (screen == "Generic Key") {
    ui::SetHotKey(extended_key(kCtrlPgDn), kCtrlPgDn, "^PgDn");
    ui::SetHotKey(extended_key(kCtrlPgUp), kCtrlPgUp, "^PgUp");
  }
  // Typed files page only among their own records.
  ui::SetHotKey(extended_key(kCtrlHome), GNTypePos != 0 ? int16_t{0} : kCtrlHome, "");
  ui::SetHotKey(extended_key(kCtrlEnd), GNTypePos != 0 ? int16_t{0} : kCtrlEnd, "");
  ui::ShowKeyLine();
}

void GNFieldEnd(const std::string& screen, int16_t key, int16_t field, int16_t& exit) noexcept {
  (void)field;
  if (key == kF1 && GNHelpNo != 0 && (screen == "Generic Key" || screen == "Generic Update")) {
    show_generic_help();
    return;
  }
  if (screen == "Generic Key") {
    if (key == kF5 || key == kCtrlPgUp || key == kCtrlPgDn || key == kCtrlHome || key == kCtrlEnd)
      exit = -1;
  } else if (screen == "Generic Update") {
    if (key == kF4) exit = -1;
  }
}

}  // namespace programs::setup
