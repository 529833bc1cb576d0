// key_script.h: the key script of headless mode (setting TXKEYS=<file>)
// and the keys, pauses and clock it gives. Parsed here, played by
// keyboard.cpp; the screen dumps are platform/video's.
//
// Script format: items separated by blanks or line ends; "#" at the start
// of an item comments out the rest of its line.
//   "text"        types each character (UTF-8 in the file, typed as
//                 CP437); \" and \\ inside the quotes stand for " and \.
//   {Name}        one key, names in any case: Enter Esc Tab Backspace (BS)
//                 Space F1 ... F12 Up Down Left Right Home End PgUp PgDn
//                 Ins Del ShiftTab CtrlEnd CtrlPgDn CtrlHome CtrlPgUp
//                 AltA ... AltZ ShiftF1 ... ShiftF10 CtrlF1 ... CtrlF10
//                 AltF1 ... AltF10
//   {Key n}       the character with code n (1-255)
//   {Ext n}       the extended key with scan code n (1-255)
//   {Wait s}      a pause of s seconds (fractions allowed) before the
//                 next key: the clock moves on by s.
//   {Ahead}       the next item (a key, or all keys of a text) is typed
//                 ahead: already pending when the program looks, without
//                 waiting (key_pending() is true, INKEY$ gets it).
// Playing: a blocking wait takes the next key (after its pauses) whether
// typed ahead or not. A poll (key_pending, INKEY$) sees only typed-ahead
// keys at the head of the script; a pause at the head passes while the
// program polls. Each poll moves the clock on by kPollStepMs, so a
// polling loop on the time of day ends; after kIdlePollLimit polls in a
// row without a key, the next key counts as typed, and with the script
// used up the run ends as at a wait (a loop that polls for a key without
// a time limit does not hang).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::keyboard {

struct ScriptEntry {
  std::string key;       // the key text; empty for a pause
  bool ahead = false;    // typed ahead
  int64_t pause_ms = 0;  // a pause (key empty)
};

// The largest key script read (TXKEYS names a regular file of at most
// this many bytes); a script of a million keystrokes fits.
inline constexpr long kMaxScriptBytes = 1L << 20;

// Parses a script, in one pass over the text. Returns 0, or the line number (from 1) of the first
// fault, with a message in error; out then holds the items before it.
[[nodiscard]] int parse_key_script(std::string_view text, std::vector<ScriptEntry>& out,
                                   std::string& error);

inline constexpr int64_t kPollStepMs = 10;
inline constexpr int kIdlePollLimit = 6000;  // one minute of polling
// The headless time of day at the start: 09:00:00.
inline constexpr int64_t kHeadlessStartMs = 9 * 3600 * 1000;

// A script being played, and the headless clock.
struct ScriptPlayer {
  std::vector<ScriptEntry> entries;
  size_t next = 0;
  int64_t clock_ms = 0;  // since the start of the run
  int idle_polls = 0;
  int keys_read = 0;
};

// A poll: moves the clock on, lets a pause at the head pass, and says
// whether a key is pending.
bool script_poll(ScriptPlayer& player) noexcept;
// True when the script is used up and the program has polled
// kIdlePollLimit times since: it waits for a key that will not come.
bool script_polled_out(const ScriptPlayer& player) noexcept;
// Takes the pending key after a poll said so; "" when none.
std::string script_take_pending(ScriptPlayer& player);
// A blocking wait: passes the pauses before the next key and takes it.
// False when the script is used up.
bool script_wait(ScriptPlayer& player, std::string& key);
// Drops the typed-ahead keys at the head.
void script_drop_pending(ScriptPlayer& player) noexcept;

}  // namespace platform::keyboard
