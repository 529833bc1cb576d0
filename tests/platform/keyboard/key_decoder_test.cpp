// key_decoder_test.cpp: terminal bytes -> the system's keys, as a table of
// what xterm, tmux, rxvt and the Linux console send.
#include "platform/keyboard/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard/keyboard.h"

namespace platform::keyboard {
namespace {

std::string ext(int scan) {
  return extended_key(scan);
}

struct Case {
  const char* bytes;
  std::string key;  // "" = ignored
  size_t used;
};

TEST(KeyDecoder, SequencesGiveTheSystemKeys) {
  const Case cases[] = {
      {"a", "a", 1},
      {"\r", "\r", 1},    // Enter
      {"\n", "\r", 1},    // LF also Enter
      {"\x7f", "\b", 1},  // Backspace as DEL
      {"\x08", "\b", 1},  // and as BS
      {"\t", "\t", 1},
      {"\x03", "\x03", 1},     // a Ctrl letter as its code
      {"\x1b[A", ext(72), 3},  // arrows
      {"\x1b[B", ext(80), 3},
      {"\x1b[C", ext(77), 3},
      {"\x1b[D", ext(75), 3},
      {"\x1bOA", ext(72), 3},  // application cursor mode
      {"\x1b[H", ext(71), 3},  // Home / End, both forms
      {"\x1b[F", ext(79), 3},
      {"\x1b[1~", ext(71), 4},
      {"\x1b[4~", ext(79), 4},
      {"\x1b[7~", ext(71), 4},  // rxvt Home
      {"\x1b[2~", ext(82), 4},  // Ins, Del
      {"\x1b[3~", ext(83), 4},
      {"\x1b[5~", ext(73), 4},  // PgUp, PgDn
      {"\x1b[6~", ext(81), 4},
      {"\x1b[Z", ext(15), 3},  // Shift-Tab
      {"\x1bOP", ext(59), 3},  // F1-F4 as SS3
      {"\x1bOS", ext(62), 3},
      {"\x1b[11~", ext(59), 5},  // F1-F5 as CSI n ~
      {"\x1b[15~", ext(63), 5},
      {"\x1b[17~", ext(64), 5},  // F6-F10 skip 16
      {"\x1b[21~", ext(68), 5},
      {"\x1b[23~", ext(133), 5},  // F11, F12
      {"\x1b[24~", ext(134), 5},
      {"\x1b[[A", ext(59), 4},  // Linux console F1, F5
      {"\x1b[[E", ext(63), 4},
      {"\x1b[1;5F", ext(117), 6},  // Ctrl-End
      {"\x1b[6;5~", ext(118), 6},  // Ctrl-PgDn
      {"\x1b[1;5H", ext(119), 6},  // Ctrl-Home
      {"\x1b[5;5~", ext(132), 6},  // Ctrl-PgUp
      {"\x1b[8^", ext(117), 4},    // rxvt Ctrl-End
      {"\x1b[5^", ext(132), 4},    // rxvt Ctrl-PgUp
      {"\x1bq", ext(16), 2},       // Alt-Q, Alt-S, Alt-H by scan code
      {"\x1bS", ext(31), 2},
      {"\x1bh", ext(35), 2},
      {"\x1b"
       "1",
       ext(59), 2},  // Esc 1 ... 0 = F1 ... F10
      {"\x1b"
       "0",
       ext(68), 2},
      {"\x1b\x1b", "\x1b", 1},      // Esc Esc: the first is the Esc key
      {"\x1b*", "\x1b", 1},         // Esc and a symbol: Esc, the symbol on its own
      {"\xc3\xa9", "\x82", 2},      // typed UTF-8 in CP437: e acute
      {"\xe2\x96\x91", "\xb0", 3},  // light shade
      {"\xe2\x82\xac", "", 3},      // the euro sign has no CP437 character
      {"\x80", "", 1},              // a stray continuation byte
      {"", "", 1},                  // "" stands for NUL here: ignored
      {"\x1b[1;2A", "", 6},         // Shift-Up: no key of the system
      {"\x1b[200~", "", 6},         // bracketed paste start
      {"\x1b[?1;2c", "", 7},        // a terminal's answer
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes[0] == '\0' ? std::string(1, '\0') : std::string(c.bytes);
    SCOPED_TRACE(testing::PrintToString(bytes));
    Decoded d = decode_key(bytes, false);
    if (c.key.empty()) {
      EXPECT_EQ(d.status, DecodeStatus::ignored);
    } else {
      EXPECT_EQ(d.status, DecodeStatus::key);
      EXPECT_EQ(d.key, c.key);
    }
    EXPECT_EQ(d.used, c.used);
  }
}

// F1-F10 with Shift, Ctrl or Alt reach the program as the PC keyboard
// delivered them: Shift-F1 84 ... F10 93, Ctrl 94-103, Alt 104-113.
TEST(KeyDecoder, ModifiedFunctionKeysGiveThePcCodes) {
  // What xterm and tmux send for F1 ... F10: "Esc [" number ";" modifier
  // and a final byte.
  struct FKey {
    const char* number;
    char final;
  };
  const FKey f_keys[] = {{"1", 'P'},  {"1", 'Q'},  {"1", 'R'},  {"1", 'S'},  {"15", '~'},
                         {"17", '~'}, {"18", '~'}, {"19", '~'}, {"20", '~'}, {"21", '~'}};
  struct Modifier {
    int mod;
    int first;
  };
  const Modifier modifiers[] = {{2, 84}, {5, 94}, {3, 104}};  // Shift, Ctrl, Alt
  for (const Modifier& m : modifiers) {
    for (int f = 0; f < 10; ++f) {
      const std::string seq =
          "\x1b[" + std::string(f_keys[f].number) + ";" + std::to_string(m.mod) + f_keys[f].final;
      SCOPED_TRACE(testing::PrintToString(seq));
      Decoded d = decode_key(seq, false);
      EXPECT_EQ(d.status, DecodeStatus::key);
      EXPECT_EQ(d.key, ext(m.first + f));
      EXPECT_EQ(d.used, seq.size());
    }
  }
  const Case others[] = {
      {"\x1bO2P", ext(84), 4},    // older xterm: the modifier inside SS3
      {"\x1bO5S", ext(97), 4},    // Ctrl-F4
      {"\x1bO3Q", ext(105), 4},   // Alt-F2
      {"\x1b[11^", ext(94), 5},   // rxvt Ctrl-F1
      {"\x1b[21^", ext(103), 5},  // rxvt Ctrl-F10
      {"\x1b[25~", ext(86), 5},   // Linux console and rxvt Shift-F3 ... Shift-F10
      {"\x1b[26~", ext(87), 5},
      {"\x1b[28~", ext(88), 5},
      {"\x1b[29~", ext(89), 5},
      {"\x1b[31~", ext(90), 5},
      {"\x1b[32~", ext(91), 5},
      {"\x1b[33~", ext(92), 5},
      {"\x1b[34~", ext(93), 5},
      {"\x1b[27~", "", 5},  // no key between them
      {"\x1b[30~", "", 5},
      {"\x1b[1;6P", "", 6},   // Ctrl-Shift-F1: no key of the system
      {"\x1b[15;4~", "", 7},  // Shift-Alt-F5
      {"\x1b[23;2~", "", 7},  // Shift-F11: not a key the system reads
      {"\x1b[25;5~", "", 7},  // a shifted console key with another modifier
      {"\x1bO2A", "", 4},     // Shift-Up as SS3
      // rxvt sends Alt with a key as Esc before the key's own sequence.
      {"\x1b\x1b[11~", ext(104), 6},
      {"\x1b\x1b[12~", ext(105), 6},
      {"\x1b\x1b[13~", ext(106), 6},
      {"\x1b\x1b[14~", ext(107), 6},
      {"\x1b\x1b[15~", ext(108), 6},
      {"\x1b\x1b[17~", ext(109), 6},
      {"\x1b\x1b[18~", ext(110), 6},
      {"\x1b\x1b[19~", ext(111), 6},
      {"\x1b\x1b[20~", ext(112), 6},
      {"\x1b\x1b[21~", ext(113), 6},
      {"\x1b\x1bOP", ext(104), 4},  // Alt-F1 in application mode
      {"\x1b\x1b[A", "\x1b", 1},    // Alt-Up: no key of the system; Esc, then Up
  };
  for (const Case& c : others) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    Decoded d = decode_key(c.bytes, false);
    if (c.key.empty()) {
      EXPECT_EQ(d.status, DecodeStatus::ignored);
    } else {
      EXPECT_EQ(d.status, DecodeStatus::key);
      EXPECT_EQ(d.key, c.key);
    }
    EXPECT_EQ(d.used, c.used);
  }
  EXPECT_EQ(decode_key("\x1bO2", false).status, DecodeStatus::incomplete);
  EXPECT_EQ(decode_key("\x1bO2", true).status, DecodeStatus::ignored);
  // Half of rxvt's Alt-F1 waits for the rest; after the delay the first
  // Esc is the Esc key, the rest stands on its own.
  for (const char* cut : {"\x1b\x1b[", "\x1b\x1b[1", "\x1b\x1bO"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(cut)));
    EXPECT_EQ(decode_key(cut, false).status, DecodeStatus::incomplete);
    Decoded d = decode_key(cut, true);
    EXPECT_EQ(d.key, "\x1b");
    EXPECT_EQ(d.used, 1u);
  }
}

TEST(KeyDecoder, CutSequencesWaitThenCountAsTheyStand) {
  struct Cut {
    const char* bytes;
    std::string final_key;  // "" = dropped
  };
  const Cut cases[] = {
      {"\x1b", "\x1b"},                      // a lone Esc after the delay is Esc
      {"\x1b[", ""},                         // a cut CSI is dropped
      {"\x1b[1;5", ""}, {"\x1bO", ext(24)},  // Esc O is Alt-O
      {"\xc3", ""},                          // half a UTF-8 character
  };
  for (const Cut& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode_key(c.bytes, false).status, DecodeStatus::incomplete);
    Decoded d = decode_key(c.bytes, true);
    EXPECT_EQ(d.key, c.final_key);
    EXPECT_EQ(d.used, std::string(c.bytes).size());
  }
}

TEST(KeyDecoder, KeyCodesOfKeyTexts) {
  EXPECT_EQ(key_code(""), 0);
  EXPECT_EQ(key_code("\r"), 13);
  EXPECT_EQ(key_code("\xe1"), 0xE1);  // a CP437 letter is not negative
  EXPECT_EQ(key_code(ext(72)), 72);
  EXPECT_EQ(key_code(ext(132)), 132);
  EXPECT_EQ(alt_letter_scan_code('m'), 50);
  EXPECT_EQ(alt_letter_scan_code('1'), 0);
}

}  // namespace
}  // namespace platform::keyboard
