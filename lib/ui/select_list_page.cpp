// select_list_page.cpp: the selection list's steps: drawing the page
// (ShowSelPage), the cursor's step down (KeepInView), the type-ahead
// search (FindSelItem), F6/F7 (MarkAllItems) and what Enter or F5 does
// with the current item (AcceptSelItem). The key loop is select_list.cpp's.
#include <algorithm>

#include "lib/system/text_helpers.h"
#include "lib/ui/code_list.h"
#include "lib/ui/help.h"
#include "lib/ui/screen.h"
#include "lib/ui/select_list.h"
#include "lib/ui/select_list_internal.h"
#include "platform/keyboard/keyboard.h"

namespace lib::ui {

using namespace platform::keyboard::keys;

namespace sys = lib::system;
using namespace select_detail;

// Turns the cursor position in SelState into a drawn page, finds items by typed text and changes
// marks. The list may be longer than the window of loaded items, so code that reads an item must
// first see that the window holds it: the search and the marking load further parts as they
// advance, and ShowSelPage loads what its page needs. Positions count from 1 through the whole
// list, and the current item is PageFirst + PageRow - 1. Failures collect in SelState.ListError,
// which ends the key loop. AcceptSelItem ties the steps together by searching, marking, stepping
// down and redrawing for one key.
SelectListState SelState;

namespace select_detail {

int16_t item_count(int16_t table) {
  // The number serves as an index into Tables, so a wrong one counts as an empty list. Callers
  // that stop at a count of 0 are thereby kept from indexing with it.
  if (table < 1 || table > kCodeLists) return 0;
  return CodeListBlock.Tables[table].Count;
}

const CodeListItem& window_item(int16_t i) {
  static const CodeListItem blank;
  const CodeListWindow& w = CodeListBlock.ItemWindow;
  // Does not load anything: an item outside the window reads as blank, so the caller has to load
  // it first.
  return w.holds(i) ? w.at(i) : blank;
}

std::string item_key(const CodeListItem& item, int16_t width) {
  std::string key = item.SortKey.substr(0, static_cast<size_t>(std::max<int16_t>(width, 0)));
  // Padding makes keys comparable with entry text of the same width: "AB" at width 5 becomes "AB"
  // and three blanks. A negative width gives an empty key.
  key.resize(static_cast<size_t>(std::max<int16_t>(width, 0)), ' ');
  return key;
}

std::string update_code(const CodeListItem& item, int16_t table) {
  const bool own = table >= 1 && table <= kCodeLists && CodeListBlock.Tables[table].OwnKey != 0;
  return own ? item.Code + item.SortKey : item.SortKey;
}

ProcStatus load_from(int16_t first, int16_t table) {
  std::string code;
  std::string mark;
  std::string desc;
  int16_t n = first;
  int16_t t = table;
  const ProcStatus rc = SetCodeList(kCLLoad, code, mark, desc, n, t);
  // Only the first failure is kept; later ones usually follow from it and would hide the cause.
  if (rc != 0 && SelState.ListError == 0) SelState.ListError = rc;
  return rc;
}

void place_on(int16_t i) {
  // With MidRow 6, item 20 goes to row 6 of a page starting at 15, while item 3 stays on row 3 of
  // the first page, since no items stand before it to fill the rows above.
  if (i >= SelState.MidRow) {
    SelState.PageRow = SelState.MidRow;
    SelState.PageFirst = static_cast<int16_t>(i - SelState.MidRow + 1);
  } else {
    SelState.PageRow = i;
    SelState.PageFirst = 1;
  }
}

}  // namespace select_detail

namespace {

int16_t current_item() {
  return static_cast<int16_t>(SelState.PageFirst + SelState.PageRow - 1);
}

// Makes the window hold the page; moving up (cursor on the first row) the
// page sits at the window's end, otherwise at its start.
void bring_page_in(const SelectListSpec& spec) {
  const int16_t t = spec.Table;
  if (t < 1 || t > kCodeLists) return;
  const CodeListTable& list = CodeListBlock.Tables[t];
  const CodeListWindow& w = CodeListBlock.ItemWindow;
  if (list.State != 2 || list.Count == 0) return;
  // 32 bits, because the sums below can pass the 16-bit range near the end of a full list.
  const int32_t first = SelState.PageFirst;
  if (CodeListBlock.LastTable == t && w.Upper >= first + SelState.PageRows && w.Lower <= first) {
    return;
  }
  // With the page at 200, 10 rows and a Capacity of 100, loading starts at 110, so the items above
  // the page are already there for the next steps up. On other rows it starts at 200 and favours
  // moving down.
  const int32_t from = SelState.PageRow == 1
                           ? std::max<int32_t>(1, first - list.Capacity + SelState.PageRows)
                           : first;
  (void)load_from(static_cast<int16_t>(std::clamp<int32_t>(from, 1, INT16_MAX)), t);
}

std::string item_line(const CodeListItem& item, const SelectListSpec& spec) {
  std::string desc = item.Desc.substr(0, static_cast<size_t>(std::max<int16_t>(spec.DescWidth, 0)));
  // The key, a blank, the mark and the description take TypeWidth + DescWidth + 2 columns, which
  // is what the list width leaves inside its margins.
  return item_key(item, spec.TypeWidth) + " " + item.Mark + desc;
}

bool is_marked(const CodeListItem& item) {
  return item.Mark[0] == kMarkOn;
}

bool is_fixed(const CodeListItem& item) {
  return item.Mark[0] == kMarkFixed;
}

// The type-ahead rule of each match mode.
bool matches(const CodeListItem& item, std::string_view text, int16_t mode, int16_t width) {
  const std::string key = item_key(item, width);
  // Takes the first key not below the text: in an ordered list, "C" stops at "D" when there is no
  // "C".
  if (mode == 0) return key >= text;
  if (mode == 1) return key == text;
  // A closing star is dropped, so "AB*" finds "ABC", but a star alone is taken literally. Blank
  // text matches the first item tried. The comparison uses the whole sort key, not just its first
  // width characters.
  std::string pattern = sys::TrimRight(text);
  size_t k = pattern.size();
  if (k > 1 && pattern.back() == '*') --k;
  return item.SortKey.size() >= k &&
         text.substr(0, k) == std::string_view(item.SortKey).substr(0, k);
}

// Where the search starts: the window when it already spans the text.
int16_t search_start(std::string_view text, int16_t mode, int16_t width, int16_t table, int16_t n) {
  const CodeListWindow& w = CodeListBlock.ItemWindow;
  const bool own = CodeListBlock.LastTable == table && !w.empty();
  // Only mode 0 can use the window, as it relies on key order. If the window runs from "D" to "M",
  // "F" is searched from its first item and "P" from its last, while "B" falls through to a search
  // from item 1.
  if (mode == 0 && own && item_key(window_item(static_cast<int16_t>(w.Lower)), width) <= text) {
    const int16_t last = static_cast<int16_t>(std::min<int32_t>(w.Upper, n));
    if (item_key(window_item(last), width) >= text) return static_cast<int16_t>(w.Lower);
    ShowStatus("Searching");
    int16_t s = last;
    // With InOrder 0 the list operation is asked for the position; when it fails or finds nothing,
    // the search still goes on from the window's last item.
    if (CodeListBlock.Tables[table].InOrder == 0) {
      std::string code(text);
      std::string mark;
      std::string desc;
      int16_t found = 0;
      int16_t t = table;
      if (const ProcStatus rc = SetCodeList(kCLFind, code, mark, desc, found, t); rc != 0) {
        SelState.ListError = rc;
      } else if (found != 0) {
        s = found;
      }
    }
    (void)load_from(s, table);
    return s;
  }
  ShowStatus("Searching");
  if (!own || w.Lower != 1) (void)load_from(1, table);
  return 1;
}

}  // namespace

int16_t FindSelItem(std::string_view text, int16_t mode, int16_t width, int16_t table) noexcept {
  try {
    const int16_t n = item_count(table);
    if (n <= 0) return 0;
    int16_t s = search_start(text, mode, width, table, n);
    // The last item is never tested: it is the answer when nothing before it matches. A caller
    // that needs a true match must therefore compare the key itself.
    while (s < n) {
      if (matches(window_item(s), text, mode, width)) break;
      ++s;
      // The window is moved on as soon as the search leaves it; a failed load ends the search at
      // the item reached.
      if (s > CodeListBlock.ItemWindow.Upper && load_from(s, table) != 0) break;
    }
    ShowStatus("");
    return std::min(s, n);
  } catch (...) {
    return 0;
  }
}

void KeepInView(int16_t n) noexcept {
  SelectListState& st = SelState;
  // The cursor goes down within the page first and the page scrolls only from the last row; on
  // item n nothing moves.
  if (st.PageRows > st.PageRow && current_item() < n) {
    ++st.PageRow;
  } else if (current_item() < n && n > st.PageFirst) {
    ++st.PageFirst;
  }
}

void MarkAllItems(int16_t table, int16_t flag) noexcept {
  try {
    const int16_t n = item_count(table);
    if (n <= 0) return;
    const CodeListWindow& w = CodeListBlock.ItemWindow;
    // The loop below shifts the window, so its start is noted here and loaded again at the end.
    const int32_t remembered = w.Lower;
    if (CodeListBlock.LastTable != table || w.Lower != 1) {
      if (load_from(1, table) != 0) return;
    }
    // 32 bits: a full list has 32,767 items, and a 16-bit counter would
    // wrap after the last one.
    for (int32_t k = 1; k <= n; ++k) {
      const auto i = static_cast<int16_t>(k);
      if (!w.holds(i) && load_from(i, table) != 0) return;
      // A copy, so that the values stay as read while SetCodeList works on the list.
      const CodeListItem item = window_item(i);
      // Fixed items keep their mark under both flags.
      if (is_fixed(item)) continue;
      std::string mark;
      // Items already in the wanted state fall to the last branch and cost no list operation.
      if (flag == 0 && item.Mark != " ") {
        mark = "";
      } else if (flag != 0 && !is_marked(item)) {
        mark = std::string(1, kMarkOn);
      } else {
        continue;
      }
      std::string code = update_code(item, table);
      std::string desc = item.Desc;
      int16_t element = i;
      int16_t t = table;
      if (const ProcStatus rc = SetCodeList(kCLUpdate, code, mark, desc, element, t); rc != 0) {
        SelState.ListError = rc;
        return;
      }
    }
    if (w.Lower != remembered && remembered >= 1) {
      (void)load_from(static_cast<int16_t>(remembered), table);
    }
  } catch (...) {
    SelState.ListError = sys::kIllegalFunctionCall;
  }
}

void ShowSelPage(std::string_view text, const SelectListSpec& spec) noexcept {
  try {
    SelectListState& st = SelState;
    const int16_t n = item_count(spec.Table);
    if (!text.empty() && st.TypeAhead && n > 0) {
      // Must come before bring_page_in, because it changes the page that has to be loaded.
      place_on(FindSelItem(text, spec.MatchMode, spec.TypeWidth, spec.Table));
    }
    bring_page_in(spec);
    const int16_t width = static_cast<int16_t>(st.ListWidth - 4);
    for (int16_t r = 1; r <= st.PageRows; ++r) {
      const int16_t i = static_cast<int16_t>(st.PageFirst + r - 1);
      const CodeListItem& item = window_item(i);
      // The cursor's colour wins over the marked one, so a marked item under the cursor is told by
      // its mark character alone.
      const int16_t colour = r == st.PageRow ? 3 : (i <= n && is_marked(item) ? 7 : 1);
      // Rows beyond the last item are printed empty to wipe what an earlier page left there.
      PrintField(static_cast<int16_t>(st.ListBase + r), static_cast<int16_t>(spec.Left + 2), width,
                 colour, 0, "", i <= n ? item_line(item, spec) : std::string());
    }
    if (st.ArrowColumn != 0) {
      set_colour_class(1);
      // Only the two end cells change, each showing an arrow while items lie beyond that edge.
      // With 25 items on 10 rows, the lower arrow goes once the page starts at 16.
      put_text(st.ListBase + 1, st.ArrowColumn, st.PageFirst == 1 ? "\xB3" : "\x1E");
      put_text(st.ListBase + st.PageRows, st.ArrowColumn,
               st.PageFirst + st.PageRows - 1 >= n ? "\xB3" : "\x1F");
    }
    if (!st.TypeAhead) return;
    const bool any = n > 0;
    const CodeListItem& cur = window_item(current_item());
    if (st.InputRow > 0) {
      // Fills the entry with the current key, so that Enter without typing hands back that key and
      // AcceptSelItem takes the item under the cursor.
      PrintField(st.InputRow, st.InputCol, spec.TypeWidth, 2, 0, "",
                 any ? item_key(cur, spec.TypeWidth) : std::string());
    }
    if (st.EchoAtRow > 0) {
      PrintField(st.EchoAtRow, st.EchoAtCol, spec.DescWidth, 4, 0, "",
                 any ? cur.Desc : std::string());
      // The mark fits left of the echo only in the list's own layout; a position chosen by the
      // caller gets the description alone.
      if (spec.EchoRow == 0) {
        PrintField(st.EchoAtRow, static_cast<int16_t>(st.EchoAtCol - 1), 1, 4, 0, "",
                   any ? cur.Mark : std::string());
      }
    }
  } catch (...) {
    SelState.ListError = sys::kIllegalFunctionCall;
  }
}

ProcStatus AcceptSelItem(std::string_view text, int16_t units, int16_t key,
                         const SelectListSpec& spec) noexcept {
  try {
    const int16_t n = item_count(spec.Table);
    const bool enter = key == kEnter;
    const bool accept_key = enter || key == kF5;
    auto accept_marks = [&]() -> ProcStatus {
      // Indexes Tables unchecked, which holds because it is called only after the count has proved
      // to be above 0.
      if (CodeListBlock.Tables[spec.Table].Marked > 0 || spec.AcceptEmpty != 0) return 1;
      beep();
      return 0;
    };
    if (n <= 0) {
      // With no items, whatever was typed in a single list is a free code.
      if (units != 2) return -3;
      if (!accept_key || spec.AcceptEmpty != 0) return 1;
      beep();
      return 0;
    }
    // In a multiple list only Enter looks at the current item; other keys accept the marks as a
    // whole. With KeepKeys 2, a kept key ends the list even with nothing marked.
    if (units == 2 && !enter) {
      if (key != kF5 && spec.KeepKeys == 2) return 1;
      return accept_marks();
    }
    // Text that differs from the current key is a search: the page moves to the item found, and
    // the test below then decides whether it is an exact match.
    if (item_key(window_item(current_item()), spec.TypeWidth) != text && SelState.TypeAhead) {
      ShowSelPage(text, spec);
    }
    const CodeListItem item = window_item(current_item());
    if (item_key(item, spec.TypeWidth) != text) {
      // A multiple list only moves there. In a single list, "AB*" also just moves, say to "ABC",
      // while "AB" without the star ends the list as a free code.
      if (units == 2) return 0;
      const std::string trimmed = sys::TrimRight(text);
      return !trimmed.empty() && trimmed.back() == '*' ? 0 : -3;
    }
    if (units != 2) {
      if (!is_fixed(item)) return 1;
      beep();
      return 0;
    }
    ProcStatus rc = 0;
    if (!is_fixed(item)) {
      std::string code = update_code(item, spec.Table);
      // Enter toggles: a marked item is cleared, an unmarked one is marked.
      std::string mark = is_marked(item) ? std::string() : std::string(1, kMarkOn);
      std::string desc = item.Desc;
      int16_t element = current_item();
      int16_t t = spec.Table;
      rc = SetCodeList(kCLUpdate, code, mark, desc, element, t);
    }
    // Follows the update, which needs the old position. Stepping down lets repeated Enter mark one
    // item after another, and a fixed item is simply passed over.
    KeepInView(n);
    ShowSelPage("", spec);
    return rc;
  } catch (...) {
    return sys::kIllegalFunctionCall;
  }
}

}  // namespace lib::ui
