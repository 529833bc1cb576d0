// txscreen.cpp: TXSCREEN, the display-type program (main module TXSCRSET).
// Run in the system directory, it records the kind of display in
// character 4 of system-control field 2 when that character holds no type
// from 1 to 7, and writes the workstation control file. It has its own
// detection, which knows no EGA or VGA; it draws nothing and sets no trace
// level. Like every program of the system it first checks the drive map
// and the workstation id, and ends with exit code 1 and a message on
// stderr when one is wrong (it would write another workstation's file).
// Loading and writing the record, and the fatal screen when the control
// file cannot be read or written, are lib/system's.
#include <string>

#include "lib/system/control_record.h"
#include "lib/system/program_start.h"
#include "lib/system/screen_memory.h"

namespace {

using lib::system::IsColourAdapter;
using lib::system::VideoMode;

// 1 monochrome, 2 black-and-white, 3 colour: never 5 or 7.
int16_t detect_display() noexcept {
  int16_t mode = VideoMode();
  if (IsColourAdapter() == 0 || mode == 7) return 1;
  if (mode == 0 || mode == 2) return 2;
  return 3;
}

}  // namespace

int main() {
  if (lib::system::CheckStartSettings() != 0) return 1;
  // This program's fatal control-file screen: one beep, no exception line.
  lib::system::SetSysCtlFatalBrief(true);
  std::string field2 = lib::system::GetSysField(2);
  field2.resize(10, ' ');
  char c = field2[3];
  int16_t t = (c >= '0' && c <= '9') ? static_cast<int16_t>(c - '0') : int16_t{0};
  if (t >= 1 && t <= 7) return 0;
  t = detect_display();
  field2[3] = static_cast<char>('0' + t);
  // Mode "W" rewrites the control file only when one was found; run
  // outside the system directory the type stays in memory.
  lib::system::PutSysField(2, field2, "W");
  return 0;
}
