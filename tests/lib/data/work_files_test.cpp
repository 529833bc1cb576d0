// Work-file sets: the values a pattern may be built from, the names of
// each mask, and the deletion on an installation's work files.
#include "lib/data/work_files.h"

#include <string>
#include <vector>

#include "lib/system/control_record.h"
#include "tests/programs/utilities/util_fixture.h"

namespace {

using lib::data::PatternValue;
using lib::data::ValidPatternValue;
using namespace util_test;

TEST(PatternValues, OnlyPlainCodesOfTheirLength) {
  struct Case {
    PatternValue kind;
    const char* value;
    bool ok;
  };
  const Case cases[] = {
      {PatternValue::kGroup, "ACM", true},       {PatternValue::kGroup, "SMITH1", true},
      {PatternValue::kGroup, "_AB", true},       {PatternValue::kGroup, "AB", false},
      {PatternValue::kGroup, "A?C", false},      {PatternValue::kGroup, "*", false},
      {PatternValue::kGroup, "A\\C", false},     {PatternValue::kGroup, "abc", false},
      {PatternValue::kGroup, "ACMD", false},     {PatternValue::kState, "NY", true},
      {PatternValue::kState, "N1", false},       {PatternValue::kState, "??", false},
      {PatternValue::kYear, "92", true},         {PatternValue::kYear, "9?", false},
      {PatternValue::kYearDigit, "2", true},     {PatternValue::kYearDigit, "", false},
      {PatternValue::kProduct, "PT", true},      {PatternValue::kProduct, "P*", false},
      {PatternValue::kReturn, "???", true},      {PatternValue::kReturn, "001", true},
      {PatternValue::kReturn, "0*", false},      {PatternValue::kWorkstation, "", true},
      {PatternValue::kWorkstation, "01", true},  {PatternValue::kWorkstation, "TL", false},
      {PatternValue::kWorkstation, "0?", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidPatternValue(c.kind, c.value), c.ok) << c.value;
}

TEST(WorkFileSetNames, MasksThreeAndEightForAWholeGroup) {
  // Mask 3 is bits 1 and 2 together, so one call returns both sets. The directories are put before
  // the names as given, so they need their closing backslash.
  const std::vector<std::string> calc =
      lib::data::WorkFileSetNames(3, "PT", "ACM", "???", "W\\", "L\\", "01");
  // The vectors are compared element by element, so order matters as well as content. Only the BC
  // name carries the workstation number; the others are shared by the whole group.
  const std::vector<std::string> expected = {
      "W\\AOACM???.TMP", "W\\AOACM???.PRE", "W\\BDACM???.TMP", "W\\BWACM???.TMP",
      "W\\PLACM???.TMP", "W\\PLACM???.PRE", "W\\RDACM???.TMP", "W\\RDACM???.PRE",
      "W\\SOACM???.TMP", "W\\SOACM???.PRE", "W\\BCACM_01.TMP", "L\\SPACM???.TMP",
      "L\\SPACM???.PRE", "L\\PTEOVACM",     "L\\PTESMACM",     "L\\PTESPACM"};
  EXPECT_EQ(calc, expected);
  EXPECT_EQ(lib::data::WorkFileSetNames(8, "PT", "ACM", "???", "W\\", "L\\", "01"),
            (std::vector<std::string>{"L\\PTEFTACM", "L\\SVACM???.BTV", "L\\SVACM???.PRE"}));
  // Bit 4 for one return takes the group-wide names; for every return not.
  EXPECT_EQ(lib::data::WorkFileSetNames(4, "PT", "ACM", "001", "W\\", "L\\", "01").back(),
            "L\\PTESPACM");
  // back() looks at the last name alone, so this check depends on the order in which the names are
  // added.
  EXPECT_EQ(lib::data::WorkFileSetNames(4, "PT", "ACM", "???", "W\\", "L\\", "01").back(),
            "L\\EFACM???.LOG");
}

class WorkFileDeletion : public UtilFixture {
 protected:
  // Runs before each test, so every deletion starts from its own Install().
  void SetUp() override { Install(); }
};

TEST_F(WorkFileDeletion, OneGroupsSetsGoOthersStay) {
  // The group is not an argument of DeleteWorkFiles: it is taken from system field 8, which must
  // be set before the call.
  lib::system::PutSysField(8, "ACM", "");
  std::vector<std::string> none(1);
  // First argument 2 covers every return of the group, so 001 and 002 both go; the second argument
  // is the mask.
  ASSERT_EQ(lib::data::DeleteWorkFiles(2, 3, none), 0);
  EXPECT_FALSE(has("VELTAX/PTWK92/PLACM001.TMP"));
  EXPECT_FALSE(has("VELTAX/PTWK92/PLACM002.PRE"));
  EXPECT_FALSE(has("VELTAX/PTWK92/BCACM_01.TMP"));
  EXPECT_TRUE(has("VELTAX/PTWK92/BCACM_02.TMP"));  // another workstation's
  EXPECT_FALSE(has("VELTAX/PTLW92/PTEOVACM"));
  EXPECT_TRUE(has("VELTAX/PTWK92/PLSMI001.TMP"));  // another group's
  EXPECT_TRUE(has("VELTAX/PTLW92/SVACM001.BTV"));  // saved returns: mask 8 only
  ASSERT_EQ(lib::data::DeleteWorkFiles(2, 8, none), 0);
  EXPECT_FALSE(has("VELTAX/PTLW92/SVACM001.BTV"));
  // The mask 8 names include no "-lock" file, yet none may remain once its data file is gone.
  EXPECT_FALSE(has("VELTAX/PTLW92/SVACM001.BTV-lock"));
  EXPECT_TRUE(has("VELTAX/PTLW92/SVSMI001.BTV"));
}

TEST_F(WorkFileDeletion, NodelAndBadValuesDeleteNothing) {
  std::vector<std::string> none(1);
  lib::system::PutSysField(8, "ACM", "");
  // With NODEL set the call still returns 0, so the result alone does not tell a caller that files
  // were deleted. The variable is cleared at once because it would also affect the calls below.
  setenv("NODEL", "1", 1);
  EXPECT_EQ(lib::data::DeleteWorkFiles(2, 3, none), 0);
  unsetenv("NODEL");
  EXPECT_TRUE(has("VELTAX/PTWK92/PLACM001.TMP"));
  for (const char* group : {"*", "A?", "???", "AB", "ACM\\..", ""}) {
    lib::system::PutSysField(8, group, "");
    EXPECT_EQ(lib::data::DeleteWorkFiles(2, 3, none), lib::data::kBadPatternValue) << group;
  }
  EXPECT_TRUE(has("VELTAX/PTWK92/PLACM001.TMP"));
  EXPECT_TRUE(has("VELTAX/PTWK92/PLSMI001.TMP"));
  // This call takes its values directly, and one bad value is enough to refuse the whole set.
  EXPECT_EQ(lib::data::DeleteWorkFileSet(3, "P?", "ACM", "???"), lib::data::kBadPatternValue);
  EXPECT_EQ(lib::data::DeleteWorkFileSet(3, "PT", "ACM", "0*"), lib::data::kBadPatternValue);
  EXPECT_TRUE(has("VELTAX/PTWK92/PLACM001.TMP"));
}

TEST_F(WorkFileDeletion, OneReturnOrAListOfReturns) {
  lib::system::PutSysField(8, "ACM", "");
  // First argument 1 takes the single return from field 14, so 002 survives this call.
  lib::system::PutSysField(14, "001", "");
  std::vector<std::string> none(1);
  ASSERT_EQ(lib::data::DeleteWorkFiles(1, 1, none), 0);
  EXPECT_FALSE(has("VELTAX/PTWK92/PLACM001.TMP"));
  EXPECT_TRUE(has("VELTAX/PTWK92/PLACM002.TMP"));
  // First argument 3 takes the returns from the list, whose element 0 is left empty here; field 14
  // still holds 001.
  std::vector<std::string> list = {"", "002"};
  ASSERT_EQ(lib::data::DeleteWorkFiles(3, 1, list), 0);
  EXPECT_FALSE(has("VELTAX/PTWK92/PLACM002.TMP"));
  EXPECT_TRUE(has("VELTAX/PTWK92/PLSMI002.TMP"));
}

}  // namespace
