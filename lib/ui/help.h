// help.h: context help. ShowHelp shows the help text of a topic and field
// from a help file ("" = the product's help file); a failure with a file
// whose name lacks "FSHL" comes back as a status in field.
#pragma once

#include <cstdint>
#include <string>

namespace lib::ui {

void ShowHelp(std::string& topic, int16_t& field, std::string& help_file) noexcept;

// A program with a help viewer of its own (the sign-on program's, without
// search and print) installs it here; from then on every ShowHelp of the
// program, from message boxes, lists and the exception screen alike,
// reaches it. nullptr puts the library's viewer back.
using HelpViewer = void (*)(std::string& topic, int16_t& field, std::string& help_file) noexcept;
void SetHelpViewer(HelpViewer viewer) noexcept;

}  // namespace lib::ui
