// The format file: what mkinstall writes reads back through the reader
// (header, descriptors, layout, edit lists, screen text); the reader keeps
// its last format per file; the default file names.
#include "lib/data/sd_format.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/system/control_record.h"
#include "sd_fixture.h"

namespace {

using lib::data::ReadSDFormat;
using lib::data::SDFormat;
using lib::data::SDHeader;

// The fixture clears the call log after writing the format file, so the counts here hold only the
// calls of the test itself.
class SDFormatFile : public data_test::SDFixture {};

TEST_F(SDFormatFile, FirmFormatReadsBackAsWritten) {
  const int16_t file = open_sd();
  SDHeader h = wanted("SS", 5);
  ASSERT_EQ(ReadSDFormat(h, file, 0, 3), 0);
  EXPECT_EQ(h.Kind, 'F');
  EXPECT_EQ(h.SDRecLen, 256);
  EXPECT_EQ(h.Count1, 14);
  EXPECT_EQ(h.Count2, 0);
  EXPECT_EQ(h.Title, "Firm Information              ");
  EXPECT_EQ(h.FileKind, 'B');
  EXPECT_EQ(h.KeyFields, (std::array<int16_t, 8>{1, 2, 0, 0, 0, 0, 0, 0}));
  // The position counts from 1: 80 bytes and 14 entries of 8 bytes come first, 80 + 112 = 192, so
  // the layout starts at 193.
  EXPECT_EQ(h.LayoutPos, 80 + 8 * 14 + 1);
  EXPECT_EQ(h.Spare, std::string(20, '\0'));
  ASSERT_EQ(SDFormat.Fields.size(), 14u);
  const auto& rate = SDFormat.Fields[10];  // field 11: the hourly rate
  EXPECT_EQ(rate.FieldType, 24);
  EXPECT_EQ(rate.FieldLength, 8);
  EXPECT_EQ(rate.Decimals, 2);
  EXPECT_EQ(rate.RecordPos, 112);
  // A set flag is -1 and a clear one 0.
  EXPECT_EQ(rate.Flags, (std::array<int16_t, 8>{-1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(SDFormat.Fields[0].Flags, (std::array<int16_t, 8>{-1, 0, 0, 0, 0, 0, -1, 0}));
  ASSERT_EQ(SDFormat.Layout.size(), 14u);
  EXPECT_EQ(SDFormat.Layout[10].PlusOnly, -1);
  EXPECT_EQ(SDFormat.Layout[10].Row, 10);
  EXPECT_EQ(SDFormat.Layout[10].Col, 24);
  // List numbers count from 1 while the vectors count from 0: field 10 takes its choices from
  // ListTexts[0], "1,2,3", and field 14 from ListTexts[1], "01,12".
  EXPECT_EQ(SDFormat.Layout[9].ListNo, 1);
  EXPECT_EQ(SDFormat.Layout[13].ListNo, 2);
  ASSERT_EQ(SDFormat.Lists.size(), 2u);
  EXPECT_EQ(SDFormat.Lists[0].Kind, 'M');
  EXPECT_EQ(SDFormat.Lists[0].Count, 3);
  EXPECT_EQ(SDFormat.Lists[0].Width, 1);
  EXPECT_EQ(SDFormat.ListTexts, (std::vector<std::string>{"1,2,3", "01,12"}));

  // The same type and number also name a screen text, told apart from the format by its kind, 'S'
  // instead of 'F'.
  lib::data::SDScreenInfo s;
  s.Type = "SS";
  s.Number = 5;
  std::string text;
  ASSERT_EQ(lib::data::GetSDScreenInfo(s, text, file, 0), 0);
  EXPECT_EQ(s.Kind, 'S');
  EXPECT_EQ(s.LineCount, 13);
  EXPECT_EQ(static_cast<size_t>(s.TotalLength), text.size());
  const std::string top = "                        Firm Information\n\n  Firm number ......  [";
  // The visible text starts after 13 leading bytes, as many as LineCount here; TotalLength
  // includes them.
  EXPECT_EQ(text.substr(13, top.size()), top);
}

TEST_F(SDFormatFile, EveryFormatOfTheTableReads) {
  const int16_t file = open_sd();
  struct Case {
    const char* type;
    int16_t number;
    int16_t count1, count2, lists;
  };
  // The two counts add up to the number of descriptors, so FD 1 has 4 + 2 = 6 fields.
  const Case cases[] = {{"SS", 5, 14, 0, 2}, {"SS", 6, 12, 0, 1}, {"SS", 15, 13, 0, 0},
                        {"SS", 25, 9, 0, 1}, {"FD", 1, 4, 2, 1},  {"FD", 2, 585, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + std::to_string(c.number));
    SDHeader h = wanted(c.type, c.number);
    ASSERT_EQ(ReadSDFormat(h, file, 0, 3), 0);
    EXPECT_EQ(h.Count1, c.count1);
    EXPECT_EQ(h.Count2, c.count2);
    EXPECT_EQ(SDFormat.Fields.size(), static_cast<size_t>(c.count1 + c.count2));
    EXPECT_EQ(SDFormat.Layout.size(), SDFormat.Fields.size());
    EXPECT_EQ(SDFormat.Lists.size(), static_cast<size_t>(c.lists));
    // Positions count from 1, so a field may start on the last byte of the record, where RecordPos
    // equals SDRecLen.
    for (const auto& f : SDFormat.Fields) EXPECT_LE(f.RecordPos + 0, h.SDRecLen);
  }
}

TEST_F(SDFormatFile, TheLastFormatIsReadOnce) {
  const int16_t file = open_sd();
  SDHeader h = wanted("SS", 6);
  ASSERT_EQ(ReadSDFormat(h, file, 0, 3), 0);
  const int gets = count(5);
  EXPECT_EQ(gets, 1);
  struct Step {
    const char* what;
    int16_t lock, mode;
    int reads;  // Get Equal calls it adds
  };
  // The steps share one cached copy and depend on their order. The read above was in mode 3, which
  // also covers mode 1; a lock has to reach the record manager, so it costs a call; the last step
  // reuses what that locked read left behind. The counter drops the lock bias from the operation
  // number, so locked reads count as well.
  const Step steps[] = {{"same format, no lock", 0, 3, 0},
                        {"a lower mode", 0, 1, 0},
                        {"a lock forces a read", 1, 3, 1},
                        {"then without lock, the copy just read", 0, 3, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const int before = count(5);
    // A new header each time shows that the title is filled in from the copy too, not left over
    // from the step before.
    SDHeader again = wanted("SS", 6);
    ASSERT_EQ(ReadSDFormat(again, file, s.lock, s.mode), 0);
    EXPECT_EQ(count(5) - before, s.reads);
    EXPECT_EQ(again.Title.substr(0, 20), "Preparer Information");
  }
}

TEST_F(SDFormatFile, AHigherModeOrAnotherFileReadsAgain) {
  int16_t file = open_sd();
  const int16_t slot = file;
  SDHeader h = wanted("SS", 6);
  // Mode 1 reads the header alone, 2 adds the descriptors and 3 the layout and lists. A copy read
  // in a lower mode cannot serve a higher one, so each of these calls goes back to the file.
  ASSERT_EQ(ReadSDFormat(h, file, 0, 1), 0);
  EXPECT_TRUE(SDFormat.Fields.empty());
  ASSERT_EQ(ReadSDFormat(h, file, 0, 2), 0);
  EXPECT_EQ(SDFormat.Fields.size(), 12u);
  EXPECT_TRUE(SDFormat.Layout.empty());
  ASSERT_EQ(ReadSDFormat(h, file, 0, 3), 0);
  EXPECT_EQ(SDFormat.Layout.size(), 12u);

  // Another file in the same slot, its preparer format of another title.
  std::string table(tools::mkinstall::sd_format_table());
  // The closing quote in the search finds the text where it ends a quoted string; the new title is
  // padded to the same 20 characters, so the quote stays in place.
  table.replace(table.find("Preparer Information\""), 20, "Preparer Two        ");
  ASSERT_EQ(data_test::write_sd_file("C:\\VELTAX\\TXPG92\\OTHER.BTV", table), "");
  std::string name;
  // Closing sets the slot number to 0 and frees the slot for the next open. With both files in the
  // same slot, a reader that knew its copy by slot, type and number alone would hand back the old
  // title.
  ASSERT_EQ(lib::data::OpenSDFile(1, file, name = data_test::kSDFile, 0), 0);
  EXPECT_EQ(file, 0);
  const int16_t other = open_sd("C:\\VELTAX\\TXPG92\\OTHER.BTV");
  ASSERT_EQ(other, slot);
  SDHeader again = wanted("SS", 6);
  ASSERT_EQ(ReadSDFormat(again, other, 0, 3), 0);
  EXPECT_EQ(again.Title.substr(0, 12), "Preparer Two");
}

TEST_F(SDFormatFile, AMissingFormatIsReadAgainNextTime) {
  const int16_t file = open_sd();
  SDHeader h = wanted("SS", 99);
  EXPECT_EQ(ReadSDFormat(h, file, 0, 3), lib::data::kBtrKeyNotFound);
  // A failed read leaves mode 0, meaning nothing is cached, so the second request goes to the file
  // instead of repeating a remembered answer.
  EXPECT_EQ(SDFormat.CachedMode, 0);
  const int before = count(5);
  EXPECT_EQ(ReadSDFormat(h, file, 0, 3), lib::data::kBtrKeyNotFound);
  EXPECT_EQ(count(5) - before, 1);
  // The 5-byte key buffer the readers hand ends in a blank.
  ASSERT_FALSE(data_test::calls().empty());
  // The key is the type, the number in one byte (99 is 0x63) and the kind. The literal is split
  // because F is a hex digit and would otherwise be taken into the escape.
  EXPECT_EQ(data_test::calls().back().key, std::string("SS\x63"
                                                       "F ",
                                                       5));
}

TEST_F(SDFormatFile, DefaultNames) {
  namespace sys = lib::system;
  struct Case {
    const char* alt;  // field 105
    std::string name;
  };
  // Field 17 counts only when field 105 is filled: the first name has no NY in it, while the
  // second takes NY from field 17 and 12 from what follows the X.
  const Case cases[] = {{"", "C:\\VELTAX\\PTPG92\\PTFSSD32.BTV"},
                        {"X12", "C:\\VELTAX\\PTPG92\\PTNYSD12.32"}};
  sys::PutSysField(17, "NY", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alt);
    sys::PutSysField(105, c.alt, "");
    std::string name;
    int16_t file = 0;
    // The empty name asks for the default, which is handed back even though no such file exists
    // and the open fails.
    EXPECT_EQ(lib::data::OpenSDFile(0, file, name, 0), lib::data::kBtrFileNotFound);
    EXPECT_EQ(name, c.name);
  }
}

TEST(SDLayout, CacheFormsRoundTrip) {
  SDHeader h;
  h.Type = "FD";
  h.Number = 7;
  h.Kind = 'F';
  h.TotalLength = 1234;
  h.Count1 = 3;
  h.Count2 = -2;
  h.Title = std::string(30, 'T');
  h.FileKind = 'L';
  h.Numbers = {1, 2, 3, 4};
  h.KeyFields = {1, 2, 3, 0, 0, 0, 0, -1};
  h.FChars = {'a', 'b'};
  h.FNumbers = {5, 6, 7, 8};
  const std::string bytes = lib::data::PackSDHeader(h);
  ASSERT_EQ(bytes.size(), lib::data::kSDHeaderBytes);
  // In this form the number takes two bytes, low byte first, unlike the single byte in the file's
  // key.
  EXPECT_EQ(bytes.substr(0, 5), std::string("FD\x07\x00"
                                            "F",
                                            5));
  // Comparing packed bytes covers the whole header at once: whatever unpacking dropped would be
  // missing when packed again.
  EXPECT_EQ(lib::data::PackSDHeader(lib::data::UnpackSDHeader(bytes)), bytes);

  lib::data::SDFieldDescriptor d;
  d.Flags = {-1, 0, -1, 0, 0, 0, 0, -1};
  d.FieldType = 254;
  d.FieldLength = 1;
  d.Decimals = 2;
  d.AttrChar = 'Z';
  d.AttrWord = 300;
  d.RecordPos = -1;
  const std::string packed = lib::data::PackSDDescriptor(d);
  ASSERT_EQ(packed.size(), lib::data::kSDDescriptorBytes);
  // Eight flags and three numbers of two bytes each fill the first 22 bytes. Then come the
  // character, 300 as 2C 01 (0x012C, low byte first) and -1 as FF FF.
  EXPECT_EQ(packed.substr(22, 5), std::string("Z\x2c\x01\xff\xff", 5));
  EXPECT_EQ(lib::data::PackSDDescriptor(lib::data::UnpackSDDescriptor(packed)), packed);
}

}  // namespace

namespace {

TEST(SDFormatTable, MistakesAreReportedByLine) {
  struct Case {
    const char* table;
    const char* error;
  };
  const Case cases[] = {
      {"format SS 1\nfield 2 1 0 1 1 1 - - 0\nend\n", "format table line 2: unknown or incomplete"},
      {"format SS 1\nlist M 2 \"AB,C\"\nend\n", "format table line 2: list items are not 2"},
      {"format SS 1\nfield 2 1 0 1 1 1 - - 3 0\nend\n",
       "format table line 3: a field names list 3"},
      {"format SS 1\n", "format table line 1: format without end"},
      {"line \"x\"\n", "format table line 1: directive outside a format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    std::vector<std::string> records;
    std::string error;
    EXPECT_EQ(tools::mkinstall::sd_format_records(c.table, records, error), 1);
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the message and leaves the rest free.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
