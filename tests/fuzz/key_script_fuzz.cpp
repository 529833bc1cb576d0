// key_script_fuzz.cpp: a key script (TXKEYS) as an operator's editor may
// leave it: parsed, and what it gives played to a program that mixes polls
// and blocking waits. A fault names a line of the script and a message;
// every item parsed is a key of the run time's form or a pause; playing
// ends when the items do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyboard/key_script.h"
#include "tests/fuzz/fuzz_support.h"

using namespace platform::keyboard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::as_text(data, size);
  std::vector<ScriptEntry> entries;
  std::string error;
  int line = parse_key_script(text, entries, error);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  FUZZ_CHECK(line >= 0 && static_cast<size_t>(line) <= lines);
  FUZZ_CHECK((line == 0) == error.empty());
  for (const ScriptEntry& e : entries) {
    if (e.key.empty()) {
      FUZZ_CHECK(e.pause_ms >= 0 && !e.ahead);
    } else {
      FUZZ_CHECK(e.pause_ms == 0);
      FUZZ_CHECK(e.key.size() == 1 || (e.key.size() == 2 && e.key[0] == '\0'));
    }
  }

  // Each item is taken once: by a poll that finds it typed ahead, else by a
  // blocking wait.
  ScriptPlayer player;
  player.entries = entries;
  size_t keys = 0;
  for (size_t step = 0; step <= entries.size(); ++step) {
    if (script_poll(player) && !script_take_pending(player).empty()) {
      ++keys;
      continue;
    }
    std::string key;
    if (!script_wait(player, key)) break;
    FUZZ_CHECK(!key.empty());
    ++keys;
  }
  FUZZ_CHECK(player.next == entries.size());
  FUZZ_CHECK(player.clock_ms >= 0);
  size_t expected = 0;
  for (const ScriptEntry& e : entries) expected += !e.key.empty();
  FUZZ_CHECK(keys == expected);
  return 0;
}
