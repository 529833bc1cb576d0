// Tests of GetPrinterCodes: which string serves a pitch, spacing and
// quality, missing files, types outside the files, short and bad files,
// and the file cache.
#include "tests/lib/print/print_fixture.h"
#include "tools/mkinstall/printer_files.h"

namespace {

using namespace print_test;
using lib::print::GetPrinterCodes;
using tools::mkinstall::printer_file_bytes;
using tools::mkinstall::PrinterDefinition;

// Strings "s1" to "s12", with string 7 empty.
PrinterDefinition numbered(const std::string& name) {
  PrinterDefinition p{name, {}};
  for (int k = 1; k <= 12; ++k) p.strings.push_back(k == 7 ? "" : "s" + std::to_string(k));
  return p;
}

class PrinterCodesTest : public PrintTest {
 protected:
  int look(int16_t type, int16_t pitch, int16_t lpi, const char* quality, int16_t release = 1) {
    name = "unchanged";
    control = "unchanged";
    return GetPrinterCodes(type, pitch, lpi, quality, name, control, release);
  }
  std::string name, control;
};

TEST_F(PrinterCodesTest, TheStringOfEachCombination) {
  write_common("EXTRPRNT", printer_file_bytes({{"", {}}, numbered("FIRST"), numbered("SECOND")}));
  struct Case {
    int16_t type, pitch, lpi;
    const char* quality;
    const char* control;
  };
  const Case cases[] = {
      {1, 10, 6, "D", "s1"},   // 10 characters per inch, 6 lines, draft
      {1, 10, 6, "Q", "s2"},   // quality
      {1, 10, 8, "d", "s3"},   // 8 lines per inch
      {2, 12, 6, "D", "s5"},   // 12 per inch
      {2, 12, 8, "q", "s8"},   // quality in lower case
      {2, 12, 8, "D", ""},     // string 7 has length 0
      {1, 15, 6, "D", "s9"},   // 15 per inch
      {1, 15, 8, "Q", "s12"},  //
      {1, 17, 7, "X", "s1"},   // any other pitch and spacing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.pitch) + "/" +
                 std::to_string(c.lpi) + c.quality);
    ASSERT_EQ(look(c.type, c.pitch, c.lpi, c.quality), 0);
    EXPECT_EQ(control, c.control);
    EXPECT_EQ(name, (c.type == 1 ? "FIRST" : "SECOND") + std::string(c.type == 1 ? 27 : 26, ' '));
  }
}

TEST_F(PrinterCodesTest, MissingFilesAndTypesOutsideThem) {
  EXPECT_EQ(look(29, 10, 6, "D"), 0);  // a customisable printer without its file
  EXPECT_EQ(name, "CUSTOMIZABLE");
  EXPECT_EQ(control, "unchanged");
  EXPECT_EQ(look(5, 10, 6, "D"), 53);
  EXPECT_EQ(lib::system::TraceBlock.ErrProcName, "TXDBPRIN");
  EXPECT_EQ(control, "unchanged");
  for (int16_t type : {0, 32, -1}) {
    EXPECT_EQ(look(type, 10, 6, "D"), 0);
    EXPECT_EQ(name, "unchanged");
  }
  write_common("EXTRUNSP", printer_file_bytes({{"", {}}, numbered("CUSTOM A")}));
  EXPECT_EQ(look(29, 12, 8, "Q"), 0);  // type 29 is entry 1 of EXTRUNSP
  EXPECT_EQ(control, "s8");
}

TEST_F(PrinterCodesTest, ShortAndBadFilesNeverReadOutside) {
  PrinterDefinition four{"SHORT", {"a", "b", "c", "d"}};
  const std::string good = printer_file_bytes({{"", {}}, four});
  struct Case {
    const char* what;
    std::string bytes;
    int16_t type, pitch, lpi;
    const char* quality;
    int rc;
  };
  std::string blank_position = good;
  blank_position.replace(38 + 32, 6, "      ");
  std::string far_position = good;
  far_position.replace(38 + 32, 6, "999999");
  const std::string cut_string = good.substr(0, good.size() - 1);  // string 4 loses its byte
  const Case cases[] = {
      {"the block ends before string 9", good, 1, 15, 6, "D", 0},
      {"a string cut off by the end", cut_string, 1, 10, 8, "Q", 0},
      {"a blank block position", blank_position, 1, 10, 6, "D", 5},
      {"a position beyond the file", far_position, 1, 10, 6, "D", 5},
      {"a directory entry beyond the file", good, 3, 10, 6, "D", 5},
      {"an empty file", "", 1, 10, 6, "D", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_common("EXTRPRNT", c.bytes);
    EXPECT_EQ(look(c.type, c.pitch, c.lpi, c.quality), c.rc);
    EXPECT_EQ(control, "unchanged");  // left as the caller set it
  }
  write_common("EXTRPRNT", good);
  EXPECT_EQ(look(1, 10, 8, "Q"), 0);
  EXPECT_EQ(control, "d");
}

TEST_F(PrinterCodesTest, TheCacheServesUntilReleased) {
  write_common("EXTRPRNT", printer_file_bytes({{"", {}}, numbered("OLD")}));
  ASSERT_EQ(look(1, 10, 6, "D", 0), 0);
  write_common("EXTRPRNT", printer_file_bytes({{"", {}}, {"NEW", {"new"}}}));
  ASSERT_EQ(look(1, 10, 6, "D", 1), 0);  // still the cached file, released now
  EXPECT_EQ(control, "s1");
  ASSERT_EQ(look(1, 10, 6, "D", 1), 0);
  EXPECT_EQ(control, "new");
  write_common("EXTRPRNT", std::string(40000, 'x'));
  EXPECT_EQ(look(1, 10, 6, "D"), 14);  // more than a text can hold
}

}  // namespace
