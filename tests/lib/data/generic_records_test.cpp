// Generic records: the type table, packing and unpacking of every field
// type, the key of a format's key fields, file names by type, and reads
// with the record-type check on the firm and preparer file that both
// formats share.
#include "lib/data/generic_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/system/control_record.h"
#include "platform/dos/dos.h"
#include "sd_fixture.h"

namespace {

using namespace std::string_literals;
using lib::data::SDFormat;
using lib::data::SDStorage;

// Sets only what packing and unpacking need here. RecordPos counts from 1, so position 3 is the
// third byte of the record.
lib::data::SDFieldDescriptor field(int16_t type, int16_t len, int16_t pos) {
  lib::data::SDFieldDescriptor d;
  d.FieldType = type;
  d.FieldLength = len;
  d.RecordPos = pos;
  return d;
}

TEST(GenericTypes, TypeTable) {
  struct Case {
    std::vector<int16_t> types;
    SDStorage storage;
  };
  // Numbers next to the known ranges, such as 36 and 251, and the values 0 and -1 must fall to
  // kOther instead of being taken for a neighbour's type.
  const Case cases[] = {
      {{1, 7, 13, 34, 35}, SDStorage::kText},
      {{14, 17, 20, 22, 25, 26, 33}, SDStorage::kLong},
      {{21, 23, 27, 30, 32, 253}, SDStorage::kInt},
      {{24}, SDStorage::kDouble},
      {{255}, SDStorage::kByte},
      {{254}, SDStorage::kBit},
      {{252}, SDStorage::kRaw},
      {{0, 36, 251, -1}, SDStorage::kOther},
  };
  for (const Case& c : cases)
    for (int16_t t : c.types) EXPECT_EQ(lib::data::SDFieldType(t), c.storage) << t;
}

TEST(GenericTypes, PackAndUnpackEachType) {
  struct Case {
    int16_t type;
    int16_t len;
    int16_t marker;
    const char* value;
    std::string bytes;     // what the value packs to at position 3 of the record
    std::string unpacked;  // what comes back
  };
  // The type, not the field length, fixes the width of a number: type 14 with length 9 still packs
  // to four bytes, lowest first, and type 21 with length 4 to two. Halves round to the even
  // neighbour, so 2.5 gives 2 and 3.5 gives 4. For a bit field the marker picks the mask: marker 3
  // means 4, so byte 04 reads as 1 and FB as 0.
  const Case cases[] = {
      {2, 6, 0, "ABC", "ABC\0\0 "s, "ABC"},
      {14, 9, 0, "-5", "\xfb\xff\xff\xff"s, "-5"},
      {22, 6, 0, "123199", "\x3f\xe1\x01\x00"s, "123199"},
      {21, 4, 0, "-1", "\xff\xff"s, "-1"},
      {253, 6, 0, "2.5", "\x02\x00"s, "2"},
      {253, 6, 0, "3.5", "\x04\x00"s, "4"},
      {253, 6, 0, "40000", "\xff\x7f"s, "32767"},  // held at the field's limit
      {24, 8, 0, "0.1", "\x9a\x99\x99\x99\x99\x99\xb9\x3f"s, "0.1"},
      {24, 8, 0, "-1234.5", "\x00\x00\x00\x00\x00\x4a\x93\xc0"s, "-1234.5"},
      {255, 3, 0, "200", "\xc8"s, "200"},
      {255, 3, 0, "", "\x00"s, "0"},
      {254, 1, 3, "", "\x04"s, "1"},
      {254, 1, 3, "", "\xfb"s, "0"},
      {254, 1, 9, "", "\x80"s, "1"},  // a bit number outside 1-8 means 128
      {252, 3, 0, "", "a \0"s, "a \0"s},
      {36, 4, 0, "", "1 2\0"s, "1 2\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.value);
    // Only long, int, double and byte values go through PackGNNumber. For text, bit, raw and other
    // storage just the unpacking is checked, and the value column then merely labels the case.
    const SDStorage s = lib::data::SDFieldType(c.type);
    if (s != SDStorage::kText && s != SDStorage::kBit && s != SDStorage::kRaw &&
        s != SDStorage::kOther) {
      EXPECT_EQ(lib::data::PackGNNumber(s, c.value), c.bytes);
    }
    // The field starts at position 3, behind "xx", and "yy" follows it, so a read that starts
    // early or runs on would show up in the unpacked value.
    SDFormat.Fields = {field(c.type, c.len, 3)};
    // Layout runs parallel to Fields: entry 0 carries the marker for field 0, from which a bit
    // field takes its bit number.
    SDFormat.Layout.assign(1, {});
    SDFormat.Layout[0].Marker = c.marker;
    std::vector<std::string> values{"old"};
    EXPECT_EQ(lib::data::UnpackGNRecord(values, 0, "xx" + c.bytes + "yy"), 0);
    EXPECT_EQ(values[0], c.unpacked);
  }
  // SDFormat is shared by the whole program. It is emptied here so that no later test works with
  // these fields.
  SDFormat = {};
}

TEST(GenericTypes, UnpackLeavesWhatTheRecordDoesNotHold) {
  // The record below is 10 bytes long. The first field fills it exactly; the third would need
  // bytes 8 to 11 and the fourth bytes 9 to 12, so both keep their old values instead of getting a
  // partial one. The second, at position 0, has no place in the record.
  SDFormat.Fields = {field(2, 10, 1), field(0, 4, 0), field(2, 4, 8), field(14, 4, 9)};
  std::vector<std::string> values{"a", "keep", "b", "c", "beyond the format"};
  EXPECT_EQ(lib::data::UnpackGNRecord(values, 0, "ABC \0\0  \0\0"s), 0);
  EXPECT_EQ(values, (std::vector<std::string>{"ABC", "keep", "b", "c", "beyond the format"}));
  SDFormat = {};
}

TEST(GenericTypes, KeyOfTheKeyFields) {
  SDFormat.Fields = {field(2, 10, 1), field(21, 4, 11), field(253, 4, 13), field(254, 1, 15),
                     field(24, 8, 16)};
  lib::data::SDHeader h;
  h.Count1 = 5;
  // Key fields are field numbers counted from 1, and zeros fill the unused places. Field 4 is left
  // out, so KeyCount is 4 while FieldCount is 5.
  h.KeyFields = {1, 2, 3, 5, 0, 0, 0, 0};
  lib::data::SetGNFieldList(h);
  EXPECT_EQ(SDFormat.KeyCount, 4);
  EXPECT_EQ(SDFormat.FieldCount, 5);
  std::vector<std::string> values{"ABC", "-1", "3.5", "1", "2"};
  std::string key;
  EXPECT_EQ(lib::data::PackGNKey(values, key), 0);
  // Packing also changes the caller's values: the text comes back padded to its field length of
  // 10. The whole key is 10 + 2 + 2 + 8 = 22 bytes, with 3.5 rounded to 4 on the way.
  EXPECT_EQ(values[0], "ABC       ");
  EXPECT_EQ(key,
            "ABC       \xff\xff\x04\x00"
            "\x00\x00\x00\x00\x00\x00\x00\x40"s);

  // An empty value becomes blanks; a bit field packs no key.
  h.KeyFields = {1, 4, 0, 0, 0, 0, 0, 0};
  lib::data::SetGNFieldList(h);
  values = {"", "", "", "1", ""};
  // The status is the negated field number, here 4 for the bit field. The key is still built, with
  // the field's text "1" appended unpacked behind the ten blanks.
  EXPECT_EQ(lib::data::PackGNKey(values, key), -4);
  EXPECT_EQ(key, std::string(10, ' ') + "1");
  // A key field the format does not hold.
  h.KeyFields = {9, 0, 0, 0, 0, 0, 0, 0};
  lib::data::SetGNFieldList(h);
  // Field 9 lies beyond the five fields of the format, so the status is -9.
  EXPECT_EQ(lib::data::PackGNKey(values, key), -9);
  SDFormat = {};
}

class GenericFiles : public data_test::SDFixture {};

TEST_F(GenericFiles, FileNames) {
  namespace sys = lib::system;
  sys::PutSysField(17, "NY", "");
  sys::PutSysField(4, "01", "");
  sys::PutSysField(8, "PT", "");
  struct Case {
    const char* alt;
    const char* type;
    std::string name;
  };
  // Field 105 affects only the lower-case type here: with X12, "bl" takes NY from field 17 and 12
  // from field 105, while "PF" keeps its usual name.
  const Case cases[] = {
      {"", "PF", "C:\\VELTAX\\PTPG92\\PTFSPF32.BTV"},
      {"X12", "PF", "C:\\VELTAX\\PTPG92\\PTFSPF32.BTV"},
      {"", "bl", "C:\\VELTAX\\PTPG92\\PTFSbl32.BTV"},
      {"X12", "bl", "C:\\VELTAX\\PTPG92\\PTNYbl12.32"},
      {"", "ED", "C:\\VELTAX\\PTPG92\\PTFSED32.BTV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.alt) + " " + c.type);
    // Set in every round, also to empty, so an X12 from one case does not reach the next.
    sys::PutSysField(105, c.alt, "");
    EXPECT_EQ(lib::data::GetGNFileName(c.type), c.name);
  }
  // This type lives in the group data directory. Only the part behind that directory's length is
  // compared; its 01 comes from field 4.
  EXPECT_EQ(lib::data::GetGNFileName("BE").substr(lib::system::GroupDataDir().size()),
            "BEPT01.BTV");
  sys::PutSysField(105, "", "");
  std::string name;
  int16_t file = 0;
  // An empty name asks for the default one, and it is filled in even though the open then fails
  // because no such file exists. A name that is given, as below, is used unchanged.
  EXPECT_EQ(lib::data::OpenCloseGNFile(0, file, name, 0, "B"), lib::data::kBtrFileNotFound);
  EXPECT_EQ(name, "C:\\VELTAX\\PTPG92\\PTFSED32.BTV");
  name = data_test::kSDFile;
  ASSERT_EQ(lib::data::OpenCloseGNFile(0, file, name, 0, "B"), 0);
  EXPECT_EQ(name, data_test::kSDFile);
  EXPECT_EQ(lib::data::OpenCloseGNFile(1, file, name, 0, "B"), 0);
}

// The firm and preparer file: firm 0001 and 0002, preparer 0001.
class PFFile : public data_test::SDFixture {
 protected:
  void SetUp() override {
    // This override replaces the base version, so the shared set-up has to be called by hand,
    // before the record file is written.
    SDFixture::SetUp();
    tools::mkinstall::RecordFileSpec spec;
    spec.record_length = 256;
    spec.keys = 1;
    // The key is the first five bytes: a type letter and a four-digit number. Sorted by it, both F
    // records come before the P record, so stepping forward from F0002 crosses into the other
    // type.
    spec.segments = {tools::mkinstall::RecordKeySegment{1, 5, false, false, false, 0}};
    std::vector<std::string> records;
    for (const char* k : {"F0001", "F0002", "P0001"}) {
      // 5 key bytes and 251 dots make the 256 bytes declared as the record length.
      records.push_back(std::string(k) + std::string(251, '.'));
    }
    std::string error;
    ASSERT_EQ(tools::mkinstall::write_record_file(kPF, spec, records, error), 0) << error;
    std::string name = kPF;
    ASSERT_EQ(lib::data::OpenCloseGNFile(0, file_, name, 0, "B"), 0);
  }
  static constexpr const char* kPF = "C:\\VELTAX\\PTPG92\\PTFSPF32.BTV";
  int16_t file_ = 0;
};

TEST_F(PFFile, ARecordOfTheOtherTypeEndsTheRead) {
  int16_t len = 256;
  std::string key = "F0001", record;
  ASSERT_EQ(lib::data::GetGNRecord(len, key, record, file_, "=", 0, 'F', 1, "B"), 0);
  EXPECT_EQ(record.substr(0, 5), "F0001");
  EXPECT_EQ(lib::data::GetGNRecord(len, key, record, file_, "+", 0, 'F', 1, "B"), 0);
  EXPECT_EQ(key, "F0002");
  // The next record is P0001, whose letter is not F, so the caller gets end of file although a
  // record was there. Key and length keep the values of the last matching read.
  EXPECT_EQ(lib::data::GetGNRecord(len, key, record, file_, "+", 0, 'F', 1, "B"),
            lib::data::kBtrEndOfFile);
  EXPECT_EQ(key, "F0002");  // the last key of the right type
  EXPECT_EQ(len, 256);
  (void)lib::data::GetGNRecord(len, key, record, file_, "-", 0, 'F', 1, "B");
  // The result of the step back is not checked. What matters is the key passed down: F0002, not
  // the P0001 that the rejected read had reached.
  EXPECT_EQ(data_test::calls().back().key, "F0002");  // handed the saved key
  // Without a type check any record will do; the type letter goes into the key.
  key = "X0001";
  // With the X left in place nothing would be found, since X0001 sorts behind every key in the
  // file. The search succeeds because the first character is replaced by P.
  EXPECT_EQ(lib::data::GetGNRecord(len, key, record, file_, ">=", 0, 'P', 1, "B"), 0);
  EXPECT_EQ(record.substr(0, 5), "P0001");
  key = "F0002";
  // Type check 0 turns the filter off, so reading past F0002 may cross over to the P record.
  EXPECT_EQ(lib::data::GetGNRecord(len, key, record, file_, ">", 0, ' ', 0, "B"), 0);
  EXPECT_EQ(record.substr(0, 5), "P0001");
  const size_t before = data_test::calls().size();
  // An unknown operation is refused before the record manager is called, which the unchanged
  // number of calls shows.
  EXPECT_EQ(lib::data::GetGNRecord(len, key, record, file_, "next", 0, ' ', 0, "B"),
            lib::system::kIllegalFunctionCall);
  EXPECT_EQ(data_test::calls().size(), before);
}

TEST_F(PFFile, AutoNumberedFileChecksTheFifthByte) {
  tools::mkinstall::RecordFileSpec spec;
  spec.record_length = 20;
  spec.keys = 1;
  spec.auto_key = true;
  // The records start with four zero bytes and the key follows at position 5, so the type letter
  // is the fifth byte. A check of the first byte would see only zeros.
  spec.segments = {tools::mkinstall::RecordKeySegment{5, 4, false, false, false, 0}};
  std::string error;
  const char* bl = "C:\\VELTAX\\PTPG92\\PTFSbl32.BTV";
  ASSERT_EQ(tools::mkinstall::write_record_file(
                bl, spec, {"\0\0\0\0BAAA............"s, "\0\0\0\0CAAA............"s}, error),
            0)
      << error;
  std::string name = bl;
  int16_t file = 0;
  ASSERT_EQ(lib::data::OpenCloseGNFile(0, file, name, 0, "L"), 0);
  int16_t len = 20;
  std::string key = "?AAA", record;
  EXPECT_EQ(lib::data::GetGNRecord(len, key, record, file, "FIRST", 0, 'B', 1, "L"), 0);
  EXPECT_EQ(record.substr(4, 4), "BAAA");
  // The second record has C as its fifth byte, not B, so it ends the read just as a foreign first
  // letter does in the firm and preparer file.
  EXPECT_EQ(lib::data::GetGNRecord(len, key, record, file, "+", 0, 'B', 1, "L"),
            lib::data::kBtrEndOfFile);
}

TEST_F(GenericFiles, PlainFileReadsItsFirstBytes) {
  ASSERT_EQ(platform::dos::replace_file("C:\\VELTAX\\PTPG92\\PLAIN.DAT", "HEADER-1"), 0);
  std::string name = "C:\\VELTAX\\PTPG92\\PLAIN.DAT";
  int16_t file = 0;
  ASSERT_EQ(lib::data::OpenCloseGNFile(0, file, name, 0, "D"), 0);
  int16_t len = 10;
  std::string key, record;
  // The operation and type check have no effect on a plain file: the H at its start does not match
  // X, yet the read succeeds. Ten bytes are asked for and eight exist, so two zero bytes fill the
  // rest.
  EXPECT_EQ(lib::data::GetGNRecord(len, key, record, file, "=", 1, 'X', 3, "D"), 0);
  EXPECT_EQ(record, "HEADER-1\0\0"s);
  EXPECT_EQ(lib::data::OpenCloseGNFile(1, file, name, 0, "D"), 0);
  // A plain file that must exist (mode 0) and does not.
  name = "C:\\VELTAX\\PTPG92\\NONE.DAT";
  // A missing plain file answers with the DOS status, where a missing record file gives
  // kBtrFileNotFound.
  EXPECT_EQ(lib::data::OpenCloseGNFile(0, file, name, 0, "D"), lib::system::kFileNotFound);
}

}  // namespace
