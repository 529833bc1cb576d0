// code_list.cpp: SetCodeList, the one dispatcher of both code-list
// engines: the capacity rule, list allocation, every operation with its
// state changes, and the error report. What a work file needs comes from
// the installed engine's table (CodeListEngine): the DOS work-file
// engine's here (trace name "TXUISCLR/SetCodeList%"; items, the window's
// paging and its work file are code_list_file.cpp's), the record-manager
// engine's in programs/signon.
//
// Divisions: the DOS engine's storage and the engine table; shared rules;
// the operations; SetCodeList.
#include "lib/ui/code_list.h"

#include <algorithm>
#include <new>
#include <utility>

#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/code_list_internal.h"
#include "lib/ui/program_exception.h"
#include "lib/ui/screen.h"
#include "platform/dos/dos.h"

namespace lib::ui {

namespace sys = lib::system;
namespace dos = platform::dos;
using namespace code_list_detail;

// Runs the numbered operations on a table of code lists that share a single item window,
// CodeListBlock.ItemWindow; WindowTable names the list whose items it holds. A call passes from
// SetCodeList through RunCodeList to run_op, which checks the table number and picks the
// operation; storage work goes through the engine's function table. A list is created, appended to
// and ended, then read or updated; it may be closed and reopened, and is freed last. State is 0
// for a free entry, 1 for a list in memory, 2 with its work file open and 3 when closed.
CodeListBlockRecord CodeListBlock;

namespace {

// Taken off the free memory before the array is sized: a TXARRAYMEM of 20000 leaves 7712 bytes for
// items.
constexpr long kReservedBytes = 12288;
constexpr long kMaxArrayBytes = 65536;
// Free memory assumed when TXARRAYMEM is not set. Less the reserve it is still above
// kMaxArrayBytes, so the array limit alone decides.
constexpr long kNoShortage = 1L << 20;

// ------------------------------------------------------------ DOS storage

constexpr const char* kTraceName = "TXUISCLR/SetCodeList%";

// Ops 1, 2 and 4: a memory list, or the work file (a new one emptied
// first, the one kept by op 4 counted).
ProcStatus dos_open(int16_t op, CodeListTable& list, int16_t) {
  list.InOrder = 1;
  if (op != kCLReopen && dos::file_exists(list.Path)) (void)dos::delete_file(list.Path);
  // A memory list opens no file here. It gets one in dos_spill, when an append finds the window
  // full.
  if (op == kCLCreateMemory) {
    list.State = 1;
    return 0;
  }
  ProcStatus rc = open_work_file(list);
  if (rc == 0) list.State = 2;
  // The file tells how many items a reopened list has, so Count comes from it. If counting fails
  // the file is closed again, and set_up then puts State back to 0.
  if (rc == 0 && op == kCLReopen) {
    rc = work_file_items(list, list.Count);
    if (rc != 0) (void)close_work_file(list, false);
  }
  return rc;
}

// The window is full: it goes to the work file, which a memory list gets
// now. (Built in order, the window ends at the last item; a window
// elsewhere in the list is written back unchanged and the new one still
// starts after the last item.)
ProcStatus dos_spill(CodeListTable& list, int16_t t) {
  const CodeListWindow& window = CodeListBlock.ItemWindow;
  if (window.empty() || window.Lower > list.Count) return 0;
  if (list.State == 1) {
    if (const ProcStatus rc = open_work_file(list); rc != 0) return rc;
    list.State = 2;
  }
  // The window may have room beyond the last item; only places up to Count hold items to write.
  const int32_t last = std::min<int32_t>(window.Upper, list.Count);
  return DumpCodeList(static_cast<int16_t>(window.Lower), static_cast<int16_t>(last), t);
}

// The item as it was before the change is not needed here: this engine writes by item number.
ProcStatus dos_write(CodeListTable& list, int16_t n, const CodeListItem&,
                     const CodeListItem& item) {
  if (const ProcStatus rc = write_item(list, n, item); rc != 0) {
    return sys::TraceError(rc, __LINE__, kTraceName);
  }
  return 0;
}

ProcStatus dos_end_build(CodeListTable& list, int16_t t) {
  const CodeListWindow& window = CodeListBlock.ItemWindow;
  const int32_t last = std::min<int32_t>(list.Count, window.Upper);
  return DumpCodeList(static_cast<int16_t>(window.Lower), static_cast<int16_t>(last), t);
}

// Needs FileNo and State as they were during use, so free_list calls it before clearing them.
ProcStatus dos_free(CodeListTable& list, int16_t) {
  if (list.FileNo != 0 && list.State == 2) (void)close_work_file(list, true);
  return 0;
}

// Sets neither sorted_lists nor find and remove. An engine that turns sorted_lists on must supply
// both, because run_op calls them with no other check.
const CodeListEngine kDosEngine = [] {
  CodeListEngine e;
  e.trace_name = kTraceName;
  e.work_file_name = work_file_name;
  e.open = dos_open;
  e.close = close_work_file;
  e.spill = dos_spill;
  e.write = dos_write;
  e.end_build = dos_end_build;
  e.free = dos_free;
  e.load = dos_load_code_list;
  return e;
}();

// Must stay below kDosEngine, which it copies at start-up: objects of one source file are
// initialised in the order they are defined.
CodeListEngine active_engine = kDosEngine;

}  // namespace

// ------------------------------------------------------------ engine table

void SetCodeListEngine(const CodeListEngine& engine) noexcept {
  // A table without a trace name brings the DOS engine back. The table is copied, so the caller
  // need not keep its own.
  active_engine = engine.trace_name != nullptr ? engine : kDosEngine;
}

ProcStatus SetCodeList(int16_t op, std::string& code, std::string& mark, std::string& desc,
                       int16_t& n, int16_t& table) noexcept {
  return RunCodeList(active_engine, op, code, mark, desc, n, table);
}

ProcStatus LoadCodeList(int16_t first, int16_t table) noexcept {
  // Goes straight to the engine, without the module name, entry trace and error report that
  // RunCodeList adds.
  return active_engine.load(first, table);
}

// ------------------------------------------------------------ shared rules

ProcStatus code_list_capacity(int16_t requested, int16_t& capacity) noexcept {
  long free_block = kNoShortage;
  const std::string setting = sys::TrimBoth(dos::getenv_text("TXARRAYMEM"));
  // A negative or non-numeric setting counts as 0 bytes; the limit below then turns negative and
  // the call ends in kOutOfStringSpace.
  if (!setting.empty()) free_block = static_cast<long>(std::max(0.0, sys::NumericValue(setting)));
  const long m = std::min(kMaxArrayBytes, free_block - kReservedBytes);
  // The window must hold at least this many items, 20 on a 25-row screen. A smaller request is
  // raised to it, a larger one is cut to what the memory limit allows, and capacity is written
  // only on success.
  const long least = ScreenBlock.ScreenRows - 5;
  const long items = std::min(std::max<long>(requested, least), m / kCodeListItemBytes);
  if (items < least) return sys::kOutOfStringSpace;
  capacity = static_cast<int16_t>(items);
  return 0;
}

// Memory lists (State 1) count as available, so a creation may take over the entry of an earlier
// one. Lists with a work file, open or closed, keep their entry until freed. With none left the
// result is one past the last entry.
int16_t allocate_code_list() noexcept {
  for (int16_t t = 1; t <= kCodeLists; ++t) {
    const int16_t state = CodeListBlock.Tables[t].State;
    if (state == 0 || state == 1) return t;
  }
  return kCodeLists + 1;
}

namespace {

// ------------------------------------------------------------ operations

bool window_is(int16_t t) {
  return CodeListBlock.WindowTable == t;
}

// Ops 1 to 4: the list set up again, with or without its work file.
ProcStatus set_up(const CodeListEngine& e, int16_t op, int16_t t, int16_t capacity) {
  CodeListTable& list = CodeListBlock.Tables[t];
  // The old file is closed while FileNo still names it; the next line forgets the number before
  // the engine opens anew.
  if (list.State == 2 && list.FileNo != 0) (void)e.close(list, false);
  list.FileNo = 0;
  list.Capacity = capacity;
  list.Path = e.work_file_name(t);
  list.OwnKey = 0;
  list.DescWidth = kDescBytes;
  list.SpillStatus = 0;
  const ProcStatus rc = e.open(op, list, t);
  // A reopened list keeps the Count its engine has just read and the Marked total from before it
  // was closed.
  if (op != kCLReopen) {
    list.Count = 0;
    list.Marked = 0;
  }
  give_window(t);
  if (rc != 0) list.State = 0;
  return rc;
}

// A memory list whose window another list has taken: its items are gone.
bool window_taken(int16_t t) {
  const CodeListTable& list = CodeListBlock.Tables[t];
  return list.State == 1 && list.Count > 0 && !window_is(t);
}

ProcStatus append(const CodeListEngine& e, int16_t t, std::string_view code, std::string_view mark,
                  std::string_view desc) {
  CodeListTable& list = CodeListBlock.Tables[t];
  CodeListWindow& window = CodeListBlock.ItemWindow;
  // Tested before give_window below: once the window belonged to this list again, the loss of its
  // earlier items would no longer show.
  if (window_taken(t)) return sys::TraceError(kCLWindowTaken, __LINE__, e.trace_name);
  if (list.Count == INT16_MAX) return sys::TraceError(kCLOverflow, __LINE__, e.trace_name);
  if (!window_is(t)) give_window(t);
  // With a capacity of 20, item 21 finds the window full: items 1 to 20 go to the work file and a
  // new window starts at 21. Count rises only afterwards, so a failed spill leaves the list as it
  // was.
  if (!window.holds(list.Count + 1)) {
    if (const ProcStatus rc = e.spill(list, t); rc != 0) return rc;
    window.recreate(list.Count + 1, list.Capacity);
  }
  list.Count = static_cast<int16_t>(list.Count + 1);
  CodeListItem item = make_code_list_item(code, mark, desc, list.OwnKey != 0);
  if (e.numbers_items) item.Element = list.Count;
  if (item.Mark[0] == kMarkOn) ++list.Marked;
  window.at(list.Count) = std::move(item);
  return 0;
}

// Makes element n present in the window (loading it when needed).
ProcStatus bring_in(const CodeListEngine& e, int16_t t, int16_t n) {
  if (window_taken(t)) return sys::TraceError(kCLWindowTaken, __LINE__, e.trace_name);
  if (!window_is(t) || !CodeListBlock.ItemWindow.holds(n)) {
    if (const ProcStatus rc = e.load(n, t); rc != 0) return rc;
  }
  if (!CodeListBlock.ItemWindow.holds(n)) {
    return sys::TraceError(kCLWindowTaken, __LINE__, e.trace_name);
  }
  return 0;
}

ProcStatus update(const CodeListEngine& e, int16_t t, int16_t n, std::string_view code,
                  std::string_view mark, std::string_view desc) {
  CodeListTable& list = CodeListBlock.Tables[t];
  // A number outside the list is ignored and reported as success.
  if (n < 1 || n > list.Count) return 0;
  if (const ProcStatus rc = bring_in(e, t, n); rc != 0) return rc;
  CodeListItem& slot = CodeListBlock.ItemWindow.at(n);
  CodeListItem item = make_code_list_item(code, mark, desc, list.OwnKey != 0);
  item.Element = slot.Element;
  const bool was_marked = slot.Mark[0] == kMarkOn;
  const bool is_marked = item.Mark[0] == kMarkOn;
  // Marked changes only when the mark does; rewriting a marked item as marked leaves the total
  // alone.
  if (!was_marked && is_marked) ++list.Marked;
  if (was_marked && !is_marked) --list.Marked;
  // The old item is moved out, not lost, because the engine's write receives both the old and the
  // new one.
  const CodeListItem before = std::exchange(slot, std::move(item));
  if (list.State == 2) return e.write(list, n, before, slot);
  return 0;
}

ProcStatus get(const CodeListEngine& e, int16_t t, int16_t n, std::string& code, std::string& mark,
               std::string& desc) {
  const CodeListTable& list = CodeListBlock.Tables[t];
  code.clear();
  mark.clear();
  desc.clear();
  // Reading past the end is an ordinary answer: RunCodeList raises no program exception for
  // kCLNoItem, so a caller can read upward until it comes. The texts are already empty by then.
  if (n > list.Count) return kCLNoItem;
  if (n < 1) return sys::TraceError(kCLWindowTaken, __LINE__, e.trace_name);
  if (const ProcStatus rc = bring_in(e, t, n); rc != 0) return rc;
  code_list_get_texts(CodeListBlock.ItemWindow.at(n), list.OwnKey != 0, code, mark, desc);
  return 0;
}

ProcStatus end_building(const CodeListEngine& e, int16_t t, int16_t& n) {
  CodeListTable& list = CodeListBlock.Tables[t];
  const CodeListWindow& window = CodeListBlock.ItemWindow;
  // Set before the checks, so the caller learns the count even when the operation fails.
  n = list.Count;
  if (window_taken(t)) return sys::TraceError(kCLWindowTaken, __LINE__, e.trace_name);
  if (!window_is(t)) return 0;
  // Appending has written the full windows already; what remains is the last one. For 45 items at
  // capacity 20 that is 41 to 45.
  if (list.State == 2 && list.Count > 0 && !window.empty()) {
    if (const ProcStatus rc = e.end_build(list, t); rc != 0) return rc;
  }
  CodeListBlock.LastTable = t;
  return 0;
}

ProcStatus close_list(const CodeListEngine& e, int16_t t) {
  CodeListTable& list = CodeListBlock.Tables[t];
  if (list.State != 2) return 0;
  const ProcStatus rc = e.close(list, false);
  list.FileNo = 0;
  // State 3 keeps Count, Marked and the table entry, so the list can be reopened under the same
  // number.
  list.State = 3;
  if (window_is(t)) give_window(0);
  return rc;
}

ProcStatus free_list(const CodeListEngine& e, int16_t t) {
  CodeListTable& list = CodeListBlock.Tables[t];
  // The entry is cleared whatever the engine returns, so a failed free still gives the number back
  // for use.
  const ProcStatus rc = e.free(list, t);
  list.FileNo = 0;
  list.State = 0;
  list.Count = 0;
  list.Marked = 0;
  list.OwnKey = 0;
  list.DescWidth = 0;
  list.SpillStatus = 0;
  if (window_is(t)) give_window(0);
  return rc;
}

ProcStatus run_op(const CodeListEngine& e, int16_t op, std::string& code, std::string& mark,
                  std::string& desc, int16_t& n, int16_t& table) {
  int16_t capacity = 0;
  ProcStatus short_memory = 0;
  const bool creates =
      op == kCLCreateMemory || op == kCLCreateFile || (op == kCLCreateSorted && e.sorted_lists);
  if (creates || op == kCLReopen || op == kCLSetCapacity) {
    short_memory = code_list_capacity(n, capacity);
  }
  // A creation names its list even when memory is short.
  if (creates) table = allocate_code_list();
  if (short_memory != 0) return short_memory;
  // Freeing sets table to 0, so a second free with the same variable does nothing.
  if (op == kCLFree && table == 0) return 0;
  if (!valid_table(table)) return kCLBadCall;
  const int16_t t = table;
  CodeListTable& list = CodeListBlock.Tables[t];
  switch (op) {
    case kCLCreateSorted:
      if (!e.sorted_lists) return kCLBadCall;
      return set_up(e, op, t, capacity);
    case kCLCreateMemory:
    case kCLCreateFile:
    case kCLReopen:
      return set_up(e, op, t, capacity);
    case kCLAppend:
      return append(e, t, code, mark, desc);
    case kCLUpdate:
      return update(e, t, n, code, mark, desc);
    case kCLLoad:
      return e.load(n, t);
    case kCLEndBuild:
      return end_building(e, t, n);
    case kCLClose:
      return close_list(e, t);
    case kCLFree: {
      const ProcStatus rc = free_list(e, t);
      table = 0;
      return rc;
    }
    case kCLGet:
      return get(e, t, n, code, mark, desc);
    case kCLSetCapacity:
      // The present window keeps its size; the new capacity counts when append next recreates it.
      list.Capacity = capacity;
      return 0;
    case kCLCount:
      n = list.Count;
      return 0;
    case kCLMarkedCount:
      n = list.Marked;
      return 0;
    case kCLFind:
      if (!e.sorted_lists) return kCLBadCall;
      return e.find(t, code, mark, desc, n);
    case kCLOwnKey:
      // Must follow creation, which resets it, and come before the first append, since items are
      // built and read according to this flag.
      list.OwnKey = -1;
      return 0;
    case kCLDelete:
      if (!e.sorted_lists) return kCLBadCall;
      return e.remove(t, code);
    default:
      return kCLBadCall;
  }
}

}  // namespace

// ------------------------------------------------------------ SetCodeList

ProcStatus RunCodeList(const CodeListEngine& engine, int16_t op, std::string& code,
                       std::string& mark, std::string& desc, int16_t& n, int16_t& table) noexcept {
  sys::TraceBlock.ModuleName = engine.trace_name;
  if (sys::TraceBlock.TraceLevel >= sys::kTraceLevelErrors) sys::ModuleTrace();
  // Kept because a free sets table to 0, and the report below must still name the list.
  const int16_t t = table;
  ProcStatus rc = 0;
  try {
    // The function is noexcept, so anything thrown must become a status here; otherwise the
    // program would terminate.
    rc = run_op(engine, op, code, mark, desc, n, table);
  } catch (const std::bad_alloc&) {
    rc = sys::TraceError(sys::kOutOfStringSpace, __LINE__, engine.trace_name);
  } catch (...) {
    rc = sys::TraceError(sys::kIllegalFunctionCall, __LINE__, engine.trace_name);
  }
  if (rc != 0 && rc != kCLNoItem) {
    const int16_t shown = op == kCLFree ? t : table;
    const std::string key = engine.report_key != nullptr ? " key=" + engine.report_key() : "";
    ProgramException("Error processing list: Table=" + sys::NumText(static_cast<int>(shown)) +
                         " Op=" + sys::NumText(static_cast<int>(op)) + " ele=" +
                         sys::NumText(static_cast<int>(n)) + key + " Path=" + sys::TempDir(),
                     rc, engine.trace_name);
  }
  return rc;
}

}  // namespace lib::ui
