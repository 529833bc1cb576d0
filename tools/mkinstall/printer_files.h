// printer_files.h: the byte images of the printing files an installation
// holds: the printer definition files "EXTRPRNT" and "EXTRUNSP", the
// network print command file "TXFDNTSP" (all three in the common
// directory) and a BC list file in the work directory. Tests build their
// fixtures with the same functions.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools::mkinstall {

// One printer of a definition file: its name (cut or padded to 32) and
// its counted strings, string 1 first (each at most 255 bytes).
struct PrinterDefinition {
  std::string name;
  std::vector<std::string> strings;
};
// The file: a directory entry for each printer (entry 0 first, which the
// system does not read), then the string blocks in the same order.
std::string printer_file_bytes(const std::vector<PrinterDefinition>& printers);

// 15 start commands of 75 characters, and when ends is not empty 15 end
// commands after them (2250 bytes); missing commands are blank.
std::string network_command_bytes(const std::vector<std::string>& starts,
                                  const std::vector<std::string>& ends);

// A BC list file: a 20-byte header holding the count, then the values,
// then the 3-character codes.
std::string bc_file_bytes(const std::vector<std::pair<int32_t, std::string>>& entries);

// The printer definitions an installation gets: types 1 to 28 and 29 to
// 31 (an entry 0 first in each).
std::vector<PrinterDefinition> installed_printers();
std::vector<PrinterDefinition> installed_custom_printers();

}  // namespace tools::mkinstall
