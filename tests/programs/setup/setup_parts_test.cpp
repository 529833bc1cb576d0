// Tests of the set-up program's parts through programs/setup/setup.h: the
// option read from the command line, the record writer (PackGNRecord,
// SaveGNRecord), the creation block of a format's data file, the billing
// step and the billing report's line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/data/generic_records.h"
#include "programs/setup/setup.h"
#include "tests/lib/data/data_fixture.h"

namespace {

namespace data = lib::data;
using namespace std::string_literals;

TEST(SetupOption, TheCommandLineOrField198) {
  struct Case {
    const char* command;
    const char* returnProgram;  // as handed over ("" = from DOS)
    const char* field198;
    int16_t select;
    bool usage;
    const char* returnAfter;
    int16_t helpNo;
  };
  const Case cases[] = {
      {"506", "", "34", 506, false, "1", 0},    // a number from DOS
      {"506 abc", "", "", 506, false, "1", 0},  // the rest is not looked at
      {"  512", "", "", 512, false, "1", 0},    // VAL skips leading blanks
      {"-p", "", "", 508, false, "1", 2},       // any case, help number 2
      {"-Px", "", "", 508, false, "1", 2},      // two characters count
      {"-S\t-F", "", "", 506, false, "1", 1},   // tab separates; the last decides
      {"-C", "", "", 1112, false, "1", 0},      // accepted, not in the usage
      {"-X", "", "", 0, true, "", 0},           // not an option word
      {"0", "", "", 0, true, "", 0},            // not above 0
      {"-5", "", "", 0, true, "", 0},
      {"-F abc", "", "", 506, true, "", 1},  // any bad word: the usage
      {"", "", "34", 34, false, "", 0},      // from DOS, empty: field 198 read
      {"506", "C:\\MENU.EXE", "34", 34, false, "C:\\MENU.EXE", 0},  // from the menu
      {"", "C:\\MENU.EXE", "999", 999, false, "C:\\MENU.EXE", 0},
      {"-F -F -F -F -F -F -F -F -X", "", "", 506, false, "1", 1},  // a ninth word is not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " / " + c.returnProgram);
    setup::GNHelpNo = 0;
    std::string back = c.returnProgram;
    const setup::SetupRequest r = setup::ReadSetupOption(c.command, back, c.field198);
    EXPECT_EQ(r.usage, c.usage);
    if (!c.usage) {
      EXPECT_EQ(r.SetupSelect, c.select);
    }
    EXPECT_EQ(back, c.returnAfter);
    EXPECT_EQ(setup::GNHelpNo, c.helpNo);
  }
}

TEST(SetupOption, TheUsageText) {
  const std::vector<std::string> expected = {"",
                                             "USAGE IS:        ",
                                             "",
                                             "             -S =Passwords",
                                             "             -F =Firm",
                                             "             -P =Preparer",
                                             ""};
  EXPECT_EQ(setup::UsageLines(), expected);
}

data::SDFieldDescriptor field(int16_t type, int16_t length, int16_t pos) {
  data::SDFieldDescriptor d;
  d.FieldType = type;
  d.FieldLength = length;
  d.RecordPos = pos;
  return d;
}

// A format of every kind of field; the key fields are 1 and 2.
void use_format() {
  data::SDFormat.Fields = {
      field(2, 1, 1),    field(12, 4, 2),   field(14, 10, 6),  field(253, 6, 10), field(24, 8, 12),
      field(255, 3, 20), field(254, 1, 21), field(254, 1, 21), field(36, 10, 22), field(2, 5, 30)};
  data::SDFormat.Layout.assign(data::SDFormat.Fields.size(), data::SDFieldLayout{});
  data::SDFormat.Layout[6].Marker = 1;
  data::SDFormat.Layout[7].Marker = 3;
  data::SDHeader h;
  h.Count1 = static_cast<int16_t>(data::SDFormat.Fields.size());
  h.KeyFields = {1, 2};
  data::SetGNFieldList(h);
}

TEST(PackGNRecord, EveryFieldAtItsPlace) {
  use_format();
  std::vector<std::string> values = {"F",   "12", "-2", "300",   "1.5",
                                     "200", "1",  "0",  "raw!!", "TOO LONG TEXT"};
  std::string record(34, '.');
  record[20] = '\x04';  // bit 3 set before: cleared by the value 0
  EXPECT_EQ(setup::PackGNRecord(values, 0, record), -9);  // type 36 is not converted
  const std::string want = "F"s + "12  "s + "\xfe\xff\xff\xff"s + "\x2c\x01"s +
                           "\x00\x00\x00\x00\x00\x00\xf8\x3f"s + "\xc8"s +
                           "\x01"s       // bit 1 set, bit 3 cleared
                           + "raw!!..."  // unconverted: only the value's own bytes
                           + "TOO L"s;   // text cut to its length
  EXPECT_EQ(record, want);
  EXPECT_EQ(values[1], "12");
  // Empty values become blanks of the field's length, in the caller's array.
  std::vector<std::string> empty(10);
  std::string second(34, '.');
  (void)setup::PackGNRecord(empty, 0, second);
  EXPECT_EQ(empty[1], "    ");
  EXPECT_EQ(second.substr(1, 4), "    ");
}

TEST(PackGNRecord, KeysOnlyAndFieldsOutsideTheRecord) {
  use_format();
  std::vector<std::string> values = {"P", "0007", "1", "2", "3", "4", "1", "1", "", "ABCDE"};
  std::string record(8, '.');
  EXPECT_EQ(setup::PackGNRecord(values, 1, record), 0);
  EXPECT_EQ(record, "P0007...");  // only the key fields
  std::string short_record(12, '.');
  // Fields past the end are not written (field 9's type still counts).
  EXPECT_EQ(setup::PackGNRecord(values, 0, short_record), -9);
  EXPECT_EQ(short_record.size(), 12u);  // nothing written past the end
}

TEST(GNFileSpec, TheKeyOfTheFirstKeyField) {
  struct Case {
    std::vector<std::pair<int16_t, int16_t>> keys;  // type, length of each key field
    char kind;
    int16_t pos, length, flags;
    uint8_t ext;
    const char* rule;
  };
  const Case cases[] = {
      {{{255, 3}}, 'B', 7, 2, 0x102, 1, "type 255: a 2-byte integer"},
      {{{2, 4}, {2, 6}}, 'B', 7, 10, 0x002, 0, "text keys: their lengths added"},
      {{{14, 10}}, 'B', 7, 4, 0x102, 1, "a long integer"},
      {{{24, 8}}, 'B', 7, 8, 0x102, 2, "a double"},
      {{{12, 5}}, 'L', 7, 5, 0x002, 0, "automatic number first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    data::SDFormat.Fields.clear();
    data::SDHeader h;
    int16_t pos = 7;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      data::SDFormat.Fields.push_back(field(c.keys[i].first, c.keys[i].second, pos));
      pos = static_cast<int16_t>(pos + c.keys[i].second);
      h.KeyFields[i] = static_cast<int16_t>(i + 1);
    }
    h.Count1 = static_cast<int16_t>(c.keys.size());
    h.SDRecLen = 145;
    h.FileKind = c.kind;
    data::SetGNFieldList(h);
    const std::string spec = setup::GNFileSpec(h);
    const size_t key = c.kind == 'L' ? 32 : 16;
    ASSERT_EQ(spec.size(), key + 16);
    auto word = [&spec](size_t at) {
      return static_cast<int>(static_cast<uint8_t>(spec[at]) |
                              (static_cast<uint8_t>(spec[at + 1]) << 8));
    };
    EXPECT_EQ(word(0), 145);                    // record length
    EXPECT_EQ(word(4), c.kind == 'L' ? 2 : 1);  // keys, the automatic one counted
    EXPECT_EQ(word(key), c.pos);
    EXPECT_EQ(word(key + 2), c.length);
    EXPECT_EQ(word(key + 4), c.flags);  // modifiable, no duplicates
    EXPECT_EQ(static_cast<uint8_t>(spec[key + 10]), c.ext);
  }
}

// The billing step: fields 3 and 4 exclude each other, and the field
// made editable again keeps the type code the format gave it.
TEST(BillingFieldStep, FieldsThreeAndFourExcludeEachOther) {
  std::vector<std::string> types = {"rU", "rW", "UW", "VUW", "N"};
  std::vector<std::string> values = {"A", "", "X", "", ""};
  setup::BillingFieldStep(3, values, types);
  EXPECT_EQ(types[3], "X");
  values[2] = "";
  setup::BillingFieldStep(3, values, types);
  EXPECT_EQ(types[3], "VUW");  // its list kept, not a bare "U"
  values[3] = " ";             // blanks count as a value
  setup::BillingFieldStep(4, values, types);
  EXPECT_EQ(types[2], "X");
  values[3] = "";
  setup::BillingFieldStep(4, values, types);
  EXPECT_EQ(types[2], "UW");
  setup::BillingFieldStep(2, values, types);  // other fields change nothing
  EXPECT_EQ(types[2], "UW");
  EXPECT_EQ(types[3], "VUW");
}

TEST(BillingReportLine, TheColumnsOfABillingRecord) {
  std::string record(145, ' ');
  record.replace(0, 4, "\x01\x00\x00\x00"s);
  record.replace(4, 5, "AB123");
  record.replace(9, 45, std::string(44, 'd') + "E");
  record[64] = 'X';
  record[65] = 'X';  // per form wins
  record.replace(66, 3, " 10");
  record.replace(69, 7, "  25.00");
  record.replace(76, 7, "   7.50");
  std::string want(80, ' ');
  want.replace(3, 5, "AB123");
  want.replace(9, 45, std::string(44, 'd') + "E");
  want.replace(55, 4, "Form");
  want.replace(60, 3, " 10");
  want.replace(64, 7, "  25.00");
  want.replace(72, 7, "   7.50");
  EXPECT_EQ(setup::BillingReportLine(record), want);
  record[64] = ' ';
  EXPECT_EQ(setup::BillingReportLine(record).substr(55, 4), "Line");
  record[65] = ' ';
  EXPECT_EQ(setup::BillingReportLine(record).substr(55, 4), "    ");
  // A record shorter than the report's columns reads as blanks there.
  EXPECT_EQ(setup::BillingReportLine(record.substr(0, 30)).substr(9, 21), record.substr(9, 21));
}

// A record longer than the format's record length keeps the bytes past it
// when the editor updates it; a new key is inserted.
class SaveGNRecordTest : public data_test::DataFixture {};

TEST_F(SaveGNRecordTest, AnUpdateNeverCutsALongerRecord) {
  data::SDFormat.Fields = {field(2, 1, 1), field(12, 4, 2)};
  data::SDHeader h;
  h.KeyFields = {1, 2};
  h.Count1 = 2;
  data::SetGNFieldList(h);
  const std::string name = "C:\\DATA\\PF.BTV";
  ASSERT_EQ(
      data::CreateBtrieveFile(
          name, data::BtrieveFileSpec(256, 1, 0, 0, 1) + data::BtrieveKeySpec(1, 5, 0, 1, 0, 0), 0),
      0);
  int16_t file = 0, len = 0;
  std::string open = name + " ";
  ASSERT_EQ(data::BtrieveFar(0, file, nullptr, len, open, 0), 0);
  std::string longer = "F0001" + std::string(251, 'a') + std::string(44, 'T');
  std::string key = "F0001";
  len = static_cast<int16_t>(longer.size());
  ASSERT_EQ(data::BtrieveFar(2, file, longer.data(), len, key, 0), 0);

  const std::string changed = "F0001" + std::string(251, 'b');
  key = "F0001";
  EXPECT_EQ(setup::SaveGNRecord(256, key, changed, file, 'F', 1, "B"), 0);
  const std::string fresh = "F0002" + std::string(251, 'c');
  key = "F0002";
  EXPECT_EQ(setup::SaveGNRecord(256, key, fresh, file, 'F', 1, "B"), 0);

  std::string back(400, '\0');
  key = "F0001";
  len = 400;
  ASSERT_EQ(data::BtrieveFar(5, file, back.data(), len, key, 0), 0);
  EXPECT_EQ(back.substr(0, static_cast<size_t>(len)), changed + std::string(44, 'T'));
  key = "F0002";
  len = 400;
  ASSERT_EQ(data::BtrieveFar(5, file, back.data(), len, key, 0), 0);
  EXPECT_EQ(back.substr(0, static_cast<size_t>(len)), fresh);
  std::string none;
  (void)data::BtrieveFar(1, file, nullptr, len, none, 0);
}

}  // namespace
