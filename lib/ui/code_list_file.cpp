// code_list_file.cpp: the items and the work files of the DOS code-list
// engine: the 102-byte item record, the window, the WKSEL work file's name,
// opening and closing it through the registry of open DOS files, and
// LoadCodeList and DumpCodeList, which page the window in and out. The
// operations themselves are code_list.cpp's.
//
// Work file: TempDir + "WKSEL" + the list number + the workstation id +
// ".TMP" (list 3 on workstation 07: WKSEL307.TMP), binary, opened
// exclusive to the program. No header: item i is the i-th record, at byte
// (i - 1) x 102.
#include <algorithm>
#include <new>

#include "lib/data/dos_file_registry.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/code_list.h"
#include "lib/ui/code_list_internal.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"

namespace lib::ui {

namespace sys = lib::system;
namespace dos = platform::dos;

namespace {

constexpr const char* kLoadTrace = "TXUISCLR(LoadCodeList)";
constexpr const char* kDumpTrace = "TXUISCLR(DumpCodeList)";
constexpr ProcStatus kBadRecordNumber = 63;
constexpr int16_t kWorkFileMode = 0x1320;  // binary, read/write, deny read/write

constexpr size_t kOffCode = 0;
constexpr size_t kOffElement = 12;
constexpr size_t kOffSortKey = 14;
constexpr size_t kOffMark = 26;
constexpr size_t kOffDesc = 27;
static_assert(kOffDesc + kDescBytes == kCodeListItemBytes);

std::string fit(std::string_view text, size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

int64_t record_offset(int32_t element) {
  return static_cast<int64_t>(element - 1) * kCodeListItemBytes;
}

}  // namespace

std::string encode_code_list_item(const CodeListItem& item) {
  std::string record(kCodeListItemBytes, '\0');
  record.replace(kOffCode, kCodeBytes, fit(item.Code, kCodeBytes));
  platform::memory::put_u16_le(record, kOffElement, static_cast<uint16_t>(item.Element));
  record.replace(kOffSortKey, kCodeBytes, fit(item.SortKey, kCodeBytes));
  record.replace(kOffMark, 1, fit(item.Mark, 1));
  record.replace(kOffDesc, kDescBytes, fit(item.Desc, kDescBytes));
  return record;
}

CodeListItem decode_code_list_item(std::string_view record) {
  std::string bytes(record.substr(0, std::min<size_t>(record.size(), kCodeListItemBytes)));
  bytes.resize(kCodeListItemBytes, '\0');
  CodeListItem item;
  item.Code = bytes.substr(kOffCode, kCodeBytes);
  item.Element = static_cast<int16_t>(platform::memory::get_u16_le(bytes, kOffElement));
  item.SortKey = bytes.substr(kOffSortKey, kCodeBytes);
  item.Mark = bytes.substr(kOffMark, 1);
  item.Desc = bytes.substr(kOffDesc, kDescBytes);
  return item;
}

CodeListItem make_code_list_item(std::string_view code, std::string_view mark,
                                 std::string_view desc, bool own_key) {
  CodeListItem item;
  item.Code = fit(code, kCodeBytes);
  item.SortKey = own_key ? fit(code.size() > kCodeBytes ? code.substr(kCodeBytes) : "", kCodeBytes)
                         : item.Code;
  item.Mark = fit(mark, 1);
  item.Desc = fit(desc, kDescBytes);
  return item;
}

void code_list_get_texts(const CodeListItem& item, bool own_key, std::string& code,
                         std::string& mark, std::string& desc) {
  code = item.Code + (own_key ? item.SortKey : std::string());
  mark = sys::TrimRight(item.Mark);
  desc = sys::TrimRight(item.Desc);
}

void CodeListWindow::recreate(int32_t first, int16_t capacity) {
  const CodeListItem zero = decode_code_list_item("");
  Lower = first;
  Upper = first + std::max<int16_t>(capacity, 1) - 1;
  const int count = Upper - Lower + 1;
  Items.assign(static_cast<size_t>(count), zero);
}

namespace code_list_detail {

std::string work_file_name(int16_t table) {
  return sys::TempDir() + "WKSEL" + std::to_string(table % 10) + sys::WorkstationId() + ".TMP";
}

ProcStatus open_work_file(CodeListTable& list) {
  int16_t mode = kWorkFileMode;
  int16_t rec_len = 0;
  int16_t file_no = 0;
  const ProcStatus rc =
      lib::data::OpenCloseDOSFile(lib::data::kDOSOpen, file_no, list.Path, mode, rec_len, 0);
  list.FileNo = file_no;
  return rc;
}

ProcStatus close_work_file(CodeListTable& list, bool remove) {
  int16_t mode = 0;
  int16_t rec_len = 0;
  const ProcStatus rc =
      lib::data::OpenCloseDOSFile(remove ? lib::data::kDOSCloseDelete : lib::data::kDOSClose,
                                  list.FileNo, list.Path, mode, rec_len, 0);
  list.FileNo = 0;
  return rc;
}

ProcStatus work_file_items(const CodeListTable& list, int16_t& count) {
  int64_t bytes = 0;
  if (const int rc = dos::file_size(list.FileNo, bytes); rc != 0)
    return static_cast<ProcStatus>(rc);
  const int64_t items = bytes / kCodeListItemBytes;
  if (items > INT16_MAX) return kCLOverflow;
  count = static_cast<int16_t>(items);
  return 0;
}

ProcStatus write_item(const CodeListTable& list, int32_t element, const CodeListItem& item) {
  return static_cast<ProcStatus>(
      dos::write_at(list.FileNo, record_offset(element), encode_code_list_item(item)));
}

void give_window(int16_t table) {
  CodeListBlock.ItemWindow.clear();
  CodeListBlock.LastTable = 0;
  CodeListBlock.WindowTable = table;
}

bool valid_table(int16_t table) {
  return table >= 1 && table <= kCodeLists;
}

}  // namespace code_list_detail

using namespace code_list_detail;

ProcStatus dos_load_code_list(int16_t first, int16_t table) noexcept {
  try {
    if (!valid_table(table)) return kCLBadCall;
    CodeListTable& list = CodeListBlock.Tables[table];
    CodeListWindow& window = CodeListBlock.ItemWindow;
    const bool has_file = list.State == 2 || list.State == 3;
    if (!has_file && CodeListBlock.WindowTable != table) {
      // The items of a memory list live only in the window; another list
      // has it now, and what it holds is not this list's.
      if (list.State == 1 && list.Count > 0) {
        return sys::TraceError(kCLWindowTaken, __LINE__, kLoadTrace);
      }
      give_window(table);
    }
    if (has_file) {
      if (first < 1) return sys::TraceError(kBadRecordNumber, __LINE__, kLoadTrace);
      window.recreate(first, list.Capacity);
      CodeListBlock.WindowTable = table;
      CodeListBlock.LastTable = 0;
      const size_t want = window.Items.size() * kCodeListItemBytes;
      std::string bytes;
      if (const int rc = dos::read_at(list.FileNo, record_offset(first), want, bytes); rc != 0) {
        // Nothing was read: the window holds no item, so that no later
        // get or update takes its zeros for the list's items.
        window.clear();
        return sys::TraceError(rc, __LINE__, kLoadTrace);
      }
      // Records past the end of the file stay all zero.
      const size_t whole = bytes.size() / kCodeListItemBytes;
      for (size_t i = 0; i < whole; ++i) {
        window.Items[i] = decode_code_list_item(
            std::string_view(bytes).substr(i * kCodeListItemBytes, kCodeListItemBytes));
      }
      // Items the list counts but the file lacks never reached it (a
      // spill that failed): the window ends before them, so that none is
      // handed out blank, and a load that starts on one answers the error.
      const int32_t counted = std::min<int32_t>(list.Count, window.Upper);
      if (first + static_cast<int32_t>(whole) <= counted) {
        if (whole == 0) {
          window.clear();
          return sys::TraceError(list.SpillStatus != 0 ? list.SpillStatus : sys::kInputPastEnd,
                                 __LINE__, kLoadTrace);
        }
        window.Upper = first + static_cast<int32_t>(whole) - 1;
        window.Items.resize(whole);
      }
    }
    CodeListBlock.WindowTable = table;
    CodeListBlock.LastTable = table;
    return 0;
  } catch (const std::bad_alloc&) {
    return sys::TraceError(sys::kOutOfStringSpace, __LINE__, kLoadTrace);
  } catch (...) {
    return sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kLoadTrace);
  }
}

ProcStatus DumpCodeList(int16_t first, int16_t last, int16_t table) noexcept {
  try {
    if (!valid_table(table)) return kCLBadCall;
    CodeListTable& list = CodeListBlock.Tables[table];
    const CodeListWindow& window = CodeListBlock.ItemWindow;
    if (first > last) return 0;
    if (!window.holds(first) || !window.holds(last)) {
      return sys::TraceError(kCLWindowTaken, __LINE__, kDumpTrace);
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(last - first + 1) * kCodeListItemBytes);
    for (int32_t i = first; i <= last; ++i) bytes += encode_code_list_item(window.at(i));
    if (const int rc = dos::write_at(list.FileNo, record_offset(first), bytes); rc != 0) {
      list.SpillStatus = static_cast<ProcStatus>(rc);
      return sys::TraceError(rc, __LINE__, kDumpTrace);
    }
    CodeListBlock.WindowTable = table;
    return 0;
  } catch (const std::bad_alloc&) {
    return sys::TraceError(sys::kOutOfStringSpace, __LINE__, kDumpTrace);
  } catch (...) {
    return sys::TraceError(sys::kIllegalFunctionCall, __LINE__, kDumpTrace);
  }
}

}  // namespace lib::ui
