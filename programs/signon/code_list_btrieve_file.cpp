// code_list_btrieve_file.cpp: the work-file half of the record-manager
// code-list engine: creating, opening and closing a list's work file
// (CreateCLFile), paging the window in (LoadCodeList), writing items,
// finding and deleting by code, and the stat call (BtrieveStat). None of
// these has an error handler of its own: record-manager statuses come
// back as results. The operations are code_list_btrieve.cpp's.
#include <algorithm>

#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "platform/memory/byte_layout.h"
#include "programs/signon/code_list_btrieve.h"
#include "programs/signon/code_list_btrieve_internal.h"

namespace programs::signon {

namespace sys = lib::system;
namespace data = lib::data;
namespace ui = lib::ui;
using data::kKeyOnly;
using data::Op;
using namespace clb_detail;

namespace {

constexpr int kStatCountAt = 6;
constexpr int kStatKey0TypeAt = 26;
constexpr int16_t kIntegerType = 1;
constexpr ProcStatus kBadRecordNumber = 63;

bool missing(ProcStatus rc) {
  return rc == data::kBtrKeyNotFound || rc == data::kBtrEndOfFile;
}

// One call on the list's open work file with a record buffer of 102 bytes.
ProcStatus call(int16_t op, const ui::CodeListTable& list, std::string& record, std::string& key) {
  record.resize(ui::kCodeListItemBytes, '\0');
  int16_t file_no = list.FileNo;
  int16_t len = ui::kCodeListItemBytes;
  std::string shown = key.substr(0, kSortedKeyBytes);
  shown.resize(kSortedKeyBytes, ' ');
  last_key() = shown;
  return data::BtrieveFar(op, file_no, record.data(), len, key, 0);
}

std::string code12(const std::string& code) {
  std::string c = code.substr(0, ui::kCodeBytes);
  c.resize(ui::kCodeBytes, ' ');
  return c;
}

// The key buffer of a list: by element or code + element.
std::string key_buffer(const ui::CodeListTable& list) {
  return std::string(list.InOrder == 0 ? kSortedKeyBytes : kElementKeyBytes, '\0');
}

// Reads into the window from element first (LoadCodeList steps 1-3);
// filled receives the number of items read.
ProcStatus fill_window(ui::CodeListTable& list, int16_t first, int32_t& filled) {
  ui::CodeListWindow& window = ui::CodeListBlock.ItemWindow;
  window.recreate(first, list.Capacity);
  filled = 0;
  std::string record;
  std::string key = key_buffer(list);
  ProcStatus rc = 0;
  if (list.InOrder == 0) {
    // The first - 1 keys before the item wanted, key only. A list shorter
    // than that has nothing to read.
    rc = call(Op::kGetFirst + kKeyOnly, list, record, key);
    for (int i = 1; i < first && rc == 0; ++i)
      rc = call(Op::kGetNext + kKeyOnly, list, record, key);
    if (rc != 0) return rc;
  } else {
    platform::memory::put_u16_le(key, 0, static_cast<uint16_t>(first));
  }
  rc = call(Op::kGetGreaterOrEqual, list, record, key);
  for (int32_t e = first; rc == 0;) {
    window.at(e) = ui::decode_code_list_item(record);
    ++filled;
    if (!window.holds(++e)) break;
    rc = call(Op::kGetNext, list, record, key);
  }
  return rc;
}

// Items the list counts but the file lacks never reached it (a spill that
// failed): the window ends before them, so that none is handed out blank,
// and a load that starts on one answers the spill's error.
ProcStatus keep_filled(const ui::CodeListTable& list, int16_t first, int32_t filled) {
  ui::CodeListWindow& window = ui::CodeListBlock.ItemWindow;
  const int32_t counted = std::min<int32_t>(list.Count, window.Upper);
  if (first + filled > counted) return 0;
  if (filled == 0) return list.SpillStatus != 0 ? list.SpillStatus : sys::kInputPastEnd;
  window.Upper = first + filled - 1;
  window.Items.resize(static_cast<size_t>(filled));
  return 0;
}

}  // namespace

namespace clb_detail {

std::string item_key(const ui::CodeListTable& list, const ui::CodeListItem& item) {
  const std::string record = ui::encode_code_list_item(item);
  return list.InOrder == 0 ? record.substr(0, kSortedKeyBytes)
                           : record.substr(ui::kCodeBytes, kElementKeyBytes);
}

ProcStatus insert_window(ui::CodeListTable& list, int32_t first, int32_t last) {
  const ui::CodeListWindow& window = ui::CodeListBlock.ItemWindow;
  for (int32_t e = first; e <= last; ++e) {
    if (!window.holds(e)) break;
    std::string record = ui::encode_code_list_item(window.at(e));
    std::string key = item_key(list, window.at(e));
    const ProcStatus rc = call(Op::kInsert, list, record, key);
    if (rc != 0 && rc != data::kBtrDuplicateKey) {
      list.SpillStatus = rc;
      return rc;
    }
  }
  return 0;
}

ProcStatus update_record(ui::CodeListTable& list, const std::string& old_key,
                         const ui::CodeListItem& item) {
  std::string record;
  std::string key = old_key;
  ProcStatus rc = call(Op::kGetEqual, list, record, key);
  if (missing(rc)) return 0;
  if (rc != 0) return rc;
  record = ui::encode_code_list_item(item);
  key = item_key(list, item);
  return call(Op::kUpdate, list, record, key);
}

ProcStatus close_work_file(ui::CodeListTable& list) {
  std::string key;
  int16_t len = 0;
  return data::BtrieveFar(Op::kClose, list.FileNo, nullptr, len, key, 0);
}

ProcStatus reopen_work_file(ui::CodeListTable& list) {
  std::string key = list.Path + '\0';
  int16_t len = 0;
  ProcStatus rc =
      data::BtrieveFar(Op::kOpen, list.FileNo, nullptr, len, key, data::kOpenAccelerated);
  std::string stat;
  if (rc == 0) rc = BtrieveStat(list.FileNo, stat);
  if (rc == 0) {
    list.Count = static_cast<int16_t>(platform::memory::get_u16_le(stat, kStatCountAt));
    list.InOrder = static_cast<uint8_t>(stat[kStatKey0TypeAt]) == kIntegerType ? 1 : 0;
    std::string record;
    key = key_buffer(list);
    rc = call(Op::kGetLast, list, record, key);
  }
  if (rc != 0 && list.FileNo != 0) (void)close_work_file(list);
  return rc;
}

// Reads the item whose code is wanted (12 characters) from the open work
// file, leaving the file on it: 0 with there set when it is on file, 0
// with there false when not, or the record manager's status.
ProcStatus read_item(const ui::CodeListTable& list, const std::string& wanted, std::string& record,
                     std::string& key, ui::CodeListItem& found, bool& there) {
  there = false;
  key = wanted + std::string(2, '\0');
  const ProcStatus rc = call(Op::kGetGreaterOrEqual, list, record, key);
  if (missing(rc)) return 0;
  if (rc != 0) return rc;
  found = ui::decode_code_list_item(record);
  there = found.Code == wanted;
  return 0;
}

// Op 16: the item whose code is code, in the window when the code lies
// within it, else in the file; n its position in code order, 0 absent.
ProcStatus find_item(int16_t t, std::string& code, std::string& mark, std::string& desc,
                     int16_t& n) {
  ui::CodeListTable& list = ui::CodeListBlock.Tables[t];
  if (list.InOrder != 0 || list.Count <= 0) return 0;
  if (!window_is(t)) {
    if (const ProcStatus rc = LoadCodeList(1, t); rc != 0) return rc;
  }
  n = 0;
  const std::string wanted = code12(code);
  const ui::CodeListWindow& window = ui::CodeListBlock.ItemWindow;
  const int32_t last = std::min<int32_t>(window.Upper, list.Count);
  if (!window.empty() && last >= window.Lower && window.at(window.Lower).Code <= wanted &&
      wanted <= window.at(last).Code) {
    for (int32_t e = window.Lower; e <= last; ++e) {
      if (window.at(e).Code != wanted) continue;
      ui::code_list_get_texts(window.at(e), list.OwnKey != 0, code, mark, desc);
      n = static_cast<int16_t>(e);
      break;
    }
    return 0;
  }
  if (list.State != 2) return 0;
  std::string record;
  std::string key;
  ui::CodeListItem found;
  bool there = false;
  ProcStatus rc = read_item(list, wanted, record, key, found, there);
  if (rc != 0 || !there) return rc;
  ui::code_list_get_texts(found, list.OwnKey != 0, code, mark, desc);
  key = key_buffer(list);
  int16_t count = 1;
  rc = call(Op::kGetFirst + kKeyOnly, list, record, key);
  while (rc == 0 && key.substr(0, ui::kCodeBytes) < wanted) {
    rc = call(Op::kGetNext + kKeyOnly, list, record, key);
    ++count;
  }
  if (rc != 0 && !missing(rc)) return rc;
  n = count;
  return 0;
}

// Op 18: deletes the item whose code is code from the open work file.
ProcStatus delete_item(int16_t t, const std::string& code) {
  ui::CodeListTable& list = ui::CodeListBlock.Tables[t];
  if (list.State != 2) return ui::kCLBadCall;
  const std::string wanted = code12(code);
  std::string record;
  std::string key;
  ui::CodeListItem found;
  bool there = false;
  ProcStatus rc = read_item(list, wanted, record, key, found, there);
  if (rc != 0 || !there) return rc;
  rc = call(Op::kDelete, list, record, key);
  if (rc != 0) return rc;
  list.Count = static_cast<int16_t>(list.Count - 1);
  if (found.Mark[0] == ui::kMarkOn) list.Marked = static_cast<int16_t>(list.Marked - 1);
  if (window_is(t)) {
    const int32_t lower = std::max<int32_t>(1, ui::CodeListBlock.ItemWindow.Lower);
    return LoadCodeList(static_cast<int16_t>(lower), t);
  }
  return 0;
}

}  // namespace clb_detail

ProcStatus CreateCLFile(int16_t op, int16_t table) noexcept {
  sys::TraceBlock.ModuleName = "TXUISCLB/CreateCLFile%";
  if (sys::TraceBlock.TraceLevel >= sys::kTraceLevelErrors) sys::ModuleTrace();
  try {
    if (!valid_table(table)) return ui::kCLBadCall;
    ui::CodeListTable& list = ui::CodeListBlock.Tables[table];
    const bool sorted = op == ui::kCLCreateSorted;
    list.InOrder = sorted ? 0 : 1;
    const data::BtrieveSpec key =
        sorted ? data::BtrieveKeySpec(1, kSortedKeyBytes, 0, 1, 0, 0)
               : data::BtrieveKeySpec(ui::kCodeBytes + 1, kElementKeyBytes, 0, 0, kIntegerType, 0);
    const data::BtrieveSpec spec = data::BtrieveFileSpec(ui::kCodeListItemBytes, 1, 0, 0, 0) + key;
    ProcStatus rc = data::CreateBtrieveFile(list.Path, spec, 0);
    if (rc == 0) {
      std::string name = list.Path + '\0';
      int16_t len = 0;
      rc = data::BtrieveFar(Op::kOpen, list.FileNo, nullptr, len, name, data::kOpenAccelerated);
    }
    if (rc == 0) list.State = 2;
    return rc;
  } catch (...) {
    return sys::kIllegalFunctionCall;
  }
}

ProcStatus LoadCodeList(int16_t first, int16_t table) noexcept {
  sys::TraceBlock.ModuleName = "TXUISCLB/LoadCodeList%";
  if (sys::TraceBlock.TraceLevel >= sys::kTraceLevelErrors) sys::ModuleTrace();
  try {
    if (!valid_table(table)) return ui::kCLBadCall;
    ui::CodeListTable& list = ui::CodeListBlock.Tables[table];
    // Element numbers start at 1: a window from 0 would put item 1 in the
    // place of element 0 and hand out every item one place early.
    int32_t filled = 0;
    ProcStatus rc = list.State != 2 ? ProcStatus{0}
                    : first < 1     ? kBadRecordNumber
                                    : fill_window(list, first, filled);
    if (missing(rc)) rc = 0;
    if (rc == 0 && list.State == 2) rc = keep_filled(list, first, filled);
    ui::CodeListBlock.LastTable = table;
    ui::CodeListBlock.WindowTable = table;
    if (rc != 0) {
      // Nothing of a failed load is kept: the window holds no item, so no
      // later get, find or update takes its empty slots for the list's.
      ui::CodeListBlock.ItemWindow.clear();
      ui::ErrorBox("TXUISELC(LoadCodeList): Error " + sys::NumText(static_cast<int>(rc)) +
                   " loading codeList. Table=" + sys::NumText(static_cast<int>(table)) +
                   " Element=" + sys::NumText(static_cast<int>(first)));
    }
    return rc;
  } catch (...) {
    return sys::kIllegalFunctionCall;
  }
}

ProcStatus BtrieveStat(int16_t file_no, std::string& buffer) noexcept {
  try {
    buffer.assign(kStatBytes, '\0');
    std::string key = std::string(64, ' ') + '\0';
    int16_t len = kStatBytes;
    return data::BtrieveFar(Op::kStat, file_no, buffer.data(), len, key, 0);
  } catch (...) {
    return sys::kIllegalFunctionCall;
  }
}

}  // namespace programs::signon
