// code_list_btrieve_internal.h: what the two halves of the record-manager
// code-list engine (code_list_btrieve.cpp: its storage table behind the
// library's dispatcher; code_list_btrieve_file.cpp: the work file) share
// and nobody else uses.
#pragma once

#include <cstdint>
#include <string>

#include "lib/ui/code_list.h"

namespace programs::signon::clb_detail {

inline constexpr const char* kSetTrace = "TXUISCLB/SetCodeList%";
inline constexpr int kSortedKeyBytes = 14;  // Code + Element
inline constexpr int kElementKeyBytes = 2;

// The last key the engine handed the record manager (14 characters), for
// the error report.
std::string& last_key();

// TempDir + "WKSEL" + last digit of table + workstation id + ".BTV".
std::string work_file_name(int16_t table);
bool valid_table(int16_t table);
bool window_is(int16_t table);

// Key 0 of item in list: Element (2 bytes) or Code + Element (14).
std::string item_key(const lib::ui::CodeListTable& list, const lib::ui::CodeListItem& item);
// Inserts window items first to last into the list's work file; a
// duplicate key counts as success. 0 or the first other failure.
ProcStatus insert_window(lib::ui::CodeListTable& list, int32_t first, int32_t last);
// Replaces the record of old_key with item; a record not in the file
// (19004, 19009) is no error.
ProcStatus update_record(lib::ui::CodeListTable& list, const std::string& old_key,
                         const lib::ui::CodeListItem& item);
// Closes the list's open work file; FileNo becomes 0.
ProcStatus close_work_file(lib::ui::CodeListTable& list);
// Op 4 after set-up: opens the work file accelerated, reads Count and
// InOrder from its stat, and reads its last record.
ProcStatus reopen_work_file(lib::ui::CodeListTable& list);
// Ops 16 and 18 (see code_list_btrieve.cpp).
ProcStatus find_item(int16_t t, std::string& code, std::string& mark, std::string& desc,
                     int16_t& n);
ProcStatus delete_item(int16_t t, const std::string& code);

}  // namespace programs::signon::clb_detail
