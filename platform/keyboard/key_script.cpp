// key_script.cpp: reading a key script and playing it (key_script.h):
// keys one per blocking wait, typed-ahead keys for polls, pauses that move
// the headless clock. Reading the file and ending the run when the script
// is used up are keyboard.cpp's.
#include "platform/keyboard/key_script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/keyboard/key_decoder.h"
#include "platform/video/video.h"

namespace platform::keyboard {
namespace {

struct NamedKey {
  std::string_view name;  // lower case
  // A scan code when extended is true, otherwise the character code itself.
  int code;
  bool extended;
};
// F11 and F12 stand here because their scan codes, 133 and 134, do not follow F10's 68; F1 to F10
// are computed in named_key().
constexpr NamedKey kNamedKeys[] = {
    {"enter", 13, false},
    {"esc", 27, false},
    {"tab", 9, false},
    {"backspace", 8, false},
    {"bs", 8, false},
    {"space", 32, false},
    {"f11", kF11, true},
    {"f12", kF12, true},
    {"up", kUp, true},
    {"down", kDown, true},
    {"left", kLeft, true},
    {"right", kRight, true},
    {"home", kHome, true},
    {"end", kEnd, true},
    {"pgup", kPgUp, true},
    {"pgdn", kPgDn, true},
    {"ins", kIns, true},
    {"del", kDel, true},
    {"shifttab", kShiftTab, true},
    {"ctrlend", kCtrlEnd, true},
    {"ctrlpgdn", kCtrlPgDn, true},
    {"ctrlhome", kCtrlHome, true},
    {"ctrlpgup", kCtrlPgUp, true},
};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Leading blanks are skipped here since from_chars takes none. The number must reach the end of
// the text: "12x" returns false, though value then already holds 12.
bool parse_int(std::string_view text, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The key of a {name}; "" when the name means no key.
std::string named_key(const std::string& name) {
  for (const NamedKey& k : kNamedKeys)
    if (k.name == name)
      return k.extended ? extended_key(k.code) : std::string(1, static_cast<char>(k.code));
  int n = 0;
  if (name.size() >= 2 && name[0] == 'f' && parse_int(std::string_view(name).substr(1), n) &&
      n >= 1 && n <= 10)
    return extended_key(kF1 + n - 1);
  // ShiftF1 ... ShiftF10, CtrlF1 ..., AltF1 ...: F keys with a shift key.
  for (auto [prefix, first] : {std::pair<std::string_view, int>{"shiftf", kShiftF1},
                               {"ctrlf", kCtrlF1},
                               {"altf", kAltF1}}) {
    // The blank test is needed because parse_int() would skip it. "altf" is no longer than its
    // prefix, so it falls through to the Alt + letter case below, while "altf3" gives 104 + 3 - 1
    // = 106.
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name[prefix.size()] != ' ' && parse_int(std::string_view(name).substr(prefix.size()), n) &&
        n >= 1 && n <= 10)
      return extended_key(first + n - 1);
  }
  if (name.size() == 4 && name.compare(0, 3, "alt") == 0 && alt_letter_scan_code(name[3]) != 0)
    return extended_key(alt_letter_scan_code(name[3]));
  if (name.compare(0, 4, "key ") == 0 && parse_int(std::string_view(name).substr(4), n) && n >= 1 &&
      n <= 255)
    return std::string(1, static_cast<char>(n));
  if (name.compare(0, 4, "ext ") == 0 && parse_int(std::string_view(name).substr(4), n) && n >= 1 &&
      n <= 255)
    return extended_key(n);
  return {};
}

// Seconds, with an optional fraction, in milliseconds; -1 when not a number.
int64_t parse_seconds(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // strtod needs a terminated string, which a string_view does not promise.
  std::string copy(text);
  char* end = nullptr;
  double s = std::strtod(copy.c_str(), &end);
  // An empty copy needs its own test, as strtod would leave end on the terminator and return 0.
  // Writing !(s >= 0) also turns away NaN, and the limit of 365 days turns away infinity and keeps
  // the product within int64_t.
  if (copy.empty() || end == nullptr || *end != '\0' || !(s >= 0) || s > 86400.0 * 365) return -1;
  return static_cast<int64_t>(std::llround(s * 1000.0));
}

// The CP437 keys of a quoted text written in UTF-8.
bool text_keys(std::string_view text, std::vector<std::string>& keys) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      keys.emplace_back(1, text[i]);
      ++i;
      continue;
    }
    // Control characters cannot be typed inside quotes; a tab, for example, has to be written
    // {Tab}.
    if (c < 0x80) return false;
    // With final true a character cut off by the end of the text comes back as ignored, never as
    // incomplete, so it fails here. A two-byte character gives one key and moves i on by 2.
    Decoded d = decode_key(text.substr(i), true);  // one UTF-8 character, at most 4 bytes
    if (d.status != DecodeStatus::key) return false;
    keys.push_back(d.key);
    i += d.used;
  }
  return true;
}

// The reading state of one parse_key_script() call; text, out and error belong to the caller. The
// item methods start with pos on the item's first character and leave it just past the item when
// they succeed. None of them steps over a line end, which is why line can be counted in the main
// loop alone.
struct Parser {
  std::string_view text;
  size_t pos = 0;
  int line = 1;
  // Set by {Ahead} and cleared by the next key or quoted text. A pause leaves it set, so in
  // {Ahead}{Wait 1}{Enter} the Enter is typed ahead.
  bool ahead = false;
  std::vector<ScriptEntry>* out = nullptr;
  std::string* error = nullptr;

  void add_key(std::string key) { out->push_back({std::move(key), ahead, 0}); }
  bool fail(std::string message) {
    *error = std::move(message);
    return false;
  }
  bool quoted();
  bool braced();
  bool item();
};

bool Parser::quoted() {
  std::string body;
  for (++pos; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '\n') return fail("a quoted text runs past the end of its line");
    if (c == '"') break;
    // The second character is taken at once, so an escaped quote does not end the text. A
    // backslash before any other character is typed as itself.
    if (c == '\\' && pos + 1 < text.size() && (text[pos + 1] == '"' || text[pos + 1] == '\\'))
      c = text[++pos];
    body += c;
  }
  if (pos >= text.size()) return fail("a quoted text has no closing quote");
  ++pos;
  // Collected apart from out, so a text with a bad character adds none of its keys.
  std::vector<std::string> keys;
  if (!text_keys(body, keys)) return fail("a quoted text holds a character that cannot be typed");
  for (std::string& k : keys) add_key(std::move(k));
  ahead = false;
  return true;
}

// Every item looks only as far as its own end, so a script is read in
// one pass however long its lines are.
bool Parser::braced() {
  size_t close = text.find_first_of("}\n", pos);
  if (close == std::string_view::npos || text[close] != '}')
    return fail("a {name} has no closing brace");
  std::string name = lower(text.substr(pos + 1, close - pos - 1));
  pos = close + 1;
  if (name == "ahead") {
    ahead = true;
    return true;
  }
  // The blank is part of the match: a bare {Wait} goes on to named_key() and is reported as an
  // unknown key.
  if (name.compare(0, 5, "wait ") == 0) {
    int64_t ms = parse_seconds(std::string_view(name).substr(5));
    if (ms < 0) return fail("{Wait} needs a number of seconds");
    out->push_back({std::string(), false, ms});
    return true;
  }
  std::string key = named_key(name);
  // Empty can only mean an unknown name, as a real key has one or two characters.
  if (key.empty()) return fail("unknown key {" + name + "}");
  add_key(std::move(key));
  ahead = false;
  return true;
}

bool Parser::item() {
  char c = text[pos];
  if (c == '"') return quoted();
  if (c == '{') return braced();
  if (c == '#') {
    while (pos < text.size() && text[pos] != '\n') ++pos;
    // The line end stays unread for parse_key_script() to count.
    return true;
  }
  return fail(std::string("unexpected character '") + c + "' (keys are \"text\" or {Name})");
}

}  // namespace

// Entries are appended to out, and error is left alone on success, so a caller that tests error,
// as player() does, must pass it in empty.
int parse_key_script(std::string_view text, std::vector<ScriptEntry>& out, std::string& error) {
  Parser p;
  p.text = text;
  p.out = &out;
  p.error = &error;
  while (p.pos < text.size()) {
    char c = text[p.pos];
    if (c == '\n') ++p.line;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++p.pos;
      continue;
    }
    if (!p.item()) return p.line;
  }
  if (p.ahead) {
    error = "{Ahead} has no key after it";
    return p.line;
  }
  return 0;
}

bool script_poll(ScriptPlayer& player) noexcept {
  // The clock moves on even when a key is already pending.
  player.clock_ms += kPollStepMs;
  // All pauses in a row pass in this one poll, each adding its full length to the clock.
  while (player.next < player.entries.size() && player.entries[player.next].key.empty()) {
    player.clock_ms += player.entries[player.next].pause_ms;
    ++player.next;
  }
  if (player.next >= player.entries.size()) {
    ++player.idle_polls;
    return false;
  }
  // The key is only reported; it stays at the head until it is taken or dropped.
  if (player.entries[player.next].ahead) return true;
  // Polls 1 to 5999 return false and the 6000th returns true, after 6000 * 10 ms = 60 s of clock
  // from polling.
  if (++player.idle_polls < kIdlePollLimit) return false;
  // The mark must be stored, since script_take_pending() hands out only entries marked ahead.
  player.entries[player.next].ahead = true;  // the operator has typed it by now
  return true;
}

bool script_polled_out(const ScriptPlayer& player) noexcept {
  return player.next >= player.entries.size() && player.idle_polls >= kIdlePollLimit;
}

// Does not pass pauses itself: with a pause at the head it returns "", so script_poll() has to run
// first.
std::string script_take_pending(ScriptPlayer& player) {
  if (player.next >= player.entries.size() || !player.entries[player.next].ahead ||
      player.entries[player.next].key.empty())
    return {};
  player.idle_polls = 0;
  ++player.keys_read;
  return player.entries[player.next++].key;
}

// The clock moves by the pauses alone, with no poll step. On false, key is unchanged, but trailing
// pauses have been passed and counted.
bool script_wait(ScriptPlayer& player, std::string& key) {
  while (player.next < player.entries.size() && player.entries[player.next].key.empty()) {
    player.clock_ms += player.entries[player.next].pause_ms;
    ++player.next;
  }
  if (player.next >= player.entries.size()) return false;
  player.idle_polls = 0;
  ++player.keys_read;
  key = player.entries[player.next++].key;
  return true;
}

// Stops at the first pause or key not typed ahead. Dropped keys do not count in keys_read, and the
// clock and idle_polls stay as they are.
void script_drop_pending(ScriptPlayer& player) noexcept {
  while (player.next < player.entries.size() && player.entries[player.next].ahead &&
         !player.entries[player.next].key.empty())
    ++player.next;
}

}  // namespace platform::keyboard
