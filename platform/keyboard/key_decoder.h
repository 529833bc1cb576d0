// key_decoder.h: bytes from the terminal -> the system's keys. A key is
// the run time's INKEY$ text: one character, or character 0 + the PC scan
// code of an extended key. Pure functions, tested as tables; reading the
// bytes is keyboard.cpp's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::keyboard {

// PC scan codes of the extended keys the system uses.
inline constexpr int kShiftTab = 15, kF1 = 59, kF10 = 68, kHome = 71, kUp = 72, kPgUp = 73,
                     kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82,
                     kDel = 83, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119, kCtrlPgUp = 132,
                     kF11 = 133, kF12 = 134;
// F1-F10 with a shift key held, as the PC keyboard delivered them: the
// first of ten codes each (Shift-F1 84 ... Shift-F10 93, Ctrl-F1 94 ...
// Ctrl-F10 103, Alt-F1 104 ... Alt-F10 113).
inline constexpr int kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;

// The key text of an extended key: character 0 + the scan code.
std::string extended_key(int scan_code);

// The PC scan code of Alt + a letter (either case), 0 for other bytes.
int alt_letter_scan_code(char letter) noexcept;

enum class DecodeStatus {
  key,         // key holds the key; used bytes were consumed
  ignored,     // used bytes mean no key of the system; drop them
  incomplete,  // the start of a longer sequence: read more, or decode again with final
};

struct Decoded {
  DecodeStatus status = DecodeStatus::incomplete;
  size_t used = 0;
  std::string key;
};

// Decodes the first key in bytes (not empty). final = no more bytes are
// coming soon (the escape delay passed): a lone Esc is then the Esc key,
// and an unfinished sequence is dropped.
//   Esc [ ... / Esc O ...  the xterm, tmux, rxvt and Linux console keys;
//                          F1-F10 with Shift, Ctrl or Alt as xterm and
//                          tmux send them ("Esc [ 1 ; 2 P", "Esc [ 15 ; 5 ~",
//                          "Esc O 2 P"), rxvt's Ctrl ("Esc [ 11 ^") and the
//                          Linux console's and rxvt's Shift-F3 to Shift-F10
//                          ("Esc [ 25 ~" ... "Esc [ 34 ~"; their Shift-F1
//                          and Shift-F2 are F11 and F12)
//   Esc + letter           Alt + that letter
//   Esc + 1 ... 9, 0       F1 ... F10 (for terminals that keep the F keys)
//   Enter (CR or LF) 13, Backspace (DEL or BS) 8, other control codes as
//   themselves; UTF-8 characters in CP437, others ignored; NUL ignored.
Decoded decode_key(std::string_view bytes, bool final);

}  // namespace platform::keyboard
