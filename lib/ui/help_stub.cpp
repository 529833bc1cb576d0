// help_stub.cpp: ShowHelp until the help viewer is built. It finds the
// help file and the topic's header record as the viewer will, and answers
// a missing file or topic the way the viewer does: the error box for a
// product help file, the status in field for any other file (the
// exception screen offers F1 only when that stays 0). A topic that is
// there shows nothing yet, and the caller's arguments come back as they
// were.
#include <cstdint>
#include <string>

#include "lib/data/btrieve_far.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/help.h"

namespace lib::ui {

namespace {

namespace sys = lib::system;
using lib::data::BtrieveFar;

// Help file, one record a line of text (83 bytes; key 0 = bytes 1-7):
//   BYTES   CONTENT
//   1-5     topic, blank-padded
//   6       field number, binary
//   7       line number, binary; 0 = the header record
//   8-83    text (in the header: width, lines, pages, left column)
constexpr int16_t kHelpRecordBytes = 83;
constexpr int16_t kOpOpen = 0;
constexpr int16_t kOpClose = 1;
constexpr int16_t kOpGetEqual = 5;

// "" names the product's help file: the common software's own when it
// has its own directory, else the product's in the system directory,
// whose suffix for "UT" is the operator's field 126.
std::string help_file_name(const std::string& given) {
  if (!given.empty()) return given;
  if (sys::CommonInOwnDir() != 0) return sys::CommonDir() + "TXFSHL" + sys::GetSysField(7);
  const std::string product = sys::GetSysField(18);
  const std::string suffix = sys::GetSysField(product == "UT" ? 126 : 7);
  return sys::SystemDir() + product + "FSHL" + suffix;
}

// Opens the file read only, looks up the header of topic and field, and
// closes it again on every path: 0, or the wrapper's status.
sys::ProcStatus find_topic(const std::string& name, const std::string& topic, int16_t field) {
  int16_t file_no = 0;
  int16_t len = 0;
  std::string key = name + " ";
  sys::ProcStatus rc = BtrieveFar(kOpOpen, file_no, nullptr, len, key, 0);
  if (rc != 0) return rc;
  key = topic.substr(0, 5);
  key.resize(5, ' ');
  key += static_cast<char>(static_cast<uint16_t>(field) & 0xFF);
  key += '\0';
  char record[kHelpRecordBytes] = {};
  len = kHelpRecordBytes;
  rc = BtrieveFar(kOpGetEqual, file_no, record, len, key, 0);
  len = 0;
  std::string no_key;
  (void)BtrieveFar(kOpClose, file_no, nullptr, len, no_key, 0);
  return rc;
}

HelpViewer program_viewer = nullptr;

}  // namespace

void SetHelpViewer(HelpViewer viewer) noexcept {
  program_viewer = viewer;
}

void ShowHelp(std::string& topic, int16_t& field, std::string& help_file) noexcept {
  if (program_viewer != nullptr) {
    program_viewer(topic, field, help_file);
    return;
  }
  try {
    const std::string name = help_file_name(help_file);
    const sys::ProcStatus rc = find_topic(name, topic, field);
    if (rc == 0) return;
    if (name.find("FSHL") == std::string::npos) {
      field = static_cast<int16_t>(rc);
      return;
    }
    ErrorBox("Help is not available (" + topic + "/" + sys::NumText(static_cast<long>(field)) +
             "/" + sys::NumText(static_cast<long>(rc)) + ")");
  } catch (...) {
  }
}

}  // namespace lib::ui
