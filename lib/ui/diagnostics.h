// diagnostics.h: the test trace, which records or pauses on the messages
// that pass the message line and the status area (kind "DM" or "DS").
#pragma once

#include <string_view>

namespace lib::ui {

void TestTrace(std::string_view kind, std::string_view message) noexcept;

}  // namespace lib::ui
