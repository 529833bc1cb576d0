// printer_files.cpp: the printing files of an installation: "EXTRPRNT"
// and "EXTRUNSP" (printer control codes), "TXFDNTSP" (the network print
// commands of the printer slots) and the workstation's BC list file.
// Reading them is lib/print's and lib/data's.
//
// Printer definition file, positions from 1:
//   BYTES             CONTENT
//   38m+1 - 38m+32    printer m's name, blank-padded (m = 0, 1, ...)
//   38m+33 - 38m+38   the byte position (from 1) of its string block,
//                     decimal, blank-padded on the right
//   blocks            one per printer: counted strings (a length byte,
//                     then the bytes), string 1 first
// TXFDNTSP: 15 start commands of 75 characters, then 15 end commands.
// BC file: header of 20 bytes (bytes 12-13 the count, 16-bit low byte
// first), the 32-bit values, then the 3-character codes.
#include "tools/mkinstall/printer_files.h"

#include <string>

namespace tools::mkinstall {
namespace {

constexpr size_t kEntryBytes = 38;
constexpr size_t kNameBytes = 32;
constexpr size_t kCommandBytes = 75;
constexpr int kCommands = 15;

std::string padded(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

void put_le(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The twelve strings of a printer: pitch 10, 12, 15; for each 6 and 8
// lines per inch; for each draft and quality.
std::vector<std::string> strings_of(const std::string& reset, const std::string (&pitch)[3],
                                    const std::string (&lpi)[2], const std::string (&quality)[2]) {
  std::vector<std::string> out;
  for (const std::string& p : pitch)
    for (const std::string& l : lpi)
      for (const std::string& q : quality) out.push_back(reset + p + l + q);
  return out;
}

PrinterDefinition epson(const std::string& name) {
  return {name, strings_of("\x1b@", {"\x12\x1bP", "\x12\x1bM", "\x0f"},
                           {"\x1b"
                            "2",
                            "\x1b"
                            "0"},
                           {"\x1bx0", "\x1bx1"})};
}
PrinterDefinition ibm(const std::string& name) {
  return {name, strings_of("\x18", {"\x12", "\x1b:", "\x0f"},
                           {"\x1b"
                            "A\x0c\x1b"
                            "2",
                            "\x1b"
                            "0"},
                           {"\x1bI\x01", "\x1bI\x02"})};
}
PrinterDefinition laser(const std::string& name) {
  return {name, strings_of("\x1b"
                           "E",
                           {"\x1b(s10H", "\x1b(s12H", "\x1b(s16.66H"}, {"\x1b&l6D", "\x1b&l8D"},
                           {"\x1b(s0Q", "\x1b(s2Q"})};
}

}  // namespace

std::string printer_file_bytes(const std::vector<PrinterDefinition>& printers) {
  std::string blocks;
  std::vector<size_t> offsets;
  for (const PrinterDefinition& p : printers) {
    offsets.push_back(blocks.size());
    for (const std::string& s : p.strings) {
      const std::string cut = s.substr(0, 255);
      blocks += static_cast<char>(cut.size());
      blocks += cut;
    }
  }
  const size_t directory = printers.size() * kEntryBytes;
  std::string out;
  for (size_t i = 0; i < printers.size(); ++i) {
    out += padded(printers[i].name, kNameBytes);
    out += padded(std::to_string(directory + offsets[i] + 1), kEntryBytes - kNameBytes);
  }
  return out + blocks;
}

std::string network_command_bytes(const std::vector<std::string>& starts,
                                  const std::vector<std::string>& ends) {
  std::string out;
  for (int k = 0; k < kCommands; ++k)
    out += padded(k < static_cast<int>(starts.size()) ? starts[static_cast<size_t>(k)] : "",
                  kCommandBytes);
  if (ends.empty()) return out;
  for (int k = 0; k < kCommands; ++k)
    out += padded(k < static_cast<int>(ends.size()) ? ends[static_cast<size_t>(k)] : "",
                  kCommandBytes);
  return out;
}

std::string bc_file_bytes(const std::vector<std::pair<int32_t, std::string>>& entries) {
  std::string out = "BC LIST    ";  // bytes 1-11: the tax programs' own
  put_le(out, static_cast<uint32_t>(entries.size()), 2);
  out += std::string(20 - out.size(), ' ');
  for (const auto& e : entries) put_le(out, static_cast<uint32_t>(e.first), 4);
  for (const auto& e : entries) out += padded(e.second, 3);
  return out;
}

std::vector<PrinterDefinition> installed_printers() {
  std::vector<PrinterDefinition> out;
  out.push_back({"", {}});  // entry 0: not read
  for (int type = 1; type <= 28; ++type) {
    const std::string n = "Printer type " + std::to_string(type);
    if (type <= 4)
      out.push_back(epson("Epson FX / LX dot matrix " + std::to_string(type)));
    else if (type <= 10)
      out.push_back(ibm("IBM Proprinter " + std::to_string(type)));
    else if (type <= 20)
      out.push_back(laser("HP LaserJet compatible " + std::to_string(type)));
    else
      out.push_back(epson(n));
  }
  return out;
}

std::vector<PrinterDefinition> installed_custom_printers() {
  std::vector<PrinterDefinition> out;
  out.push_back({"", {}});
  for (int type = 29; type <= 31; ++type)
    out.push_back({"Customizable printer " + std::to_string(type), std::vector<std::string>(12)});
  return out;
}

}  // namespace tools::mkinstall
