// exception_help.cpp: the exception help file of an installation,
// "TXFSEH" + field 7 in the common directory: one topic per status number
// that the program-exception screen explains, written through
// record_writer.h. Reading it is the help viewer's (lib/ui).
//
// A help record, 83 bytes; key 0 is bytes 1-7 (topic, field, line):
//   BYTES   CONTENT
//   1-5     topic: the status as five digits with leading zeros
//   6       field number, one binary byte (0: the whole topic)
//   7       line number, one binary byte; 0 marks the header record
//   8-83    76 characters of text, blank-padded; in the header record
//           bytes 8-11 are binary: text width, lines per page, number of
//           pages, left column of the text
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/mkinstall/installation.h"
#include "tools/mkinstall/record_writer.h"

namespace tools::mkinstall {
namespace {

constexpr int kRecordBytes = 83;
constexpr int kTextBytes = 76;
constexpr int kKeyBytes = 7;
static_assert(5 + 1 + 1 + kTextBytes == kRecordBytes);
static_assert(5 + 1 + 1 == kKeyBytes);

// The window of every topic: 60 columns from column 10, 8 lines a page;
// no text below is longer than one page.
constexpr int kWidth = 60;
constexpr int kLinesPerPage = 8;
constexpr int kLeftColumn = 10;

struct StatusTopic {
  const char* topic;
  std::vector<const char*> lines;
};

const std::vector<StatusTopic>& status_topics() {
  static const std::vector<StatusTopic> topics = {
      {"00053",
       {"FILE NOT FOUND", "", "A file the program needs is missing. The lines LAST",
        "DOSFile and LAST BTRIEVE below name the file. Check that",
        "the product is installed completely, then start the", "program again."}},
      {"00057",
       {"DEVICE I/O ERROR", "", "The disk or the device could not be read or written.",
        "Check the drive and its connection, then try again."}},
      {"00061",
       {"DISK FULL", "", "There is no room left on the disk. Delete the work files",
        "you no longer need (Utilities, Delete Work Files) or free",
        "space on the drive, then try again."}},
      {"00068",
       {"DEVICE UNAVAILABLE", "", "The drive or device named is not available on this",
        "workstation. Check the drive letters of the installation", "and the network connection."}},
      {"00070",
       {"PERMISSION DENIED", "", "The disk is write-protected, the file is read-only, or",
        "you have no rights to the directory. Ask your network",
        "supervisor for rights to the product's directories."}},
      {"00071",
       {"DRIVE NOT READY", "", "The drive did not answer. Check that the disk is in",
        "place and the drive is connected, then try again."}},
      {"19012",
       {"DATA FILE NOT FOUND", "", "A data file of the record manager is missing. The line",
        "LAST BTRIEVE below names it. Reinstall the product or",
        "restore the file from your backup."}},
      {"19085",
       {"FILE LOCKED", "", "Another workstation is using the file. Wait until it has",
        "finished, then try again. If no one else is working,",
        "start that workstation's program again to release it."}},
  };
  return topics;
}

std::string text_of(const std::string& text) {
  std::string out = text.substr(0, kTextBytes);
  out.resize(kTextBytes, ' ');
  return out;
}

std::string record(const char* topic, int line, const std::string& text) {
  return std::string(topic, 5) + '\0' + static_cast<char>(line) + text_of(text);
}

// The header and the lines of each topic, in key order.
std::vector<std::string> help_records() {
  std::vector<std::string> records;
  for (const StatusTopic& t : status_topics()) {
    const int lines = static_cast<int>(t.lines.size());
    const int pages = (lines + kLinesPerPage - 1) / kLinesPerPage;
    std::string header{static_cast<char>(kWidth), static_cast<char>(kLinesPerPage),
                       static_cast<char>(pages), static_cast<char>(kLeftColumn)};
    records.push_back(record(t.topic, 0, header));
    for (int i = 0; i < lines; ++i) records.push_back(record(t.topic, i + 1, t.lines[i]));
  }
  return records;
}

}  // namespace

int field7(const InstallLayout& layout, std::string& suffix, std::string& error) {
  const std::string master =
      layout.host_path(layout.system_dir()) + "/" + layout.product + "FDSCTL";
  std::ifstream in(master, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 70) {
    error = "cannot read field 7 from " + master;
    return 1;
  }
  suffix = bytes.substr(60, 10);
  while (!suffix.empty() && suffix.back() == ' ') suffix.pop_back();
  return 0;
}

int write_exception_help(const InstallLayout& layout, std::string& error) {
  std::string suffix;
  if (field7(layout, suffix, error) != 0) return 1;
  RecordFileSpec spec;
  spec.record_length = kRecordBytes;
  spec.keys = 1;
  spec.segments = {RecordKeySegment{1, kKeyBytes, false, false, false, 0}};
  return write_record_file(layout.common_dir() + "\\TXFSEH" + suffix, spec, help_records(), error);
}

}  // namespace tools::mkinstall
