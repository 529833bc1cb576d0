// help.h: context help. ShowHelp shows the help text of a topic and field
// from a help file ("" = the product's help file); a failure with a file
// whose name lacks "FSHL" comes back as a status in field.
#pragma once

#include <cstdint>
#include <string>

namespace lib::ui {

void ShowHelp(std::string& topic, int16_t& field, std::string& help_file) noexcept;

}  // namespace lib::ui
