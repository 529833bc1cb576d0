// code_list_btrieve.cpp: the record-manager code-list engine (trace name
// "TXUISCLB/SetCodeList%") as a storage table behind the library's one
// dispatcher (lib/ui/code_list.cpp, which runs every operation and its
// state changes): the four kinds of creation, the spill of the window,
// the update of a record, end building (a sorted list read back), free,
// find and delete, and the engine's installation. The work file itself is
// code_list_btrieve_file.cpp's.
#include "programs/signon/code_list_btrieve.h"

#include <algorithm>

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

// Holds 14 blanks until the file half's call() stores a padded or cut copy of a key here, so an
// error report made before any record access shows an empty key of the usual width.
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

// Table 0 is no valid list, so a window given to 0 belongs to nobody and this is false for lists 1
// and up.
bool window_is(int16_t table) {
  return ui::CodeListBlock.WindowTable == table;
}

}  // namespace clb_detail

namespace {

// ---- the storage behind the library's dispatcher

// Ops 1 to 4: a memory list, the work file of op 4 opened again, or a new
// one (keyed by element, or for op 3 by code + element).
ProcStatus btrieve_open(int16_t op, ui::CodeListTable& list, int16_t t) {
  if (op == ui::kCLCreateMemory) {
    list.State = 1;
    list.InOrder = 1;
    return 0;
  }
  if (op == ui::kCLReopen) {
    const ProcStatus rc = reopen_work_file(list);
    if (rc == 0) list.State = 2;
    return rc;
  }
  return CreateCLFile(op, t);
}

ProcStatus btrieve_close(ui::CodeListTable& list, bool) {
  return close_work_file(list);
}

// The full window goes to the work file, which a memory list gets now
// (keyed by element); the window then moves past it.
ProcStatus btrieve_spill(ui::CodeListTable& list, int16_t t) {
  const ui::CodeListWindow& window = ui::CodeListBlock.ItemWindow;
  if (!window.empty() && window.Upper == list.Count) {
    if (list.State == 1) {
      if (const ProcStatus rc = CreateCLFile(ui::kCLCreateFile, t); rc != 0) return rc;
    }
    if (const ProcStatus rc = insert_window(list, window.Lower, window.Upper); rc != 0) return rc;
  }
  ui::CodeListBlock.LastTable = 0;
  return 0;
}

ProcStatus btrieve_write(ui::CodeListTable& list, int16_t, const ui::CodeListItem& before,
                         const ui::CodeListItem& item) {
  return update_record(list, item_key(list, before), item);
}

ProcStatus btrieve_end_build(ui::CodeListTable& list, int16_t t) {
  const ui::CodeListWindow& window = ui::CodeListBlock.ItemWindow;
  const int32_t lower = window.Lower;
  const int32_t last = std::min<int32_t>(list.Count, window.Upper);
  if (const ProcStatus rc = insert_window(list, lower, last); rc != 0) return rc;
  // The window holds the items as they came; the file holds them sorted.
  if (list.InOrder == 0) return LoadCodeList(static_cast<int16_t>(lower), t);
  return 0;
}

// The work file goes, whether or not the list still had it open.
ProcStatus btrieve_free(ui::CodeListTable& list, int16_t t) {
  ProcStatus rc = 0;
  if (list.FileNo != 0 && list.State == 2) rc = close_work_file(list);
  list.FileNo = 0;
  const std::string path = list.Path.empty() ? work_file_name(t) : list.Path;
  if (platform::dos::file_exists(path)) (void)platform::dos::delete_file(path);
  return rc;
}

std::string report_key() {
  return last_key();
}

const ui::CodeListEngine kEngine = [] {
  ui::CodeListEngine e;
  e.trace_name = kSetTrace;
  e.work_file_name = work_file_name;
  e.open = btrieve_open;
  e.close = btrieve_close;
  e.spill = btrieve_spill;
  e.write = btrieve_write;
  e.end_build = btrieve_end_build;
  e.free = btrieve_free;
  e.load = LoadCodeList;
  e.sorted_lists = true;
  e.find = find_item;
  e.remove = delete_item;
  e.report_key = report_key;
  e.numbers_items = true;
  return e;
}();

}  // namespace

ProcStatus SetCodeList(int16_t op, std::string& code, std::string& mark, std::string& desc,
                       int16_t& n, int16_t& table) noexcept {
  return ui::RunCodeList(kEngine, op, code, mark, desc, n, table);
}

void InstallCodeListEngine() noexcept {
  ui::SetCodeListEngine(kEngine);
}

}  // namespace programs::signon
