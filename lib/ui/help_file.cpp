// help_file.cpp: the help files as the viewers read them: the record and
// its header (layout tabled in help.h), the key prefix, the name rules,
// and the open, read and close through BtrieveFar. The viewers pass the
// record manager's statuses back and have no error handler of their own.
#include <algorithm>

#include "lib/data/btrieve_far.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/help.h"

namespace lib::ui {

namespace {

namespace sys = lib::system;
using lib::data::BtrieveFar;
using lib::data::Op;

constexpr int16_t kOpenNormal = 0;

// A record is 5 + 1 + 1 + 76 = 83 bytes; changing one size alone stops the build here.
static_assert(5 + 1 + 1 + kHelpTextBytes == kHelpRecordBytes);
static_assert(5 + 1 + 1 == kHelpKeyBytes);

}  // namespace

// Topic and Text are cut or blank-padded, so the result is 83 bytes whatever the fields hold, and
// callers can take its first 7 bytes as the record's key.
std::string encode_help_record(const HelpRecord& record) {
  std::string topic = record.Topic.substr(0, 5);
  topic.resize(5, ' ');
  std::string text = record.Text.substr(0, kHelpTextBytes);
  text.resize(kHelpTextBytes, ' ');
  return topic + static_cast<char>(record.FieldNo) + static_cast<char>(record.LineNo) + text;
}

HelpRecord decode_help_record(std::string_view bytes) {
  std::string full(bytes.substr(0, kHelpRecordBytes));
  // The padding makes the fixed offsets below valid for a short or empty input, and leaves Text 76
  // characters long, which help_header_of needs to index its first four.
  full.resize(kHelpRecordBytes, '\0');
  HelpRecord r;
  r.Topic = full.substr(0, 5);
  r.FieldNo = static_cast<uint8_t>(full[5]);
  r.LineNo = static_cast<uint8_t>(full[6]);
  r.Text = full.substr(7);
  return r;
}

HelpHeader help_header_of(const HelpRecord& header) {
  HelpHeader h;
  // The cast to unsigned keeps a byte above 127 positive where char is signed: 0xC8 reads as 200,
  // not -56.
  h.Width = static_cast<uint8_t>(header.Text[0]);
  h.Lines = static_cast<uint8_t>(header.Text[1]);
  h.Pages = static_cast<uint8_t>(header.Text[2]);
  h.LeftCol = static_cast<uint8_t>(header.Text[3]);
  return h;
}

HelpHeader widened_help_header(HelpHeader header) {
  if (header.Width < kHelpMinWidth) {
    // The right edge stays put: width 20 at column 30 becomes width 31 at column 19, and both end
    // before column 50. LeftCol must be computed before Width is overwritten.
    header.LeftCol = static_cast<int16_t>(header.LeftCol - (kHelpMinWidth - header.Width));
    header.Width = kHelpMinWidth;
  }
  return header;
}

std::string help_key_prefix(std::string_view topic, int16_t field) {
  std::string prefix(topic.substr(0, 5));
  prefix.resize(5, ' ');
  // Only the low byte of field is kept, so 300 becomes 44. Callers append the line byte to
  // complete the 7-byte key.
  prefix += static_cast<char>(static_cast<uint16_t>(field) & 0xFF);
  return prefix;
}

// Both built names contain "FSHL", so a failure with the default file reaches the operator as the
// error box of report_help_failure.
std::string help_file_name(std::string_view given) {
  if (!given.empty()) return std::string(given);
  if (sys::CommonInOwnDir() != 0) return sys::CommonDir() + "TXFSHL" + sys::GetSysField(7);
  const std::string product = sys::GetSysField(18);
  const std::string suffix = sys::GetSysField(product == "UT" ? 126 : 7);
  return sys::SystemDir() + product + "FSHL" + suffix;
}

ProcStatus open_help_file(const std::string& name, int16_t& file_no) noexcept {
  try {
    file_no = 0;
    int16_t len = 0;
    std::string key = name + " ";
    return BtrieveFar(Op::kOpen, file_no, nullptr, len, key, kOpenNormal);
  } catch (...) {
    return sys::kOutOfStringSpace;
  }
}

void close_help_file(int16_t& file_no) noexcept {
  // Slot 0 means nothing is open, so a second close, or one after a failed open, does nothing.
  if (file_no == 0) return;
  int16_t len = 0;
  std::string key;
  (void)BtrieveFar(Op::kClose, file_no, nullptr, len, key, 0);
  file_no = 0;
}

ProcStatus read_help_record(int16_t op, int16_t file_no, std::string& key,
                            HelpRecord& record) noexcept {
  try {
    if (key.size() < static_cast<size_t>(kHelpKeyBytes)) key.resize(kHelpKeyBytes, '\0');
    std::string buffer(kHelpRecordBytes, '\0');
    int16_t len = kHelpRecordBytes;
    const ProcStatus rc = BtrieveFar(op, file_no, buffer.data(), len, key, 0);
    if (rc == 0) {
      // The clamp comes before the cast because a negative length would turn into a huge size.
      buffer.resize(static_cast<size_t>(std::clamp<int16_t>(len, 0, kHelpRecordBytes)));
      // After a failed read, record keeps its earlier contents.
      record = decode_help_record(buffer);
    }
    return rc;
  } catch (...) {
    return sys::kOutOfStringSpace;
  }
}

ProcStatus read_help_header(int16_t file_no, const std::string& prefix,
                            HelpHeader& header) noexcept {
  try {
    // The appended NUL is line number 0, the header's; as a char it is really added, while the
    // literal "\0" would add nothing.
    std::string key = prefix + '\0';
    HelpRecord record;
    const ProcStatus rc = read_help_record(5, file_no, key, record);
    if (rc == 0) header = help_header_of(record);
    return rc;
  } catch (...) {
    return sys::kOutOfStringSpace;
  }
}

void report_help_failure(const std::string& name, std::string_view topic, int16_t& field,
                         ProcStatus status) noexcept {
  try {
    if (name.find("FSHL") == std::string::npos) {
      // The status replaces the field number here, so a caller needing the number afterwards must
      // keep a copy.
      field = status;
      return;
    }
    ErrorBox("Help is not available (" + std::string(topic) + "/" + sys::NumText(field) + "/" +
             sys::NumText(status) + ")");
  } catch (...) {
  }
}

}  // namespace lib::ui
