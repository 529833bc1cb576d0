// key_script_test.cpp: the key script: what a script says, and how it is
// played to blocking waits and to polls.
#include "platform/keyboard/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard/key_decoder.h"

namespace platform::keyboard {
namespace {

std::string ext(int scan) {
  return extended_key(scan);
}

std::vector<ScriptEntry> parse_ok(const std::string& text) {
  std::vector<ScriptEntry> out;
  std::string error;
  EXPECT_EQ(parse_key_script(text, out, error), 0) << error;
  return out;
}

std::vector<std::string> keys_of(const std::vector<ScriptEntry>& entries) {
  std::vector<std::string> keys;
  for (const ScriptEntry& e : entries) keys.push_back(e.key.empty() ? "<wait>" : e.key);
  return keys;
}

TEST(KeyScript, ItemsGiveKeys) {
  struct Case {
    const char* script;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"\"AB\" {Enter}", {"A", "B", "\r"}},
      {"{enter}{ESC} {Tab} {BS} {Space}", {"\r", "\x1b", "\t", "\b", " "}},
      {"{F1} {F10} {F12} {Up} {PgDn} {ShiftTab}",
       {ext(59), ext(68), ext(134), ext(72), ext(81), ext(15)}},
      {"{CtrlEnd} {CtrlPgDn} {CtrlHome} {CtrlPgUp}", {ext(117), ext(118), ext(119), ext(132)}},
      {"{AltQ} {alts} {AltH}", {ext(16), ext(31), ext(35)}},
      {"{ShiftF1} {shiftf10} {CtrlF1} {CtrlF10} {AltF1} {AltF10} {AltF}",
       {ext(84), ext(93), ext(94), ext(103), ext(104), ext(113), ext(33)}},
      {"{Key 7} {Ext 83}", {"\x07", ext(83)}},
      {"\"say \\\"hi\\\" \\\\\"", {"s", "a", "y", " ", "\"", "h", "i", "\"", " ", "\\"}},
      {"\"\xc3\xa9\xe2\x94\x80\"", {"\x82", "\xc4"}},  // UTF-8 in the file, typed as CP437
      {"# a comment {Enter}\n\"x\" # another\n", {"x"}},
      {"{Wait 1.5} \"a\"", {"<wait>", "a"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(keys_of(parse_ok(c.script)), c.keys);
  }
}

TEST(KeyScript, AheadMarksTheNextItemOnly) {
  std::vector<ScriptEntry> e = parse_ok("{Ahead} \"ab\" {Enter} {Ahead} {F5} {Wait 0.25}");
  ASSERT_EQ(e.size(), 5u);
  EXPECT_TRUE(e[0].ahead);
  EXPECT_TRUE(e[1].ahead);
  EXPECT_FALSE(e[2].ahead);
  EXPECT_TRUE(e[3].ahead);
  EXPECT_EQ(e[4].pause_ms, 250);
}

TEST(KeyScript, FaultsNameTheirLine) {
  struct Case {
    const char* script;
    int line;
  };
  const Case cases[] = {
      {"{Enter}\n{Bogus}", 2},                  // unknown name
      {"\"open", 1},                            // no closing quote
      {"\"a\nb\"", 1},                          // a text runs past its line
      {"{Enter\n}", 1},                         // no closing brace on the line
      {"\n\n{Wait soon}", 3},                   // not a number of seconds
      {"{Wait -1}", 1},        {"{Key 0}", 1},  // NUL is not a key
      {"{F11x}", 1},           {"Enter", 1},    // a bare word
      {"{ShiftF11}", 1},       {"{CtrlF0}", 1},
      {"{AltF 1}", 1},         {"\"\t\"", 1},  // a control character inside quotes
      {"\"a\"\n{Ahead}", 2},                   // nothing typed ahead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<ScriptEntry> out;
    std::string error;
    EXPECT_EQ(parse_key_script(c.script, out, error), c.line);
    EXPECT_FALSE(error.empty());
  }
}

// Every item of a line looks only as far as its own end: a script of
// hundreds of thousands of items on one line reads whole, and a fault at
// its end is still found and named.
TEST(KeyScript, OneLongLineReadsWhole) {
  std::string line;
  for (int i = 0; i < 100000; ++i) line += "{Enter} \"ab\" {F1}";
  std::vector<ScriptEntry> out;
  std::string error;
  ASSERT_EQ(parse_key_script(line, out, error), 0) << error;
  ASSERT_EQ(out.size(), 400000u);
  EXPECT_EQ(out[0].key, "\r");
  EXPECT_EQ(out[399999].key, ext(59));
  out.clear();
  EXPECT_EQ(parse_key_script(line + " {Enter", out, error), 1);
  EXPECT_EQ(error, "a {name} has no closing brace");
  EXPECT_EQ(out.size(), 400000u);  // the items before it
}

ScriptPlayer player_of(const std::string& script) {
  ScriptPlayer p;
  p.entries = parse_ok(script);
  return p;
}

TEST(KeyScript, WaitsTakeEveryKeyPollsOnlyTypedAhead) {
  ScriptPlayer p = player_of("\"a\" {Ahead} \"b\" \"c\"");
  EXPECT_FALSE(script_poll(p));  // "a" is typed when the program waits
  EXPECT_EQ(script_take_pending(p), "");
  std::string key;
  ASSERT_TRUE(script_wait(p, key));
  EXPECT_EQ(key, "a");
  EXPECT_TRUE(script_poll(p));  // "b" was typed ahead
  EXPECT_EQ(script_take_pending(p), "b");
  EXPECT_FALSE(script_poll(p));
  ASSERT_TRUE(script_wait(p, key));
  EXPECT_EQ(key, "c");
  EXPECT_FALSE(script_wait(p, key));  // used up
  EXPECT_EQ(p.keys_read, 3);
}

TEST(KeyScript, PausesAndPollsMoveTheClock) {
  ScriptPlayer p = player_of("{Wait 3.5} {Ahead} {Enter} {Wait 2} \"x\"");
  EXPECT_TRUE(script_poll(p));  // the pause passes while the program polls
  EXPECT_EQ(p.clock_ms, kPollStepMs + 3500);
  EXPECT_EQ(script_take_pending(p), "\r");
  std::string key;
  ASSERT_TRUE(script_wait(p, key));  // a wait passes the pause before its key
  EXPECT_EQ(key, "x");
  EXPECT_EQ(p.clock_ms, kPollStepMs + 3500 + 2000);
}

TEST(KeyScript, EndlessPollingForAKeyEnds) {
  ScriptPlayer p = player_of("\"z\"");
  int polls = 1;
  while (!script_poll(p) && polls < kIdlePollLimit + 10) ++polls;
  EXPECT_EQ(polls, kIdlePollLimit);
  EXPECT_EQ(script_take_pending(p), "z");
  // With nothing left, polls stay empty until the program has polled as
  // long again: then it is waiting for a key that will not come.
  for (int i = 0; i < kIdlePollLimit - 1; ++i) EXPECT_FALSE(script_poll(p));
  EXPECT_FALSE(script_polled_out(p));
  EXPECT_FALSE(script_poll(p));
  EXPECT_TRUE(script_polled_out(p));
}

TEST(KeyScript, DroppingPendingKeysKeepsTheRest) {
  ScriptPlayer p = player_of("{Ahead} \"ab\" \"c\"");
  script_drop_pending(p);
  std::string key;
  ASSERT_TRUE(script_wait(p, key));
  EXPECT_EQ(key, "c");
}

}  // namespace
}  // namespace platform::keyboard
