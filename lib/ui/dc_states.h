// dc_states.h: the pick list of installed states (module "TXDCSTAT"): the
// DC file's states put into a code list and shown in a selection list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lib::ui {

// GetDCInstStates (title, selectMode, withFederal, selected, table,
// lastKey): selectMode 1 picks one state (selected in: the code to start
// on, out: the chosen code; the code list is freed again); any other value
// marks several (the code list stays in table, with the marks, for the
// caller to read and free). withFederal 1 adds "FD" FEDERAL and starts the
// list on it. lastKey receives the key that ended the list (27 = Esc, and
// 27 when there are no states). A DC file that cannot be read is reported
// on the program-exception screen and leaves lastKey as it was.
void GetDCInstStates(std::string_view title, int16_t selectMode, int16_t withFederal,
                     std::string& selected, int16_t& table, int16_t& lastKey) noexcept;

}  // namespace lib::ui
