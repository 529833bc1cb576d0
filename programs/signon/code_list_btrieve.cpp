// code_list_btrieve.cpp: SetCodeList of the record-manager code-list engine
// (trace name "TXUISCLB/SetCodeList%"): set-up of the four kinds of
// creation, append with its spill, update, end building, close, free,
// get, find and delete, the error report, and the engine's installation
// behind the library's SetCodeList. The work file itself is
// code_list_btrieve_file.cpp's; the capacity rule, list allocation and the
// item layout are the library's (lib/ui/code_list.h).
#include "programs/signon/code_list_btrieve.h"

#include <algorithm>
#include <new>

#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/program_exception.h"
#include "platform/dos/dos.h"
#include "programs/signon/code_list_btrieve_internal.h"

namespace programs::signon {

namespace sys = lib::system;
namespace ui = lib::ui;
using namespace clb_detail;

namespace clb_detail {

std::string& last_key() {
  static std::string key(kSortedKeyBytes, ' ');
  return key;
}

std::string work_file_name(int16_t table) {
  return sys::TempDir() + "WKSEL" + std::to_string(table % 10) + sys::WorkstationId() + ".BTV";
}

bool valid_table(int16_t table) {
  return table >= 1 && table <= ui::kCodeLists;
}

bool window_is(int16_t table) {
  return ui::CodeListBlock.WindowTable == table;
}

void give_window(int16_t table) {
  ui::CodeListBlock.ItemWindow.clear();
  ui::CodeListBlock.LastTable = 0;
  ui::CodeListBlock.WindowTable = table;
}

}  // namespace clb_detail

namespace {

// A memory list whose window another list has taken: its items are gone.
bool window_taken(int16_t t) {
  const ui::CodeListTable& list = ui::CodeListBlock.Tables[t];
  return list.State == 1 && list.Count > 0 && !window_is(t);
}

// Ops 1 to 4.
ProcStatus set_up(int16_t op, int16_t t, int16_t capacity) {
  ui::CodeListTable& list = ui::CodeListBlock.Tables[t];
  if (list.State == 2 && list.FileNo != 0) (void)close_work_file(list);
  list.FileNo = 0;
  list.Capacity = capacity;
  list.Path = work_file_name(t);
  list.OwnKey = 0;
  list.DescWidth = ui::kDescBytes;
  list.SpillStatus = 0;
  ProcStatus rc = 0;
  if (op == ui::kCLCreateMemory) {
    list.State = 1;
    list.InOrder = 1;
  } else if (op == ui::kCLReopen) {
    rc = reopen_work_file(list);
    if (rc == 0) list.State = 2;
  } else {
    rc = CreateCLFile(op, t);
  }
  if (op != ui::kCLReopen) {
    list.Count = 0;
    list.Marked = 0;
  }
  give_window(t);
  if (rc != 0) list.State = 0;
  return rc;
}

ProcStatus append(int16_t t, std::string_view code, std::string_view mark, std::string_view desc) {
  ui::CodeListTable& list = ui::CodeListBlock.Tables[t];
  ui::CodeListWindow& window = ui::CodeListBlock.ItemWindow;
  if (window_taken(t)) return sys::TraceError(ui::kCLWindowTaken, __LINE__, kSetTrace);
  if (list.Count == INT16_MAX) return sys::TraceError(ui::kCLOverflow, __LINE__, kSetTrace);
  if (!window_is(t)) give_window(t);
  if (!window.holds(list.Count + 1)) {
    if (!window.empty() && window.Upper == list.Count) {
      // The full window goes to the work file, which a memory list gets
      // now (keyed by element); the window then moves past it.
      if (list.State == 1) {
        if (const ProcStatus rc = CreateCLFile(ui::kCLCreateFile, t); rc != 0) return rc;
      }
      if (const ProcStatus rc = insert_window(list, window.Lower, window.Upper); rc != 0) return rc;
    }
    window.recreate(list.Count + 1, list.Capacity);
    ui::CodeListBlock.LastTable = 0;
  }
  list.Count = static_cast<int16_t>(list.Count + 1);
  ui::CodeListItem item = ui::make_code_list_item(code, mark, desc, list.OwnKey != 0);
  item.Element = list.Count;
  if (item.Mark[0] == ui::kMarkOn) ++list.Marked;
  window.at(list.Count) = std::move(item);
  return 0;
}

// Makes element n present in the window (loading it when needed).
ProcStatus bring_in(int16_t t, int16_t n) {
  if (window_taken(t)) return sys::TraceError(ui::kCLWindowTaken, __LINE__, kSetTrace);
  if (!window_is(t) || !ui::CodeListBlock.ItemWindow.holds(n)) {
    if (const ProcStatus rc = LoadCodeList(n, t); rc != 0) return rc;
  }
  if (!ui::CodeListBlock.ItemWindow.holds(n))
    return sys::TraceError(ui::kCLWindowTaken, __LINE__, kSetTrace);
  return 0;
}

ProcStatus update(int16_t t, int16_t n, std::string_view code, std::string_view mark,
                  std::string_view desc) {
  ui::CodeListTable& list = ui::CodeListBlock.Tables[t];
  if (n < 1 || n > list.Count) return 0;
  if (const ProcStatus rc = bring_in(t, n); rc != 0) return rc;
  ui::CodeListItem& slot = ui::CodeListBlock.ItemWindow.at(n);
  const std::string old_key = item_key(list, slot);
  ui::CodeListItem item = ui::make_code_list_item(code, mark, desc, list.OwnKey != 0);
  item.Element = slot.Element;
  const bool was_marked = slot.Mark[0] == ui::kMarkOn;
  const bool is_marked = item.Mark[0] == ui::kMarkOn;
  if (!was_marked && is_marked) ++list.Marked;
  if (was_marked && !is_marked) --list.Marked;
  slot = std::move(item);
  if (list.State == 2) return update_record(list, old_key, slot);
  return 0;
}

ProcStatus get(int16_t t, int16_t n, std::string& code, std::string& mark, std::string& desc) {
  const ui::CodeListTable& list = ui::CodeListBlock.Tables[t];
  code.clear();
  mark.clear();
  desc.clear();
  if (n > list.Count) return ui::kCLNoItem;
  if (n < 1) return sys::TraceError(ui::kCLWindowTaken, __LINE__, kSetTrace);
  if (const ProcStatus rc = bring_in(t, n); rc != 0) return rc;
  ui::code_list_get_texts(ui::CodeListBlock.ItemWindow.at(n), list.OwnKey != 0, code, mark, desc);
  return 0;
}

ProcStatus end_building(int16_t t, int16_t& n) {
  ui::CodeListTable& list = ui::CodeListBlock.Tables[t];
  const ui::CodeListWindow& window = ui::CodeListBlock.ItemWindow;
  n = list.Count;
  if (window_taken(t)) return sys::TraceError(ui::kCLWindowTaken, __LINE__, kSetTrace);
  if (!window_is(t)) return 0;
  if (list.State == 2 && list.Count > 0 && !window.empty()) {
    const int32_t lower = window.Lower;
    const int32_t last = std::min<int32_t>(list.Count, window.Upper);
    if (const ProcStatus rc = insert_window(list, lower, last); rc != 0) return rc;
    // The window holds the items as they came; the file holds them sorted.
    if (list.InOrder == 0) {
      if (const ProcStatus rc = LoadCodeList(static_cast<int16_t>(lower), t); rc != 0) return rc;
    }
  }
  ui::CodeListBlock.LastTable = t;
  return 0;
}

ProcStatus close_list(int16_t t) {
  ui::CodeListTable& list = ui::CodeListBlock.Tables[t];
  if (list.State != 2) return 0;
  const ProcStatus rc = close_work_file(list);
  list.FileNo = 0;
  list.State = 3;
  if (window_is(t)) give_window(0);
  return rc;
}

ProcStatus free_list(int16_t t) {
  ui::CodeListTable& list = ui::CodeListBlock.Tables[t];
  ProcStatus rc = 0;
  if (list.FileNo != 0 && list.State == 2) rc = close_work_file(list);
  list.FileNo = 0;
  const std::string path = list.Path.empty() ? work_file_name(t) : list.Path;
  if (platform::dos::file_exists(path)) (void)platform::dos::delete_file(path);
  list.State = 0;
  list.Count = 0;
  list.Marked = 0;
  list.OwnKey = 0;
  list.DescWidth = 0;
  list.SpillStatus = 0;
  if (window_is(t)) give_window(0);
  return rc;
}

ProcStatus run_op(int16_t op, std::string& code, std::string& mark, std::string& desc, int16_t& n,
                  int16_t& table) {
  int16_t capacity = 0;
  ProcStatus short_memory = 0;
  const bool creates =
      op == ui::kCLCreateMemory || op == ui::kCLCreateFile || op == ui::kCLCreateSorted;
  if (creates || op == ui::kCLReopen || op == ui::kCLSetCapacity)
    short_memory = ui::code_list_capacity(n, capacity);
  // A creation names its list even when memory is short.
  if (creates) table = ui::allocate_code_list();
  if (short_memory != 0) return short_memory;
  if (op == ui::kCLFree && table == 0) return 0;
  if (!valid_table(table)) return ui::kCLBadCall;
  const int16_t t = table;
  ui::CodeListTable& list = ui::CodeListBlock.Tables[t];
  switch (op) {
    case ui::kCLCreateMemory:
    case ui::kCLCreateFile:
    case ui::kCLCreateSorted:
    case ui::kCLReopen:
      return set_up(op, t, capacity);
    case ui::kCLAppend:
      return append(t, code, mark, desc);
    case ui::kCLUpdate:
      return update(t, n, code, mark, desc);
    case ui::kCLLoad:
      return LoadCodeList(n, t);
    case ui::kCLEndBuild:
      return end_building(t, n);
    case ui::kCLClose:
      return close_list(t);
    case ui::kCLFree: {
      const ProcStatus rc = free_list(t);
      table = 0;
      return rc;
    }
    case ui::kCLGet:
      return get(t, n, code, mark, desc);
    case ui::kCLSetCapacity:
      list.Capacity = capacity;
      return 0;
    case ui::kCLCount:
      n = list.Count;
      return 0;
    case ui::kCLMarkedCount:
      n = list.Marked;
      return 0;
    case ui::kCLFind:
      return find_item(t, code, mark, desc, n);
    case ui::kCLOwnKey:
      list.OwnKey = -1;
      return 0;
    case ui::kCLDelete:
      return delete_item(t, code);
    default:
      return ui::kCLBadCall;
  }
}

}  // namespace

ProcStatus SetCodeList(int16_t op, std::string& code, std::string& mark, std::string& desc,
                       int16_t& n, int16_t& table) noexcept {
  sys::TraceBlock.ModuleName = kSetTrace;
  if (sys::TraceBlock.TraceLevel >= sys::kTraceLevelErrors) sys::ModuleTrace();
  const int16_t t = table;
  ProcStatus rc = 0;
  try {
    rc = run_op(op, code, mark, desc, n, table);
  } catch (const std::bad_alloc&) {
    rc = sys::TraceError(sys::kOutOfStringSpace, __LINE__, kSetTrace);
  } catch (...) {
    rc = sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kSetTrace);
  }
  if (rc != 0 && rc != ui::kCLNoItem) {
    const int16_t shown = op == ui::kCLFree ? t : table;
    ui::ProgramException("Error processing list: Table=" + sys::NumText(static_cast<int>(shown)) +
                             " Op=" + sys::NumText(static_cast<int>(op)) +
                             " ele=" + sys::NumText(static_cast<int>(n)) + " key=" + last_key() +
                             " Path=" + sys::TempDir(),
                         rc, kSetTrace);
  }
  return rc;
}

void InstallCodeListEngine() noexcept {
  ui::SetCodeListEngine({SetCodeList, LoadCodeList});
}

}  // namespace programs::signon
