// select_list.h: the selection list: the operator picks one item, or marks
// several, from a code list (code_list.h) shown a page at a time, moves
// with the arrow and paging keys, and positions the list by typing a code.
// The list reads the code-list window directly and changes marks only
// through SetCodeList. Before and after each key it calls the program's
// two list hooks, SelPreInput and SelPostInput.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/system/status.h"

namespace lib::ui {

using lib::system::ProcStatus;

// The caller's description of one list, partly written back.
struct SelectListSpec {
  int16_t Table = 0;        // the code list, 1 to 9
  int16_t Style = 0;        // units 1 single, 2 multiple; tens 1: drawn into the caller's frame
  int16_t MatchMode = 0;    // type-ahead: 0 first key >= text, 1 key = text, 2 key begins with it
  std::string InputType;    // type letters of the type-ahead entry; the list adds "CU"
  int16_t KeepKeys = 0;     // 0 the caller's hot keys off; 2 also: any of them accepts marks
  int16_t AcceptEmpty = 0;  // not 0: marks may be accepted with nothing marked
  int16_t ArrowCol = 0;     // 0 inside the right border, > 0 that column, < 0 no arrows
  int16_t TypeWidth = 0;    // type-ahead width and code column; 0 no type-ahead entry
  int16_t TypeRow = 0;
  int16_t TypeCol = 0;
  int16_t DescWidth = 0;
  int16_t EchoRow = 0;  // where the current description is repeated (see SelectList)
  int16_t EchoCol = 0;
  int16_t Rows = 0;  // list rows; 0 automatic
  int16_t Top = 0;
  int16_t Left = 0;
  std::string HelpTopic = std::string(5, ' ');  // "NOHLP" no F1; blank: "SEL01"/"SEL02"
  int16_t Current = 0;                          // in: the item to start on; out: the cursor's item
  int16_t CursorRow = 0;       // in: the page row for it (0 automatic); out: its row
  int16_t LastKey = 0;         // the last key; the hooks read and set it
  std::string ListKind = " ";  // the programs' hooks tell their lists apart by it
};

// SelectList (code, SelectListSpec, title, heading1, heading2): 0 accepted (single:
// code receives the item's key, TypeWidth characters; multiple: the marks
// are the result); -1 Esc; -3 a typed code that is no item of a single
// list (code holds it); -4 no room for a list drawn into the caller's
// frame; any other value the status of a failed code-list operation. In
// multiple selection a code passed in places the cursor on its item. The
// caller's TypeWidth is left as it was.
[[nodiscard]] ProcStatus SelectList(std::string& code, SelectListSpec& spec, std::string_view title,
                                    std::string_view heading1, std::string_view heading2) noexcept;

// ---- the list hooks ----
// Called before every key (action 0; text the current item's sort key)
// and after it (text the entry's; LastKey the key). Action out: 0 the list
// goes on; -1 (pre-hook) go on with LastKey as if typed; 2 (pre-hook) text
// becomes the code and the list ends after acting on the key; any other
// value ends the list after acting on the key. A program installs its pair
// once; a program without lists of its own keeps the defaults, which do
// nothing.
using SelHook = void (*)(std::string& text, SelectListSpec& spec, int16_t& action) noexcept;
struct SelectListHooks {
  SelHook SelPreInput = nullptr;
  SelHook SelPostInput = nullptr;
};
// Installs the program's hooks; a null member puts the do-nothing one back.
void SetSelectListHooks(const SelectListHooks& hooks) noexcept;
void SelPreInput(std::string& text, SelectListSpec& spec, int16_t& action) noexcept;
void SelPostInput(std::string& text, SelectListSpec& spec, int16_t& action) noexcept;

// ---- the list's state and its steps (used by SelectList; open for tests) ----

// One set per program, set up by each SelectList.
struct SelectListState {
  int16_t PageFirst = 1;  // item on the page's first row
  int16_t PageRow = 1;    // page row of the current item (1 = first)
  int16_t PageRows = 0;
  int16_t MidRow = 0;    // the page row on which a found item is placed
  int16_t ListBase = 0;  // screen row above the first list row
  int16_t ListWidth = 0;
  bool TypeAhead = false;
  int16_t InputRow = 0;
  int16_t InputCol = 0;
  int16_t EchoAtRow = 0;  // 0 = no echo
  int16_t EchoAtCol = 0;
  int16_t ArrowColumn = 0;   // 0 = no arrows
  ProcStatus ListError = 0;  // the first failed code-list operation
};
extern SelectListState SelState;

// Draws the page; a text (with a type-ahead entry) first moves the page
// to the item FindSelItem finds for it.
void ShowSelPage(std::string_view text, const SelectListSpec& spec) noexcept;
// One step of the cursor down toward item n.
void KeepInView(int16_t n) noexcept;
// The first item from where the search starts whose key (the first width
// characters of its sort key) matches text by mode; the last item when
// none does before it; 0 for an empty list.
int16_t FindSelItem(std::string_view text, int16_t mode, int16_t width, int16_t table) noexcept;
// F6 (flag 1) marks every item but "■" ones; F7 (flag 0) clears every mark.
void MarkAllItems(int16_t table, int16_t flag) noexcept;
// Enter, F5 or another accepting key: 0 go on, 1 accept, -3 a free code,
// or a code-list status.
ProcStatus AcceptSelItem(std::string_view text, int16_t units, int16_t key,
                         const SelectListSpec& spec) noexcept;

}  // namespace lib::ui
