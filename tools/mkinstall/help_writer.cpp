// help_writer.cpp: the help-file records of mkinstall and the file they go
// into. The topics themselves are exception_help.cpp's (status numbers)
// and product_help.cpp's (screens).
//
// A help record, 83 bytes; key 0 is bytes 1-7 (topic, field, line):
//   BYTES   CONTENT
//   1-5     topic, blank-padded
//   6       field number, one binary byte (0: the whole screen)
//   7       line number, one binary byte; 0 marks the header record
//   8-83    76 characters of text, blank-padded; in the header record
//           bytes 8-11 are binary: text width, lines per page, number of
//           pages, left column of the text
#include "tools/mkinstall/help_writer.h"

#include "tools/mkinstall/installation.h"
#include "tools/mkinstall/record_writer.h"

namespace tools::mkinstall {
namespace {

constexpr int kRecordBytes = 83;
constexpr int kTextBytes = 76;
constexpr int kKeyBytes = 7;
static_assert(5 + 1 + 1 + kTextBytes == kRecordBytes);
static_assert(5 + 1 + 1 == kKeyBytes);

constexpr size_t kMaxLines = 255;

std::string record(const HelpText& t, size_t line, const std::string& text) {
  std::string topic = t.topic.substr(0, 5);
  topic.resize(5, ' ');
  std::string body = text.substr(0, kTextBytes);
  body.resize(kTextBytes, ' ');
  return topic + static_cast<char>(t.field) + static_cast<char>(line) + body;
}

}  // namespace

int help_records(const std::vector<HelpText>& topics, std::vector<std::string>& records,
                 std::string& error) {
  records.clear();
  for (const HelpText& t : topics) {
    const size_t lines = t.lines.size();
    if (lines > kMaxLines) {
      error = "help topic " + t.topic + " has more than 255 lines";
      return 1;
    }
    const size_t per_page = t.lines_per_page == 0 ? 1 : t.lines_per_page;
    const size_t pages = lines == 0 ? 1 : (lines + per_page - 1) / per_page;
    const std::string header{static_cast<char>(t.width), static_cast<char>(t.lines_per_page),
                             static_cast<char>(pages), static_cast<char>(t.left)};
    records.push_back(record(t, 0, header));
    for (size_t i = 0; i < lines; ++i) records.push_back(record(t, i + 1, t.lines[i]));
  }
  return 0;
}

int write_help_file(std::string_view dos_path, const std::vector<HelpText>& topics,
                    std::string& error) {
  std::vector<std::string> records;
  if (help_records(topics, records, error) != 0) return 1;
  RecordFileSpec spec;
  spec.record_length = kRecordBytes;
  spec.keys = 1;
  spec.segments = {RecordKeySegment{1, kKeyBytes, false, false, false, 0}};
  return write_record_file(dos_path, spec, records, error);
}

}  // namespace tools::mkinstall
