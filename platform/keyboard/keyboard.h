// keyboard.h: the BIOS keyboard and the clock, from the terminal or from a
// key script (headless mode). A key is delivered as the run time's INKEY$
// delivered it: one character for an ordinary key, or character 0 + the
// PC scan code for an extended key (F1 = "\0" + char(59), Up = "\0" +
// char(72)); an empty text when no key is pending.
#pragma once

#include <cstdint>
#include <string>

namespace platform::keyboard {

// True when a key is waiting (no key is taken).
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

// TIMER: seconds since midnight, with fractions (fixed in headless mode
// unless the script advances it).
double time_of_day() noexcept;
// A monotonic clock for waits, in milliseconds.
int64_t monotonic_ms() noexcept;

// The beep.
void beep() noexcept;

}  // namespace platform::keyboard
