// adapter.h: what the display adapter answers (equipment word, BIOS mode,
// display combination, EGA information, IOCTL rows), worked out from what
// the terminal is and from the TXVIDEO setting (its words: video.h). A
// pure function, so the rules are tested as a table; video.cpp holds the
// answers of the run.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::video {

// What is known of the terminal (or of the headless screen).
struct TerminalFacts {
  bool colours = true;  // the terminal shows colours
  int rows = 25;        // its rows
};

struct AdapterAnswers {
  uint16_t equipment_bits = 2;     // equipment word bits 4-5: 1/2 colour, 3 mono
  int mode = 3;                    // BIOS video mode
  int display_combination = 0x1A;  // AL after INT 10h AX=1A00h
  int ega_information = 0x03;      // BL after INT 10h AH=12h BL=10h (10h: no EGA)
  int terminal_rows = 25;          // rows the terminal offers (at least 25)
  int ioctl_rows = 25;             // IOCTL 440Ch rows; 0 = not supported
  bool rows_forced = false;        // rows= given: the terminal's size is not asked
  bool ioctl_forced = false;       // ioctl= given
};

// The answers for a terminal, with the TXVIDEO words applied in order.
// Unknown words and bad numbers are ignored; bad_words counts them (the
// caller warns once).
AdapterAnswers adapter_answers(const TerminalFacts& facts, std::string_view setting,
                               int& bad_words) noexcept;

}  // namespace platform::video
