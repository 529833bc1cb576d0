// The form of an SD format: the type letters and edit lists of each field
// type, flag and list, and the whole form of the demo formats read from
// the format file.
#include "lib/ui/sd_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/system/control_record.h"
#include "lib/system/trace.h"
#include "tests/lib/data/sd_fixture.h"

namespace {

using lib::data::SDFieldDescriptor;
using lib::data::SDFieldLayout;
using lib::data::SDFormat;
using lib::ui::FieldPos;

// Turns field descriptions into the type letters, edit list numbers and positions that an input
// form works from, and checks them at two levels. The letters helper puts one made-up field into
// the shared SDFormat and runs SetFieldInfo on it alone. The form tests read whole demo formats
// with GetSDFmt, which fills SDFormat and builds page lines, positions, types and lists from it.
// Positions and types run in parallel, and an EditIndex above 0 is a number, counted from 1, into
// the lists.
struct Field {
  int16_t type;
  std::vector<int> flags;  // descriptor flags set, 1 to 8
  int16_t decimals = 0;
  int16_t plus = 0, marker = 0, list = 0;
};

// One field through SetFieldInfo: its letters and edit list.
std::pair<std::string, int16_t> letters(const Field& f) {
  SDFieldDescriptor d;
  d.FieldType = f.type;
  d.FieldLength = 5;
  d.Decimals = f.decimals;
  // A set flag is stored as -1, and flag k sits at index k - 1, so {6} sets Flags[5].
  for (int k : f.flags) d.Flags[static_cast<size_t>(k - 1)] = -1;
  SDFieldLayout l;
  l.Row = 3;
  l.Col = 7;
  l.PlusOnly = f.plus;
  l.Marker = f.marker;
  l.ListNo = f.list;
  // The three vectors are replaced whole, so nothing from an earlier case or a format read before
  // can affect this field.
  SDFormat.Fields = {d};
  SDFormat.Layout = {l};
  // List 1 is a range list and list 2 a choice list; a field naming them gets the letter R or V.
  SDFormat.Lists = {{'R', 1, 2}, {'M', 2, 1}};
  std::vector<FieldPos> positions;
  std::vector<std::string> types;
  lib::ui::SetFieldInfo(1, 1, positions, types, {});
  EXPECT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].Row, 3);
  EXPECT_EQ(positions[0].Col, 7);
  EXPECT_EQ(positions[0].Len, 5);
  return {types.at(0), positions[0].EditIndex};
}

class SDForm : public data_test::SDFixture {};

TEST_F(SDForm, TypeLettersAndEditLists) {
  struct Case {
    const char* what;
    Field field;
    std::string letters;
    int16_t list;
  };
  // A clear flag 1 puts "r" in front, a set one puts "W" behind. The type's own letters stand
  // between: type 24 with 2 decimals, plus only and a marker builds "+", "2", "\x10" and then "W".
  // A list number below 257 is the format's own list, and the higher ones are built in.
  const Case cases[] = {
      {"action, flag 1 clear", {13, {}}, "rO", 0},
      {"type 0", {0, {}}, "rX", 0},
      {"type 0, flag 1", {0, {1}}, "XW", 0},
      {"date, flag 6", {22, {6}}, "rD'##/##/##'P", 264},
      {"letters and digits", {1, {}}, "rV", 271},
      {"return code", {3, {}}, "rV", 267},
      {"state", {5, {1}}, "VW", 257},
      {"filing kind", {6, {}}, "rV", 260},
      {"mark, 7 and 8", {8, {}}, "rV", 261},
      {"yes or no", {9, {}}, "rV", 262},
      {"A X P", {34, {}}, "rV", 270},
      {"bit", {254, {}}, "rV", 258},
      {"MMDD", {21, {}}, "rD'##/##'", 263},
      {"MMYY", {23, {}}, "rD'##/##'", 265},
      {"MMDDYYYY", {36, {}}, "rD'##/##/####'", 266},
      {"numeric text", {11, {}}, "rN", 0},
      {"upper case", {12, {}}, "rU", 0},
      {"number", {30, {}}, "r0", 0},
      {"hours", {33, {}}, "rH'#########'", 0},
      {"16-bit range", {253, {}}, "rR0", 269},
      {"byte range", {255, {}}, "rR0", 268},
      {"plain text, no letters", {2, {1}}, "W", 0},
      {"decimals, plus only, marker", {24, {1}, 2, -1, 1, 0}, "+2\x10W", 0},
      {"flag 3 drops the decimals", {24, {1, 3}, 2}, "W", 0},
      {"flags 2, 4, 5, 8 do not count", {2, {2, 4, 5, 8}}, "r", 0},
      {"flag 7 hides", {2, {1, 7}}, "WX", 0},
      {"the format's choice list", {2, {}, 0, 0, 0, 2}, "rV", 2},
      {"the format's range list", {2, {}, 0, 0, 0, 1}, "rR", 1},
      {"a built-in list takes the list's place", {5, {}, 0, 0, 0, 2}, "rVV", 257},
      {"action replaces the list's letter", {13, {}, 0, 0, 0, 2}, "rO", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [got, list] = letters(c.field);
    EXPECT_EQ(got, c.letters);
    EXPECT_EQ(list, c.list);
  }
}

TEST_F(SDForm, ReturnCodesByProduct) {
  EXPECT_EQ(lib::ui::BuiltInEditList(267), "012ABCDUZ ");
  lib::system::PutSysField(18, "BC", "");
  // Field 18 is read at each call, so the full list has to be checked before this change. The
  // final blank in both answers is part of the list.
  EXPECT_EQ(lib::ui::BuiltInEditList(267), "012 ");
  EXPECT_EQ(lib::ui::BuiltInEditList(257).size(), 157u);
  // 256 is just below 257, the lowest built-in list used in these tests, and yields an empty list.
  EXPECT_EQ(lib::ui::BuiltInEditList(256), "");
}

TEST_F(SDForm, FormOfTheFirmFormat) {
  const int16_t file = open_sd();
  lib::data::SDHeader h = wanted("SS", 5);
  lib::data::SDScreenInfo s;
  std::vector<std::string> lines, types, lists;
  std::vector<FieldPos> positions;
  ASSERT_EQ(lib::ui::GetSDFmt(file, h, s, 0, lines, positions, types, lists), 0);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "                        Firm Information");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[12], "  Fiscal year ends .  [  ]  (month 1-12)");
  ASSERT_EQ(positions.size(), 14u);
  ASSERT_EQ(types.size(), 14u);
  // Each field's brackets on the page frame it.
  for (size_t i = 1; i < positions.size(); ++i) {
    // The loop passes over positions[0], whose letters "WX" mark a hidden field.
    const FieldPos& p = positions[i];
    SCOPED_TRACE(i + 1);
    // Stops a row of 0 before Row - 1 is used as an index.
    ASSERT_GE(p.Row, 1);
    const std::string& line = lines.at(static_cast<size_t>(p.Row - 1));
    // Row and Col count from 1 and Col is the first character inside the brackets. On the fiscal
    // year line the field starts at column 24 with length 2, so the brackets are at indexes 22 and
    // 25.
    EXPECT_EQ(line.at(static_cast<size_t>(p.Col - 2)), '[');
    EXPECT_EQ(line.at(static_cast<size_t>(p.Col - 1 + p.Len)), ']');
  }
  EXPECT_EQ(types[0], "WX");
  EXPECT_EQ(types[5], "rV");  // state
  EXPECT_EQ(positions[5].EditIndex, 257);
  EXPECT_EQ(types[9], "rV");  // the format's choice list 1
  EXPECT_EQ(positions[9].EditIndex, 1);
  EXPECT_EQ(types[10], "+2W");
  EXPECT_EQ(types[13], "RW");
  // List n is at index n - 1. The format's own lists come first, the numbers between stay empty,
  // and the built-in ones end at 271, which is index 270.
  ASSERT_EQ(lists.size(), 271u);
  EXPECT_EQ(lists[0], "1,2,3");
  EXPECT_EQ(lists[1], "01,12");
  EXPECT_EQ(lists[2], "");
  EXPECT_EQ(lists[270], lib::ui::BuiltInEditList(271));
}

TEST_F(SDForm, OnlyTheFirstGroupMakesTheForm) {
  const int16_t file = open_sd();
  lib::data::SDHeader h = wanted("FD", 1);
  lib::data::SDScreenInfo s;
  std::vector<std::string> lines, types, lists;
  std::vector<FieldPos> positions;
  ASSERT_EQ(lib::ui::GetSDFmt(file, h, s, 0, lines, positions, types, lists), 0);
  // SDFormat keeps all six fields that were read, while types and positions hold only the four of
  // the first group.
  EXPECT_EQ(SDFormat.Fields.size(), 6u);
  EXPECT_EQ(SDFormat.Layout.size(), 6u);
  EXPECT_EQ(types.size(), 4u);
  EXPECT_EQ(positions.size(), 4u);

  // A missing format: the reader's status, nothing built.
  lib::data::SDHeader none = wanted("FD", 77);
  EXPECT_EQ(lib::ui::GetSDFmt(file, none, s, 0, lines, positions, types, lists),
            lib::data::kBtrKeyNotFound);
}

TEST_F(SDForm, TraceShowsEachField) {
  lib::system::TraceBlock.TraceLevel = 2040;
  letters({22, {6}});
  // Tracing is switched off before the second call to letters below, which must leave the message
  // count at 1.
  lib::system::TraceBlock.TraceLevel = 0;
  ASSERT_EQ(data_test::messages().size(), 1u);
  // After the field number come the eight flags, each two characters wide, so the -1 of flag 6
  // touches the 0 before it. Then follow row 3, column 7 and length 5, the letters with list 264,
  // and type 22.
  EXPECT_EQ(data_test::messages()[0].text,
            "SetFieldInfo: 1: 0 0 0 0 0-1 0 0| 0 0| 3 7 5|rD'##/##/##'P 264| 22");
  letters({22, {6}});
  EXPECT_EQ(data_test::messages().size(), 1u);
}

}  // namespace
