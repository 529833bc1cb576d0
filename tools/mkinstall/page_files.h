// page_files.h: the page files (P files) of the demo installation's laser
// forms, and the page records they are made of, for the tests that need a
// P file of their own. Reading them is programs/setup/page_files.cpp's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::mkinstall {

// One firm field's default print position on a page (entry 180 + k).
struct FirmDefault {
  uint8_t line = 0;  // on a half-line page, 67-132 = (line - 66) and a half
  uint8_t column = 0;
  uint8_t width = 0;
};

struct DemoPage {
  std::string description;        // 20 characters, blank-padded
  int16_t line_code = 0;          // 132: half lines
  int16_t page_width = 80;        // print columns
  bool signature = false;         // flags bit 0
  std::vector<FirmDefault> firm;  // up to 20, firm fields 1 to 20
};

// One page record: 1040 bytes (narrow) or 1240 (wide, kind "1").
std::string page_record(const DemoPage& page, bool wide);

// The P files of one product's demo states and kinds, as written.
struct DemoPageFile {
  std::string state;  // "FD", "NY", ...
  std::string kind;   // "5" tax returns, "2" organizers, "1" wide pages
  std::vector<DemoPage> pages;
};
const std::vector<DemoPageFile>& demo_page_files();

}  // namespace tools::mkinstall
