// help_writer.h: writes help files (the product's help and the exception
// help) for an installation: each topic's header record and its lines, in
// key order, through record_writer.h. Reading them is the help viewer's
// (lib/ui/help.h), which holds the same layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools::mkinstall {

// One topic and field of a help file and its text, one line each (at
// most 76 characters; the window shows the first width), and its window.
struct HelpText {
  std::string topic;  // up to 5 characters
  uint8_t field = 0;  // 0: the screen as a whole
  std::vector<std::string> lines;
  uint8_t width = 60;  // text columns
  uint8_t lines_per_page = 8;
  uint8_t left = 10;  // left column of the text
};

// The help records of the topics, in key order. 0, or 1 with a reason
// when a topic holds more lines than line numbers of one byte allow.
int help_records(const std::vector<HelpText>& topics, std::vector<std::string>& records,
                 std::string& error);

// Creates the help file dos_path (replacing one that is there) with the
// topics. 0, or 1 with a reason in error.
int write_help_file(std::string_view dos_path, const std::vector<HelpText>& topics,
                    std::string& error);

}  // namespace tools::mkinstall
