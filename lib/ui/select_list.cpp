// select_list.cpp: SelectList (module "TXUISELC"): the list's geometry,
// its hot keys and window, the key loop with the program's two list hooks,
// and what each key does. Drawing the page, the search and the marks are
// select_list_page.cpp's.
#include "lib/ui/select_list.h"

#include <algorithm>

#include "lib/system/text_helpers.h"
#include "lib/ui/code_list.h"
#include "lib/ui/help.h"
#include "lib/ui/input.h"
#include "lib/ui/screen.h"
#include "lib/ui/select_list_internal.h"
#include "lib/ui/windows.h"
#include "platform/keyboard/keyboard.h"

namespace lib::ui {

using namespace platform::keyboard::keys;
using platform::keyboard::extended_key;

namespace sys = lib::system;
using namespace select_detail;

// ------------------------------------------------------------ hooks

namespace {

// Runs one selection from opening to closing: it works out the layout, sets the hot keys, draws
// the frame, then reads and acts on keys until something ends the list. SelectList enters through
// run_list, which keeps its own values in ListRun and shares the page position with the drawing
// code through SelState. PageFirst and PageRow there describe the same cursor as Current and
// CursorRow in the spec, and key_loop copies them across around the hooks. SelState is one global
// that run_list resets, so lists cannot be nested. Inside, 0 means go on and 1 accepted; run_list
// turns the 1 into the caller's 0.
void no_hook(std::string& text, SelectListSpec& spec, int16_t& action) noexcept {
  (void)text;
  (void)spec;
  (void)action;
}

// Both members hold a function from the start, so the two forwarding functions below call through
// them without a null test.
SelectListHooks program_hooks{no_hook, no_hook};

}  // namespace

void SetSelectListHooks(const SelectListHooks& hooks) noexcept {
  // Each member is replaced on its own: one hook and one null install the first and switch the
  // other off, whatever was there before.
  program_hooks.SelPreInput = hooks.SelPreInput != nullptr ? hooks.SelPreInput : no_hook;
  program_hooks.SelPostInput = hooks.SelPostInput != nullptr ? hooks.SelPostInput : no_hook;
}

void SelPreInput(std::string& text, SelectListSpec& spec, int16_t& action) noexcept {
  program_hooks.SelPreInput(text, spec, action);
}

void SelPostInput(std::string& text, SelectListSpec& spec, int16_t& action) noexcept {
  program_hooks.SelPostInput(text, spec, action);
}

namespace {

// What one SelectList works with besides its SelectListSpec and SelState.
struct ListRun {
  // The ones digit of Style. The code compares it with 2 for multiple selection, so any other
  // digit behaves as single.
  int16_t units = 1;
  // True when the tens digit of Style is 1: no window is opened and no headings or separators are
  // drawn.
  bool placed = false;
  std::string entry_type;
  int16_t entry_class = 0;
  int16_t bottom = 0;
  // Counted once in run_list. The moving keys go by this value, while the drawing code counts the
  // list anew.
  int16_t n = 0;
  // Stays 0 for a placed list, which tells run_list that there is no window to close.
  int16_t window = 0;
  HotKeySet saved_keys{};
};

// Steps 2 to 6: rows, base, entry, width and positions.
void lay_out(ListRun& run, SelectListSpec& spec, std::string_view title, std::string_view heading1,
             std::string_view heading2) {
  SelectListState& st = SelState;
  const int16_t screen_rows = ScreenBlock.ScreenRows;
  // Rows given by the caller win. Otherwise a list that fits is shown whole, and MidRow equal to
  // its count keeps each item on its own row. On 25 screen rows, 8 items give 8 rows, while 40
  // items give 10 rows with the middle row at 6.
  if (spec.Rows > 0) {
    st.PageRows = spec.Rows;
    st.MidRow = static_cast<int16_t>(spec.Rows / 2 + 1);
  } else if (screen_rows - 15 > run.n) {
    st.PageRows = run.n;
    st.MidRow = run.n;
  } else {
    st.PageRows = static_cast<int16_t>(screen_rows - 15);
    st.MidRow = static_cast<int16_t>(st.PageRows / 2 + 1);
  }
  // List row 1 is the screen row after ListBase. One heading is enough to cost three rows: the
  // texts go on Top + 2, the separator on Top + 3 and the first item on Top + 4.
  st.ListBase =
      heading1.empty() && heading2.empty() ? spec.Top : static_cast<int16_t>(spec.Top + 3);
  st.TypeAhead = spec.TypeWidth != 0;
  if (!st.TypeAhead) {
    run.bottom = static_cast<int16_t>(st.PageRows + st.ListBase + 1);
    run.entry_class = 0;
    spec.TypeWidth = 1;
  } else {
    // Two rows more than without type-ahead: one for the separator under the list, one for the
    // entry.
    run.bottom = static_cast<int16_t>(st.PageRows + st.ListBase + 3);
    run.entry_class = 3;
  }
  // The 6 is two columns at each side plus the blank and the mark between key and description.
  // TypeWidth 5 and DescWidth 30 give 41, unless the title with its 4 is wider.
  st.ListWidth = static_cast<int16_t>(
      std::max<int>(static_cast<int>(title.size()) + 4, spec.TypeWidth + spec.DescWidth + 6));
  if (run.placed && run.units != 2 && spec.DescWidth == 0) st.ListWidth -= 2;
  st.InputRow = st.InputCol = st.EchoAtRow = st.EchoAtCol = 0;
  // With no row given, entry and echo share the line below the separator, and the echo starts in
  // the column where the descriptions stand. Once the caller gives either row, only what was given
  // is set; a row left at 0 keeps ShowSelPage from drawing that part.
  if (spec.TypeRow == 0 && spec.EchoRow == 0) {
    st.InputRow = static_cast<int16_t>(st.PageRows + st.ListBase + 2);
    st.InputCol = static_cast<int16_t>(spec.Left + 2);
    st.EchoAtRow = st.InputRow;
    st.EchoAtCol = static_cast<int16_t>(spec.Left + spec.TypeWidth + 4);
  } else {
    if (spec.TypeRow != 0) {
      st.InputRow = spec.TypeRow;
      st.InputCol = spec.TypeCol;
    }
    if (spec.EchoRow != 0) {
      st.EchoAtRow = spec.EchoRow;
      st.EchoAtCol = spec.EchoCol;
    }
  }
  if (!st.TypeAhead) {
    st.InputRow = screen_rows;
    st.InputCol = 1;
    run.entry_type += "IO";
  }
}

// Step 8: the list's hot keys and the key-help line.
void set_keys(ListRun& run, SelectListSpec& spec) {
  // Must come before the first SetHotKey, because RestoreHotKeys puts this saved set back when the
  // list closes.
  SaveHotKeys(run.saved_keys, spec.KeepKeys == 0 ? 1 : 0);
  // The trimmed upper-case copy serves only the tests. A blank topic is filled in below in the
  // spec itself, so a caller that uses the spec again finds the default name in it.
  std::string topic = sys::UpperAscii(sys::TrimRight(spec.HelpTopic));
  if (topic != "NOHLP") SetHotKey(extended_key(kF1), kF1, "Help");
  SetHotKey(extended_key(kF5), kF5, "Accept");
  if (run.units == 2) {
    SetHotKey("\r", kEnter, "Enter=Select");
    SetHotKey(extended_key(kF6), kF6, "All");
    SetHotKey(extended_key(kF7), kF7, "Clear");
    if (topic.empty()) spec.HelpTopic = "SEL02";
  } else {
    SetHotKey("\r", kEnter, "");
    if (topic.empty()) spec.HelpTopic = "SEL01";
  }
  for (int16_t k : {kUp, kDown, kPgUp, kPgDn, kHome, kEnd}) SetHotKey(extended_key(k), k, "");
  SetHotKey("\x1b", kEsc, "Esc=Cancel");
  ShowKeyLine();
}

// Steps 9 and 10: the window, headings, separators and the arrow column.
void draw_frame(ListRun& run, const SelectListSpec& spec, std::string_view title,
                std::string_view heading1, std::string_view heading2) {
  SelectListState& st = SelState;
  const int16_t right = static_cast<int16_t>(spec.Left + st.ListWidth - 1);
  const std::string separator =
      "\xC7" + std::string(static_cast<size_t>(std::max(st.ListWidth - 2, 0)), '\xC4') + "\xB6";
  if (!run.placed) {
    WindowOp(run.window, 4, spec.Top, run.bottom, spec.Left, right, title);
    if (!heading1.empty() || !heading2.empty()) {
      PrintField(static_cast<int16_t>(spec.Top + 3), spec.Left, st.ListWidth, 4, 0, "", separator);
      PrintField(static_cast<int16_t>(spec.Top + 2), static_cast<int16_t>(spec.Left + 2),
                 static_cast<int16_t>(spec.TypeWidth + 1), 4, 0, "", heading1);
      PrintField(static_cast<int16_t>(spec.Top + 2),
                 static_cast<int16_t>(spec.Left + spec.TypeWidth + 4),
                 static_cast<int16_t>(spec.DescWidth + 1), 4, 0, "", heading2);
    }
    if (st.TypeAhead) {
      PrintField(static_cast<int16_t>(st.PageRows + st.ListBase + 1), spec.Left, st.ListWidth, 4, 0,
                 "", separator);
    }
  }
  // ArrowCol 0 means just inside the right border: Left 10 and ListWidth 41 give column 49. A
  // computed column past 80 drops the arrows, while one given by the caller is held to 80. A
  // negative value matches neither branch and leaves 0.
  st.ArrowColumn = 0;
  if (spec.ArrowCol == 0) {
    const int16_t col = static_cast<int16_t>(spec.Left + st.ListWidth - 2);
    st.ArrowColumn = col > 80 ? int16_t{0} : col;
  } else if (spec.ArrowCol > 0) {
    st.ArrowColumn = std::min<int16_t>(spec.ArrowCol, 80);
  }
  // A list that fits on the page cannot scroll, so it gets no arrow column even when the caller
  // asked for one.
  if (run.n <= st.PageRows) st.ArrowColumn = 0;
  if (st.ArrowColumn != 0) {
    set_colour_class(1);
    for (int16_t r = 1; r <= st.PageRows; ++r) put_text(st.ListBase + r, st.ArrowColumn, "\xB3");
  }
}

// Step 11: the page and row of the item to start on.
void start_position(SelectListSpec& spec, int16_t n) {
  SelectListState& st = SelState;
  // A Current beyond the end starts on the last item, and an empty list takes the branch for no
  // item. With CursorRow 0 and MidRow 6, item 20 stands on row 6 of a page that begins with item
  // 15, and item 3 on row 3 of the first page.
  spec.Current = std::min(spec.Current, n);
  if (spec.Current > 0) {
    st.PageRow = spec.CursorRow == 0 ? std::min(spec.Current, st.MidRow)
                                     : std::min(spec.CursorRow, st.PageRows);
    st.PageFirst = std::max<int16_t>(1, static_cast<int16_t>(spec.Current - st.PageRow + 1));
  } else {
    st.PageFirst = 1;
    st.PageRow = 1;
  }
}

// Step 13: a code passed to a multiple selection places the cursor on its
// item. It marks nothing: the operator marks what is to be acted on, and
// a list opened on one item must not act on it unasked.
void place_on_code(const std::string& code, const SelectListSpec& spec, int16_t n) {
  if (n <= 0 || sys::TrimRight(code).empty()) return;
  std::string wanted = sys::UpperAscii(code).substr(0, static_cast<size_t>(spec.TypeWidth));
  wanted.resize(static_cast<size_t>(spec.TypeWidth), ' ');
  const int16_t i = FindSelItem(wanted, spec.MatchMode, spec.TypeWidth, spec.Table);
  // FindSelItem falls back to the last item when nothing matches, so the key is compared before
  // the cursor moves; otherwise an unknown code would land there.
  if (i >= 1 && item_key(window_item(i), spec.TypeWidth) == wanted) place_on(i);
}

// The moving keys of step 15.7; false for any other key.
bool move_on_key(int16_t key, int16_t n) {
  SelectListState& st = SelState;
  switch (key) {
    case kUp:
      // The cursor climbs within the page first; only from the top row does the page itself
      // scroll.
      if (st.PageRow > 1) {
        --st.PageRow;
      } else if (st.PageFirst > 1) {
        --st.PageFirst;
      }
      return true;
    case kDown:
      KeepInView(n);
      return true;
    case kPgUp:
      if (st.PageRows < st.PageFirst) {
        st.PageFirst = static_cast<int16_t>(st.PageFirst - st.PageRows);
      } else {
        st.PageFirst = 1;
        st.PageRow = 1;
      }
      return true;
    case kPgDn:
      // True when the same row on the next page still holds an item. With 25 items, 10 rows and
      // the cursor on row 4, the page goes from 1 to 11 to 21; the next press finds no further
      // page and takes the second branch, to row 5, item 25.
      if (n - st.PageRows - st.PageRow + 2 > st.PageFirst) {
        st.PageFirst = static_cast<int16_t>(st.PageFirst + st.PageRows);  // same row, a page on
      } else if (n - st.PageRows < st.PageFirst) {
        st.PageRow = std::max<int16_t>(static_cast<int16_t>(n - st.PageFirst + 1), 1);
      } else {
        st.PageFirst = std::max<int16_t>(n, 1);  // the last item alone at the top
        st.PageRow = 1;
      }
      return true;
    case kHome:
      st.PageFirst = 1;
      st.PageRow = 1;
      return true;
    case kEnd:
      // A short list keeps its first page and only the cursor goes down. Otherwise the last page
      // is filled: 25 items on 10 rows begin at 16.
      if (n < st.PageRows) {
        st.PageRow = std::max<int16_t>(n, 1);
        st.PageFirst = 1;
      } else {
        st.PageRow = st.PageRows;
        st.PageFirst = static_cast<int16_t>(n - st.PageRows + 1);
      }
      return true;
    default:
      return false;
  }
}

// Step 15.7: the key's action. Returns the list's result so far.
ProcStatus act_on_key(int16_t key, std::string& text, std::string& code, ListRun& run,
                      SelectListSpec& spec, bool& redraw) {
  auto accept = [&] {
    const ProcStatus r = AcceptSelItem(text, run.units, key, spec);
    // A free code (-3) is handed to the caller just like an accepted one; on any other result code
    // keeps its value.
    if (r == 1 || r == -3) code = text;
    return r;
  };
  if (move_on_key(key, run.n)) return 0;
  switch (key) {
    case 0:
      return 0;
    case kEnter:
    case kF5:
      // AcceptSelItem draws the page itself when it moves the cursor or changes a mark, so
      // key_loop need not draw it again.
      redraw = false;
      return accept();
    case kF1: {
      redraw = false;
      std::string topic = spec.HelpTopic;
      int16_t field = 0;
      std::string file;
      ShowHelp(topic, field, file);
      return 0;
    }
    case kEsc:
      return -1;
    case kF6:
    case kF7:
      if (run.units == 2) {
        MarkAllItems(spec.Table, key == kF6 ? 1 : 0);
        return 0;
      }
      // In a single list these two keys have no meaning of their own and accept like any other key
      // that is not handled above.
      return accept();
    default:
      return accept();
  }
}

// Step 15: the key loop.
ProcStatus key_loop(std::string& code, ListRun& run, SelectListSpec& spec) {
  SelectListState& st = SelState;
  ProcStatus result = 0;
  int16_t action = 0;
  // ListError is tested as well because ShowSelPage and MarkAllItems return nothing and report a
  // failure only there. An action other than 0 still lets the current key be acted on before the
  // loop ends.
  while (st.ListError == 0 && result == 0 && action == 0) {
    spec.Current = static_cast<int16_t>(st.PageFirst + st.PageRow - 1);
    spec.CursorRow = st.PageRow;
    std::string text = run.n > 0 ? window_item(spec.Current).SortKey : std::string();
    SelPreInput(text, spec, action);
    int16_t key = 0;
    // The pre-hook has supplied the key in LastKey, so nothing is read from the keyboard. Setting
    // -1 back to 0 is what lets the loop continue afterwards.
    if (action != 0) {
      key = spec.LastKey;
      if (action == -1) action = 0;
      if (action == 2) code = text;
    } else {
      text = FieldInput(st.InputRow, st.InputCol, spec.TypeWidth, run.entry_class, 0,
                        run.entry_type, key);
      // The hidden entry of a list without type-ahead only reads keys; the
      // text it hands back is a blank of the key-help line, and would make
      // Enter refuse the item under the cursor. The current item's key
      // stands in for it.
      if (!st.TypeAhead && run.n > 0) text = item_key(window_item(spec.Current), spec.TypeWidth);
    }
    spec.LastKey = key;
    SelPostInput(text, spec, action);
    // The hooks move the cursor by changing Current and CursorRow, so the page is worked out from
    // them again: Current 12 on row 4 gives a page starting at 9. Left alone, they give the old
    // page back. LastKey is read back for the same reason, as the post-hook may replace the key.
    st.PageRow = std::min(spec.CursorRow, st.PageRows);
    st.PageFirst = static_cast<int16_t>(spec.Current - st.PageRow + 1);
    key = spec.LastKey;
    bool redraw = true;
    result = act_on_key(key, text, code, run, spec, redraw);
    if (result == 0 && redraw) ShowSelPage("", spec);
  }
  return result;
}

ProcStatus run_list(std::string& code, SelectListSpec& spec, std::string_view title,
                    std::string_view heading1, std::string_view heading2) {
  SelectListState& st = SelState;
  // Clears the position and, above all, the ListError of the previous list, which would otherwise
  // end this one before its first key.
  st = SelectListState{};
  ListRun run;
  run.units = static_cast<int16_t>(spec.Style % 10);
  run.placed = spec.Style / 10 == 1;
  run.entry_type = spec.InputType + "CU";
  run.n = item_count(spec.Table);
  lay_out(run, spec, title, heading1, heading2);
  // Needs the sizes from lay_out, and stands before set_keys and draw_frame so that a refused list
  // has no hot keys to restore and no window to close.
  if (run.placed &&
      (spec.Left + st.ListWidth > 84 || run.bottom > ScreenBlock.ScreenRows - 1 || spec.Top < 1)) {
    return -4;
  }
  set_keys(run, spec);
  draw_frame(run, spec, title, heading1, heading2);
  start_position(spec, run.n);
  ProcStatus result = 0;
  // The window may still hold another list's items. A failed load skips the page and the loop but
  // not the closing steps below.
  if (spec.Table != CodeListBlock.LastTable) result = load_from(1, spec.Table);
  if (result == 0 && run.units == 2) place_on_code(code, spec, run.n);
  if (result == 0) {
    // With type-ahead, a code that is not empty moves the page to its item; an empty one leaves
    // the start_position item in place.
    ShowSelPage(sys::UpperAscii(code), spec);
    result = key_loop(code, run, spec);
  }
  if (st.TypeAhead) {
    PrintField(st.InputRow, st.InputCol, spec.TypeWidth, 2, 0, run.entry_type, code);
  }
  if (result == 1) result = 0;
  // Written back on every ending that reaches this point, Esc included, so the same spec opens
  // again on the same item and row.
  spec.Current = static_cast<int16_t>(st.PageFirst + st.PageRow - 1);
  spec.CursorRow = st.PageRow;
  if (run.window != 0) WindowOp(run.window, 0, 0, 0, 0, 0, "");
  RestoreHotKeys(run.saved_keys);
  // Comes last so that a failed list operation overrides even an accepted result.
  if (st.ListError != 0) result = st.ListError;
  return result;
}

}  // namespace

ProcStatus SelectList(std::string& code, SelectListSpec& spec, std::string_view title,
                      std::string_view heading1, std::string_view heading2) noexcept {
  // The list works with a width of 1 when there is no type-ahead entry;
  // the caller's SelectListSpec keeps its own, so it opens the same list
  // again.
  const int16_t caller_width = spec.TypeWidth;
  ProcStatus result = 0;
  try {
    result = run_list(code, spec, title, heading1, heading2);
  } catch (...) {
    result = sys::kIllegalFunctionCall;
  }
  // Stands after the catch so that the width is also put back when run_list throws.
  spec.TypeWidth = caller_width;
  return result;
}

}  // namespace lib::ui
