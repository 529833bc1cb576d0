// signon_files.cpp: the files a sign-on reads besides the control files
// and the DC file: the menu-option (NM) file with a few options and the
// default configuration (D0) files of the DC file's states (its help
// topics are product_help.cpp's). Reading them is the
// sign-on program's and lib/data's; this file only builds the bytes.
#include <string>
#include <vector>

#include "platform/memory/byte_layout.h"
#include "tools/mkinstall/installation.h"
#include "tools/mkinstall/record_writer.h"

namespace tools::mkinstall {
namespace {

std::string padded(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// ------------------------------------------------------ menu options
// NM record, positions from 1 (numbers 16-bit little-endian):
//   BYTES     CONTENT
//   1         record type "0"
//   2-5       option number, 4 digits zero-padded
//   6-7       record length
//   8-166     rest of the fixed part: blanks
//   167-196   15 process numbers; a 0 ends the list
//   197-211   15 first flags
//   212-226   15 second flags
//   227-end   text of the option
// Key 0: bytes 1-5; variable length, fixed part 166 bytes.
constexpr size_t kNMFixed = 166;
constexpr size_t kNMProcesses = 15;

struct MenuOption {
  int number;
  std::vector<int> processes;
  std::string flags_a;
  std::string text;
};

// Option 1 runs one utility (delete work files), option 2 a utility and a
// set-up option, option 12 two processes of the tax programs, option 3
// nothing at all.
const std::vector<MenuOption>& menu_options() {
  static const std::vector<MenuOption> options = {
      {1, {401}, "", "Delete work files"},
      {2, {406, 503}, "", "Module versions, then passwords"},
      {3, {}, "", "No processes"},
      {12, {101, 205}, "", "Tax return entry and calculation"},
  };
  return options;
}

std::string nm_record(const MenuOption& o) {
  std::string r(kNMFixed, ' ');
  std::string number = std::to_string(o.number);
  r.replace(0, 5, "0" + std::string(4 - number.size(), '0') + number);
  std::string list(2 * kNMProcesses, '\0');
  for (size_t k = 0; k < o.processes.size() && k < kNMProcesses; ++k)
    platform::memory::put_u16_le(list, 2 * k, static_cast<uint16_t>(o.processes[k]));
  r += list + padded(o.flags_a, kNMProcesses) + std::string(kNMProcesses, ' ') + o.text;
  platform::memory::put_u16_le(r, 5, static_cast<uint16_t>(r.size()));
  return r;
}

// ------------------------------------------------ default configuration
// D0 file, the first 8462 bytes (positions from 1):
//   BYTES       CONTENT
//   1           one byte: the pass digit
//   2-6001      200 entry names of 30 characters; blank = unused
//   6002-6201   one byte per entry
//   6202-6401   entry flags (10h kind "W", 20h kind "D")
//   6402-7201   entry ids, 32-bit little-endian
//   7202-8401   entry codes of 6 characters
//   8402-8462   not used
constexpr size_t kD0Bytes = 8462;
constexpr size_t kD0Entries = 200;

std::string d0_file(const std::string& state, int pass) {
  std::string b(kD0Bytes, ' ');
  b[0] = static_cast<char>('0' + pass);
  const char* forms[] = {"FORM 1040", "SCHEDULE A", "SCHEDULE B", "WORKSHEET 1", "DIAGNOSTICS"};
  const unsigned char flags[] = {0x08, 0x00, 0x00, 0x10, 0x20};
  for (size_t i = 0; i < kD0Entries; ++i) {
    b[6001 + i] = '\0';
    b[6201 + i] = '\0';
    platform::memory::put_le(b, 6401 + 4 * i, 0, 4);
  }
  for (size_t i = 0; i < std::size(forms); ++i) {
    b.replace(1 + 30 * i, 30, padded(state + " " + forms[i], 30));
    b[6001 + i] = 'X';
    b[6201 + i] = static_cast<char>(flags[i]);
    platform::memory::put_le(b, 6401 + 4 * i, static_cast<uint32_t>(1000 + i), 4);
    b.replace(7201 + 6 * i, 6, padded("F" + std::to_string(100 + i), 6));
  }
  return b;
}

}  // namespace

int write_menu_options(const InstallLayout& layout, std::string& error) {
  std::string suffix;
  if (field7(layout, suffix, error) != 0) return 1;
  RecordFileSpec spec;
  spec.record_length = static_cast<int16_t>(kNMFixed);
  spec.keys = 1;
  spec.variable_length = true;
  spec.segments = {RecordKeySegment{1, 5, false, false, false, 0}};
  std::vector<std::string> records;
  for (const MenuOption& o : menu_options()) records.push_back(nm_record(o));
  return write_record_file(layout.system_dir() + "\\" + layout.product + "FSNM" + suffix + ".BTV",
                           spec, records, error);
}

// Pass 0 of the federal entry and of every state of the DC file; passes
// 1 to 4 of the federal entry only, as the configuration update reads
// them.
int write_default_configs(const InstallLayout& layout, std::string& error) {
  std::string suffix;
  if (field7(layout, suffix, error) != 0) return 1;
  const std::string dir = layout.host_path(layout.system_dir()) + "/";
  for (const char* state : {"FD", "NY", "NJ", "CT"}) {
    for (int pass = 0; pass <= 4; ++pass) {
      if (pass > 0 && std::string(state) != "FD") continue;
      const std::string name = layout.product + state + "D" + std::to_string(pass) + suffix;
      if (write_host_file(dir + name, d0_file(state, pass), error) != 0) return 1;
    }
  }
  return 0;
}

}  // namespace tools::mkinstall
