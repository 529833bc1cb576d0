// sd_layout.cpp: the byte layouts of SD formats (tabled in sd_format.h):
// the "F" and "S" records' fixed parts, the packed descriptors and layout
// entries, the edit lists, and the 106-byte header and 27-byte descriptor
// of the format cache. Every reader here checks each offset against the
// bytes it was given: a short or damaged record yields zeros, never a read
// past its end.
#include <algorithm>

#include "lib/data/sd_format.h"
#include "platform/memory/byte_layout.h"

namespace lib::data {

namespace {

using platform::memory::get_le;
using platform::memory::put_le;

// A byte and a little-endian word of a record; 0 past its end.
uint8_t byte_at(std::string_view b, size_t at) {
  return at < b.size() ? static_cast<uint8_t>(b[at]) : 0;
}
int16_t word_at(std::string_view b, size_t at) {
  if (at + 2 > b.size()) return static_cast<int16_t>(byte_at(b, at));
  return static_cast<int16_t>(platform::memory::get_u16_le(b, at));
}
std::string text_at(std::string_view b, size_t at, size_t len) {
  std::string out(len, '\0');
  for (size_t i = 0; i < len; ++i) out[i] = static_cast<char>(byte_at(b, at + i));
  return out;
}
void put_word(std::string& b, size_t at, int16_t v) {
  put_le(b, at, static_cast<uint16_t>(v), 2);
}
int16_t flag(bool set) {
  return set ? int16_t{-1} : int16_t{0};
}

}  // namespace

// The offsets must stay in step with UnpackSDHeader. The fields are packed without padding: the
// single byte Kind at 4 puts the words after it at odd offsets.
std::string PackSDHeader(const SDHeader& h) {
  std::string b(kSDHeaderBytes, '\0');
  // Replaces 2 bytes with exactly 2. A replacement of another length would resize b and shift
  // every field after it; Title and Spare are handled in the same way.
  b.replace(0, 2, text_at(h.Type, 0, 2));
  put_word(b, 2, h.Number);
  b[4] = h.Kind;
  put_word(b, 5, h.TotalLength);
  put_word(b, 7, h.SDRecLen);
  put_word(b, 9, h.Count1);
  put_word(b, 11, h.Count2);
  put_word(b, 13, h.LayoutPos);
  put_word(b, 15, h.ListPos);
  put_word(b, 17, h.FormatFlag);
  b.replace(19, 30, text_at(h.Title, 0, 30));
  b[49] = h.FileKind;
  for (size_t i = 0; i < 4; ++i) put_word(b, 50 + 2 * i, h.Numbers[i]);
  b.replace(58, 20, text_at(h.Spare, 0, 20));
  put_word(b, 78, h.FNumber);
  for (size_t i = 0; i < 8; ++i) put_word(b, 80 + 2 * i, h.KeyFields[i]);
  b[96] = h.FChars[0];
  b[97] = h.FChars[1];
  for (size_t i = 0; i < 4; ++i) put_word(b, 98 + 2 * i, h.FNumbers[i]);
  return b;
}

// Texts come back at full width: a 10-character Title that was packed returns as 30 bytes, the
// last 20 of them NUL.
SDHeader UnpackSDHeader(std::string_view b) {
  SDHeader h;
  h.Type = text_at(b, 0, 2);
  h.Number = word_at(b, 2);
  h.Kind = static_cast<char>(byte_at(b, 4));
  h.TotalLength = word_at(b, 5);
  h.SDRecLen = word_at(b, 7);
  h.Count1 = word_at(b, 9);
  h.Count2 = word_at(b, 11);
  h.LayoutPos = word_at(b, 13);
  h.ListPos = word_at(b, 15);
  h.FormatFlag = word_at(b, 17);
  h.Title = text_at(b, 19, 30);
  h.FileKind = static_cast<char>(byte_at(b, 49));
  for (size_t i = 0; i < 4; ++i) h.Numbers[i] = word_at(b, 50 + 2 * i);
  h.Spare = text_at(b, 58, 20);
  h.FNumber = word_at(b, 78);
  for (size_t i = 0; i < 8; ++i) h.KeyFields[i] = word_at(b, 80 + 2 * i);
  h.FChars = {static_cast<char>(byte_at(b, 96)), static_cast<char>(byte_at(b, 97))};
  for (size_t i = 0; i < 4; ++i) h.FNumbers[i] = word_at(b, 98 + 2 * i);
  return h;
}

// Each flag takes a whole word here, unlike the single bit it has in a format record, so this form
// is 27 bytes against 8 there.
std::string PackSDDescriptor(const SDFieldDescriptor& f) {
  std::string b(kSDDescriptorBytes, '\0');
  for (size_t i = 0; i < 8; ++i) put_word(b, 2 * i, f.Flags[i]);
  put_word(b, 16, f.FieldType);
  put_word(b, 18, f.FieldLength);
  put_word(b, 20, f.Decimals);
  b[22] = f.AttrChar;
  put_word(b, 23, f.AttrWord);
  put_word(b, 25, f.RecordPos);
  return b;
}

SDFieldDescriptor UnpackSDDescriptor(std::string_view b) {
  SDFieldDescriptor f;
  for (size_t i = 0; i < 8; ++i) f.Flags[i] = word_at(b, 2 * i);
  f.FieldType = word_at(b, 16);
  f.FieldLength = word_at(b, 18);
  f.Decimals = word_at(b, 20);
  f.AttrChar = static_cast<char>(byte_at(b, 22));
  f.AttrWord = word_at(b, 23);
  f.RecordPos = word_at(b, 25);
  return f;
}

// Fills the same structure as UnpackSDHeader from a tighter layout, so the offsets differ: Number
// is one byte here, which moves Kind to 3 and TotalLength to 4. The two sets of offsets are not
// interchangeable.
SDHeader HeaderFromFRecord(std::string_view r) {
  SDHeader h;
  h.Type = text_at(r, 0, 2);
  h.Number = byte_at(r, 2);
  h.Kind = static_cast<char>(byte_at(r, 3));
  h.TotalLength = word_at(r, 4);
  h.SDRecLen = word_at(r, 6);
  h.Count1 = word_at(r, 8);
  h.Count2 = word_at(r, 10);
  h.LayoutPos = word_at(r, 12);
  h.ListPos = word_at(r, 14);
  h.FormatFlag = flag((byte_at(r, 16) & 1) != 0);
  h.Title = text_at(r, 17, 30);
  h.FileKind = static_cast<char>(byte_at(r, 47));
  for (size_t i = 0; i < 4; ++i) h.Numbers[i] = byte_at(r, 48 + i);
  // FileKind decides how the 8 bytes from 72 are read, so it has to be set before this test. In
  // the other branch FNumber, FChars and FNumbers keep their defaults.
  if (h.FileKind == 'F') {
    h.FNumber = byte_at(r, 72);
    // Bit 0 belongs to element 0: a byte of 5 sets KeyFields[0] and KeyFields[2] to -1 and the
    // others to 0.
    for (int k = 0; k < 8; ++k) h.KeyFields[k] = flag(((byte_at(r, 73) >> k) & 1) != 0);
    h.FChars = {static_cast<char>(byte_at(r, 74)), static_cast<char>(byte_at(r, 75))};
    for (size_t i = 0; i < 4; ++i) h.FNumbers[i] = byte_at(r, 76 + i);
  } else {
    // Here the key fields are plain byte values from 0 to 255, not -1/0 flags.
    for (size_t i = 0; i < 8; ++i) h.KeyFields[i] = byte_at(r, 72 + i);
  }
  return h;
}

SDFieldLayout UnpackLayoutEntry(std::string_view e) {
  SDFieldLayout l;
  l.PlusOnly = flag((byte_at(e, 0) & 1) != 0);
  l.Flag2 = flag((byte_at(e, 0) & 2) != 0);
  l.Row = byte_at(e, 1);
  l.Col = byte_at(e, 2);
  l.Marker = byte_at(e, 3);
  l.LayoutChar = static_cast<char>(byte_at(e, 4));
  l.ListNo = byte_at(e, 5);
  l.LayoutWord = word_at(e, 6);
  return l;
}

SDScreenInfo UnpackScreenInfo(std::string_view b) {
  SDScreenInfo s;
  s.Type = text_at(b, 0, 2);
  s.Number = byte_at(b, 2);
  s.Kind = static_cast<char>(byte_at(b, 3));
  s.TotalLength = word_at(b, 4);
  s.Word6 = word_at(b, 6);
  s.LineCount = word_at(b, 8);
  s.Word10 = word_at(b, 10);
  s.Byte12 = byte_at(b, 12);
  return s;
}

// destination gets count elements even when source is too short for them; those not reached keep
// their defaults. If the allocation fails it is left empty, so its size can be below count.
void UnpackPosRecords(int16_t count, std::string_view source,
                      std::vector<SDFieldDescriptor>& destination) noexcept {
  try {
    // A negative count must become 0 before the cast, or it would turn into an enormous size.
    destination.assign(static_cast<size_t>(std::max<int16_t>(count, 0)), SDFieldDescriptor{});
  } catch (...) {
    destination.clear();
    return;
  }
  for (size_t i = 0; i < destination.size(); ++i) {
    const size_t at = kSDFixedBytes + 8 * i;
    // Only complete 8-byte entries are unpacked: with 20 bytes after the fixed part, two
    // descriptors are filled and the last 4 bytes are ignored.
    if (at + 8 > source.size()) break;
    SDFieldDescriptor& f = destination[i];
    const uint8_t bits = byte_at(source, at);
    for (int k = 0; k < 8; ++k)
      if (((bits >> k) & 1) != 0) f.Flags[static_cast<size_t>(k)] = -1;
    f.FieldType = byte_at(source, at + 1);
    f.FieldLength = byte_at(source, at + 2);
    f.Decimals = byte_at(source, at + 3);
    f.AttrChar = static_cast<char>(byte_at(source, at + 4));
    f.AttrWord = byte_at(source, at + 5);
    f.RecordPos = word_at(source, at + 6);
  }
}

// Writes into the shared SDFormat, replacing the layout and lists of the format before. On -1,
// whatever was unpacked up to that point stays there.
int16_t UnpackLayoutAndLists(const SDHeader& h, std::string_view record) noexcept {
  try {
    // Added in 32 bits, since two 16-bit counts such as 20000 and 20000 would not fit in 16.
    const int32_t fields = std::max(0, int32_t{h.Count1} + h.Count2);
    SDFormat.Layout.assign(static_cast<size_t>(fields), SDFieldLayout{});
    SDFormat.Lists.clear();
    SDFormat.ListTexts.clear();
    int16_t result = 0;
    int16_t highest = 0;
    for (int32_t i = 0; i < fields; ++i) {
      // LayoutPos counts from 1: position 1 is offset 0, and a position of 0 gives -1 for the
      // first entry, which the next test rejects.
      const int64_t at = int64_t{h.LayoutPos} - 1 + 8 * int64_t{i};
      if (at < 0 || at + 8 > static_cast<int64_t>(record.size())) {
        // Leaves the loop but not the function, so the lists named by the entries already read are
        // still loaded; the -1 is returned at the end.
        result = -1;
        break;
      }
      SDFieldLayout& l = SDFormat.Layout[static_cast<size_t>(i)];
      l = UnpackLayoutEntry(record.substr(static_cast<size_t>(at), 8));
      // The highest list number used by an entry is how many lists are read below; with none above
      // 0, no list is read.
      highest = std::max(highest, l.ListNo);
    }
    int64_t at = int64_t{h.ListPos} - 1;
    // The lists lie one behind the other, and each one's start follows from the length of the one
    // before. A list that does not fit therefore ends the reading. List k is stored at index k -
    // 1.
    for (int16_t k = 1; k <= highest; ++k) {
      if (at < 0 || at + 3 > static_cast<int64_t>(record.size())) return -1;
      SDListInfo info;
      info.Kind = record[static_cast<size_t>(at)];
      info.Count = byte_at(record, static_cast<size_t>(at) + 1);
      info.Width = byte_at(record, static_cast<size_t>(at) + 2);
      // Each item takes Width + 1 bytes, except that the last one lacks the extra byte: 3 items of
      // width 5 take 3 * 6 - 1 = 17 bytes. A Count of 0 would give -1 and is raised to 0.
      const int64_t len = std::max<int64_t>(0, int64_t{info.Count} * (info.Width + 1) - 1);
      at += 3;
      // Tested before either vector grows, so a list with a cut-off text adds nothing to Lists or
      // ListTexts.
      if (at + len > static_cast<int64_t>(record.size())) return -1;
      SDFormat.Lists.push_back(info);
      SDFormat.ListTexts.emplace_back(
          record.substr(static_cast<size_t>(at), static_cast<size_t>(len)));
      at += len;
    }
    return result;
  } catch (...) {
    return -1;
  }
}

}  // namespace lib::data
