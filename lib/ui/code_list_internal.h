// code_list_internal.h: what the two halves of the DOS code-list engine
// (code_list.cpp, code_list_file.cpp) share and nobody else uses.
#pragma once

#include <cstdint>
#include <string>

#include "lib/ui/code_list.h"

namespace lib::ui {

// The DOS work-file engine's LoadCodeList.
ProcStatus dos_load_code_list(int16_t first, int16_t table) noexcept;

namespace code_list_detail {

// TempDir + "WKSEL" + list number + workstation id + ".TMP".
std::string work_file_name(int16_t table);
// Opens list.Path binary, read/write, exclusive; list.FileNo receives the
// number (0 on failure). The registry's status.
ProcStatus open_work_file(CodeListTable& list);
// Closes (and with remove deletes) the open work file; FileNo becomes 0.
ProcStatus close_work_file(CodeListTable& list, bool remove);
// The whole records in the open work file (6 beyond 32767).
ProcStatus work_file_items(const CodeListTable& list, int16_t& count);
// Writes one item at its record.
ProcStatus write_item(const CodeListTable& list, int32_t element, const CodeListItem& item);
// Empties the window and gives it to table (LastTable 0).
void give_window(int16_t table);
bool valid_table(int16_t table);

}  // namespace code_list_detail
}  // namespace lib::ui
