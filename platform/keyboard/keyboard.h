// keyboard.h: the BIOS keyboard and the clock, from the terminal or from a
// key script (headless mode). A key is delivered as the run time's INKEY$
// delivered it: one character for an ordinary key, or character 0 + the
// PC scan code for an extended key (F1 = "\0" + char(59), Up = "\0" +
// char(72)); an empty text when no key is pending.
//
// Settings: TXKEYS=<file> switches on headless mode: keys come from that
// key script (format and timing: key_script.h), and the screen is dumped
// (platform/video, TXSCREENDUMP) at every wait. The script must be a
// regular file of at most 1 MiB (kMaxScriptBytes). A script that cannot be
// read or parsed, or is used up while the program waits for a key, ends
// the run with a message on stderr and exit code 3. TXESCDELAY=<ms>: how
// long a lone Esc from the terminal waits for the rest of a key's
// sequence (default 100). Keys on the terminal: Esc then 1 ... 9, 0 gives
// F1 ... F10 for terminals that keep the F keys; Esc then a letter is
// Alt + that letter.
#pragma once

#include <cstdint>
#include <string>

namespace platform::keyboard {

// True when a key is waiting (no key is taken). On the terminal the
// screen is flushed first, so a polling loop shows what it drew.
bool key_pending() noexcept;
// INKEY$: the next key, or "" at once when none is pending.
std::string read_key() noexcept;
// Waits for the next key. The screen is flushed (and, headless, dumped)
// before the wait. Headless: when the key script is used up, the program
// ends with a message and exit code 3.
std::string wait_key() noexcept;
// Drops every pending key.
void flush_keys() noexcept;

// The system's key code of a key text: the character code of an ordinary
// key, the scan code of an extended key, 0 for "".
int key_code(const std::string& key) noexcept;

// The key codes the system names, as key_code gives them: ordinary keys
// by their character code, extended keys by their PC scan code (so Tab is
// 9, Shift-Tab 15). Every screen, hot key and hook uses these names.
namespace keys {
inline constexpr int16_t kBackspace = 8;
inline constexpr int16_t kTab = 9;
inline constexpr int16_t kEnter = 13;
inline constexpr int16_t kEsc = 27;
inline constexpr int16_t kShiftTab = 15;
inline constexpr int16_t kF1 = 59;
inline constexpr int16_t kF2 = 60;
inline constexpr int16_t kF3 = 61;
inline constexpr int16_t kF4 = 62;
inline constexpr int16_t kF5 = 63;
inline constexpr int16_t kF6 = 64;
inline constexpr int16_t kF7 = 65;
inline constexpr int16_t kF8 = 66;
inline constexpr int16_t kF9 = 67;
inline constexpr int16_t kF10 = 68;
inline constexpr int16_t kHome = 71;
inline constexpr int16_t kUp = 72;
inline constexpr int16_t kPgUp = 73;
inline constexpr int16_t kLeft = 75;
inline constexpr int16_t kRight = 77;
inline constexpr int16_t kEnd = 79;
inline constexpr int16_t kDown = 80;
inline constexpr int16_t kPgDn = 81;
inline constexpr int16_t kIns = 82;
inline constexpr int16_t kDel = 83;
inline constexpr int16_t kCtrlLeft = 115;
inline constexpr int16_t kCtrlRight = 116;
inline constexpr int16_t kCtrlEnd = 117;
inline constexpr int16_t kCtrlPgDn = 118;
inline constexpr int16_t kCtrlHome = 119;
inline constexpr int16_t kCtrlPgUp = 132;
}  // namespace keys

// The text an extended key arrives as: character 0, then its scan code
// (extended_key(keys::kF1) is "\0;").
inline std::string extended_key(int scan) {
  std::string key(1, '\0');
  key += static_cast<char>(scan);
  return key;
}

// TIMER: seconds since midnight, with fractions. Headless, the clock
// starts at 09:00:00 and moves only with the script's pauses and by 10 ms
// at every poll (key_pending, read_key).
double time_of_day() noexcept;
// A monotonic clock for waits, in milliseconds (headless: the same
// script clock, from 0).
int64_t monotonic_ms() noexcept;

// The beep.
void beep() noexcept;

// Headless: where the key script stands, as the setting that hands it on
// to the next program of a chain ("TXKEYSAT=<next item>,<clock ms>,<keys
// read>"); "" when not headless. A transfer of control keeps the PC's
// keyboard buffer and clock, so the next program goes on with the script
// where this one stopped instead of starting it again. A program started
// with TXKEYSAT begins there (an item past the end: the script is used up).
std::string script_position_setting() noexcept;

}  // namespace platform::keyboard
