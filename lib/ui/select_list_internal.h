// select_list_internal.h: what the selection list's two files
// (select_list.cpp, select_list_page.cpp) share and nobody else uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/ui/code_list.h"
#include "lib/ui/select_list.h"

namespace lib::ui::select_detail {

// Items of the list (0 for a list number outside 1-9).
int16_t item_count(int16_t table);
// Item i of the window, or a blank item when the window does not hold it.
const CodeListItem& window_item(int16_t i);
// The key of an item: the first width characters of its sort key.
std::string item_key(const CodeListItem& item, int16_t width);
// The code op 6 takes for an item: Code + SortKey with an own sort key.
std::string update_code(const CodeListItem& item, int16_t table);
// Loads the window from element first (op 7); a failure is kept in
// SelState.ListError.
ProcStatus load_from(int16_t first, int16_t table);
// Puts the page so that item i stands on the middle row (or its own row
// near the top).
void place_on(int16_t i);

}  // namespace lib::ui::select_detail
