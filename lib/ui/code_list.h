// code_list.h: code lists: up to nine ordered lists of items (a code, a
// mark, a description) per program, kept in one in-memory window of items
// and spilled to a work file per list when they outgrow it. SetCodeList is
// the one entry for building, reading, changing and freeing them; the
// selection list (select_list.h) reads the window and the descriptors
// directly. The operations sit behind a small engine table so that a
// program can install its own engine (the sign-on program keeps its lists
// in record-manager files) over the same block, items and window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/system/status.h"

namespace lib::ui {

using lib::system::ProcStatus;

inline constexpr int kCodeLists = 9;
inline constexpr int kCodeListItemBytes = 102;
inline constexpr int kCodeBytes = 12;
inline constexpr int kDescBytes = 75;
inline constexpr char kMarkOn = '\xAF';     // "»" marked
inline constexpr char kMarkFixed = '\xFE';  // "■" cannot be marked

// Operations of SetCodeList.
inline constexpr int16_t kCLCreateMemory = 1;
inline constexpr int16_t kCLCreateFile = 2;
inline constexpr int16_t kCLCreateSorted = 3;  // record-manager engine only
inline constexpr int16_t kCLReopen = 4;
inline constexpr int16_t kCLAppend = 5;
inline constexpr int16_t kCLUpdate = 6;
inline constexpr int16_t kCLLoad = 7;
inline constexpr int16_t kCLEndBuild = 8;
inline constexpr int16_t kCLClose = 9;
inline constexpr int16_t kCLFree = 10;
inline constexpr int16_t kCLGet = 11;
inline constexpr int16_t kCLSetCapacity = 13;
inline constexpr int16_t kCLCount = 14;
inline constexpr int16_t kCLMarkedCount = 15;
inline constexpr int16_t kCLFind = 16;  // record-manager engine only
inline constexpr int16_t kCLOwnKey = 17;
inline constexpr int16_t kCLDelete = 18;  // record-manager engine only

// Statuses of SetCodeList besides 0 and the file and run-time errors.
inline constexpr ProcStatus kCLNoItem = -2;      // get past the last item
inline constexpr ProcStatus kCLBadCall = -4;     // list not 1-9, unknown operation
inline constexpr ProcStatus kCLWindowTaken = 9;  // a memory list whose window another list took
inline constexpr ProcStatus kCLOverflow = 6;     // the 32768th item

// One item, in memory and as a record of the work file:
//   OFFSET  SIZE  FIELD    MEANING
//   0       12    Code     the code, blank-padded
//   12      2     Element  16-bit little-endian; this engine leaves 0
//   14      12    SortKey  what the selection list compares: a copy of
//                          Code, or characters 13-24 of the code passed
//                          in when the list has its own sort key
//   26      1     Mark     " " not marked, "»" (175) marked, "■" (254)
//                          cannot be marked
//   27      75    Desc     the description, blank-padded
struct CodeListItem {
  std::string Code = std::string(kCodeBytes, ' ');
  int16_t Element = 0;
  std::string SortKey = std::string(kCodeBytes, ' ');
  std::string Mark = " ";
  std::string Desc = std::string(kDescBytes, ' ');
};
static_assert(kCodeBytes + 2 + kCodeBytes + 1 + kDescBytes == kCodeListItemBytes);

// The 102 bytes of an item, and back (a shorter record reads as if padded
// with NULs, as a read past the end of the work file leaves it).
std::string encode_code_list_item(const CodeListItem& item);
CodeListItem decode_code_list_item(std::string_view record);
// The item that append and update store: code and sort key from code
// (characters 13-24 the sort key when own_key), texts cut or padded.
CodeListItem make_code_list_item(std::string_view code, std::string_view mark,
                                 std::string_view desc, bool own_key);

// The descriptor of one list.
struct CodeListTable {
  std::string Path;       // full name of the work file
  int16_t FileNo = 0;     // DOS file number of the open work file, 0 none
  int16_t State = 0;      // 0 free, 1 memory list, 2 work file open, 3 closed and kept
  int16_t InOrder = 0;    // 1 order of arrival; 0 a sorted list (record-manager engine)
  int16_t Count = 0;      // items in the list
  int16_t Marked = 0;     // items marked "»"
  int16_t Capacity = 0;   // items the window holds
  int16_t OwnKey = 0;     // -1: codes of 24 characters, 13-24 the sort key
  int16_t DescWidth = 0;  // 75 while the list exists, 0 when free
  // The status of a spill of the window that failed (a full disk): the
  // items it held may never have reached the work file, and a load that
  // meets one answers this status. 0 while every spill was written.
  ProcStatus SpillStatus = 0;
};

// The window: items Lower to Upper (element numbers); 0 to 0 is empty.
// Invariant: Items.size() is Upper - Lower + 1 when not empty.
struct CodeListWindow {
  int32_t Lower = 0;
  int32_t Upper = 0;
  std::vector<CodeListItem> Items;

  bool empty() const { return Upper == 0; }
  bool holds(int32_t n) const { return !empty() && n >= Lower && n <= Upper; }
  // Precondition: holds(n).
  CodeListItem& at(int32_t n) { return Items[static_cast<size_t>(n - Lower)]; }
  const CodeListItem& at(int32_t n) const { return Items[static_cast<size_t>(n - Lower)]; }
  void clear() {
    Lower = Upper = 0;
    Items.clear();
  }
  // Items first to first + capacity - 1, all bytes zero.
  void recreate(int32_t first, int16_t capacity);
};

// The code-list state of the program, shared with the selection list.
struct CodeListBlockRecord {
  int16_t LastTable = 0;  // the list whose items the window holds, readable; 0 none
  CodeListWindow ItemWindow;
  std::array<CodeListTable, kCodeLists + 1> Tables{};  // 1 to 9
  int16_t WindowTable = 0;  // the engine's own: the list the window's items belong to
};
extern CodeListBlockRecord CodeListBlock;

// SetCodeList (op, code, mark, desc, n, table): the operation op on list
// table (the constants above; code, mark, desc in for append and update,
// out for get; n a capacity, an element number or a count out; table out
// for the creations, 0 after free). Returns 0; -2 no such item (get); -4
// list not 1 to 9 or unknown operation; 14 short memory; 9 a memory list
// whose window another list took; 6 the list is full (32767 items); or the
// status of a failed file access. Every status but 0 and -2 is reported
// on the program-exception screen first.
[[nodiscard]] ProcStatus SetCodeList(int16_t op, std::string& code, std::string& mark,
                                     std::string& desc, int16_t& n, int16_t& table) noexcept;
// Fills the window of a list with a work file with Capacity items from
// element first on; for a memory list only makes the window its own.
[[nodiscard]] ProcStatus LoadCodeList(int16_t first, int16_t table) noexcept;
// Writes window items first to last to the list's work file at their
// places (the DOS work-file engine's own).
[[nodiscard]] ProcStatus DumpCodeList(int16_t first, int16_t last, int16_t table) noexcept;

// The storage behind the code lists. One dispatcher (RunCodeList, which
// SetCodeList runs with the installed engine) makes every operation and
// its state changes; these make what the engine's kind of work file needs.
// The DOS work-file engine is the library's; the sign-on program installs
// its record-manager engine. A table without trace_name puts the DOS
// engine back.
struct CodeListEngine {
  const char* trace_name = nullptr;  // the module of traces and the report
  // The list's work-file name.
  std::string (*work_file_name)(int16_t table) = nullptr;
  // Ops 1 to 4, after the common fields are set (FileNo 0, Capacity, Path,
  // OwnKey, DescWidth, SpillStatus): State 1 or 2, InOrder, and for op 4
  // Count. 0, or the failure (the dispatcher then frees the list).
  ProcStatus (*open)(int16_t op, CodeListTable& list, int16_t table) = nullptr;
  // Closes the open work file (remove: deletes it too); FileNo becomes 0.
  ProcStatus (*close)(CodeListTable& list, bool remove) = nullptr;
  // The window does not hold item Count + 1, which is being appended: its
  // items go to the work file as needed (a memory list gets one first).
  ProcStatus (*spill)(CodeListTable& list, int16_t table) = nullptr;
  // Item n of a list with a work file changed from before to item.
  ProcStatus (*write)(CodeListTable& list, int16_t n, const CodeListItem& before,
                      const CodeListItem& item) = nullptr;
  // End of building of a list with a work file and a non-empty window.
  ProcStatus (*end_build)(CodeListTable& list, int16_t table) = nullptr;
  // Free: the work file closed or deleted; the dispatcher clears the list.
  ProcStatus (*free)(CodeListTable& list, int16_t table) = nullptr;
  ProcStatus (*load)(int16_t first, int16_t table) noexcept = nullptr;
  // Ops 3, 16 and 18 (-4 without them).
  bool sorted_lists = false;
  ProcStatus (*find)(int16_t table, std::string& code, std::string& mark, std::string& desc,
                     int16_t& n) = nullptr;
  ProcStatus (*remove)(int16_t table, const std::string& code) = nullptr;
  // The last key, added to the error report as " key=" + it; null: none.
  std::string (*report_key)() = nullptr;
  // Append gives each item its number in the order of arrival (Element).
  bool numbers_items = false;
};
void SetCodeListEngine(const CodeListEngine& engine) noexcept;
// The dispatcher with engine's storage: SetCodeList's operations and
// results, the error report under engine.trace_name.
[[nodiscard]] ProcStatus RunCodeList(const CodeListEngine& engine, int16_t op, std::string& code,
                                     std::string& mark, std::string& desc, int16_t& n,
                                     int16_t& table) noexcept;

// ---- shared with another engine ----

// The capacity rule: MIN(MAX(requested, ScreenRows - 5), M \ 102), M the
// largest free block for arrays less 12288 bytes, at most 65536. 0 with
// capacity, or 14 (capacity unchanged) when that is below ScreenRows - 5.
// The largest free block is the setting TXARRAYMEM (bytes; unset: no
// shortage).
[[nodiscard]] ProcStatus code_list_capacity(int16_t requested, int16_t& capacity) noexcept;
// The first list 1-9 that is free or a memory list; 10 when every list
// has a work file.
int16_t allocate_code_list() noexcept;
// Get's texts: code padded (with the sort key when own_key), mark and
// description right-trimmed.
void code_list_get_texts(const CodeListItem& item, bool own_key, std::string& code,
                         std::string& mark, std::string& desc);

}  // namespace lib::ui
