// signon_selections.h: the sign-on selections window, in which the
// operator chooses the operator code, the drive of the group data and the
// tax group (or, for the entity products "EW" and "FA", the entity), from
// two scrolling lists of what exists, and may create a missing operator
// configuration file or group; and the program's two selection-list hooks.
// The window is signon_selections.cpp; its checks and lists are
// signon_lists.cpp. The lists are the record-manager code lists
// (code_list_btrieve.h).
#pragma once

#include <cstdint>
#include <string>

#include "lib/ui/select_list.h"

namespace programs::signon {

// The state of the window while it is open.
struct SelectionsDialog {
  std::string OperatorCode;
  std::string Drive;         // one letter
  std::string Group;         // 3 characters, 6 for an entity
  int16_t CurrentField = 1;  // 1 operator, 2 drive, 3 group
  bool ListsShown = true;    // false when character 7 of field 27 is "X", until F6
  int16_t LastKey = 0;
  bool Entity = false;  // field 18 "EW" or "FA"
  lib::ui::SelectListSpec OperatorSpec;
  lib::ui::SelectListSpec GroupSpec;
};
extern SelectionsDialog Selections;

// The window: operator_code in and out (it starts from field 21, the
// workstation's last operator); lists_hidden: character 7 of field 27 is
// "X". Returns 63 (F5) accepted, field 8 then holding the group and field
// 55 the drive; 27 (Esc) cancelled.
[[nodiscard]] int16_t SignOnSelections(std::string& operator_code, bool lists_hidden) noexcept;
// Moves CurrentField by key (Shift-Tab back; Enter and Tab on, wrapping;
// F6 shows the lists, the field stays).
void NextSignOnField(int16_t& key, const std::string& operator_code) noexcept;
// The operator list; offers to create a missing configuration file. The
// last key.
[[nodiscard]] int16_t EditOperatorField(std::string& operator_code) noexcept;
// The drive field; a bad drive is refused and edited again. The last key.
[[nodiscard]] int16_t EditDriveField() noexcept;
// 0 when the drive's group data directory can be searched, else 1 after
// an error box.
[[nodiscard]] int16_t CheckDriveGroup() noexcept;
// 0 the group exists or was created; 1 creation refused or failed; -1 an
// invalid code (a beep).
[[nodiscard]] int16_t CheckGroupEntity() noexcept;
// Rebuilds both lists from the directories and paints both boxes. Always
// 0; errors are traced and skipped.
int16_t LoadSignOnLists(const std::string& operator_code) noexcept;
// Paints a list box with code on its anchor row when it is far enough
// down the list.
void DrawCodeList(const std::string& code, const lib::ui::SelectListSpec& spec) noexcept;

// The selection-list hooks of the sign-on program: the entry field is
// edited with the field editor, and F1 shows the sign-on help.
void SignOnSelPreInput(std::string& text, lib::ui::SelectListSpec& spec, int16_t& action) noexcept;
void SignOnSelPostInput(std::string& text, lib::ui::SelectListSpec& spec, int16_t& action) noexcept;
// Registers the two hooks with the selection list.
void InstallSelectListHooks() noexcept;

}  // namespace programs::signon
