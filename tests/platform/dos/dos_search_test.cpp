// Find first/next: DOS wildcard rules, the attribute filter, sorted
// results with packed time, date and size, and the no-match statuses.
#include <sys/time.h>

#include <ctime>

#include "tests/platform/dos/dos_test_support.h"

namespace {

using namespace platform::dos;
namespace fs = std::filesystem;

// Tests name matching on plain strings first, then whole searches over a real directory tree. The
// Search fixture builds that tree on drive C: and marks some files through set_attr; names() then
// folds a search into one string, so that a single comparison covers status, names and order. The
// last test calls find_files directly, because it needs the packed fields of an entry.
TEST(DosMatch, WildcardRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.EXE", "TXSETUP.EXE", true},  // '*' fills the rest of its part
      {"*.EXE", "TXSETUP.EX", false},
      {"A?.", "A", true},  // '?' also matches the padding
      {"A?", "AB", true},
      {"A?", "ABC", false},
      {"??FDSC01", "PTFDSC01", true},
      {"??fdsc01", "PTFDSC01", true},       // any case
      {"??FDSC01", "PTFDSC01.BAK", false},  // no dot: a blank extension
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"*.*", "README", true},
      {"*.*", "README.TXT", true},
      {"PL???.TMP", "PL123.TMP", true},
      {"PL???.TMP", "PL12.TMP", true},  // '?' matches the padding
      {"PL???.TMP", "PL1234.TMP", false},
      {"A*B.TXT", "AXYZ.TXT", true},  // after '*' the rest of the part is ignored
      {"*.B?", "X.B", true},
      {"????????.???", "ANYTHING.ANY", true},
      {"??PG??", "PTPG91", true},
      {"??PG??", "PTLS91", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    EXPECT_EQ(dos_match(c.pattern, c.name), c.match);
  }
}

class Search : public dos_test::DosDrives {
 protected:
  void SetUp() override {
    DosDrives::SetUp();
    put("DIR/b.txt", "12345");
    put("DIR/A.TXT", "");
    put("DIR/HIDDEN.TXT", "");
    put("DIR/SYSTEM.TXT", "");
    put("DIR/RO.TXT", "");
    put("DIR/.dotfile", "");
    put("DIR/longer-name.txt", "");
    // A directory named like a file, so the filter has to go by kind and not by extension.
    fs::create_directories(c_ / "DIR" / "SUB.TXT");
    fs::create_directories(c_ / "EMPTY");
    // Attributes are set through DOS paths, which needs the map from the base SetUp and the files
    // already in place.
    ASSERT_EQ(set_attr("C:\\DIR\\HIDDEN.TXT", kAttrHidden), 0);
    ASSERT_EQ(set_attr("C:\\DIR\\SYSTEM.TXT", kAttrSystem), 0);
    ASSERT_EQ(set_attr("C:\\DIR\\RO.TXT", kAttrReadOnly | kAttrArchive), 0);
  }
  // A search that finds nothing gives just the status and a colon, such as "1018:". Names are kept
  // in the order find_files returns them.
  std::string names(const char* spec, uint16_t attr) {
    std::vector<FoundEntry> found;
    const int rc = find_files(spec, attr, found);
    std::string out = std::to_string(rc) + ":";
    for (const FoundEntry& e : found) out += " " + e.name;
    return out;
  }
};

TEST_F(Search, AttributeFilterAndOrder) {
  struct Case {
    uint16_t attr;
    const char* expected;
  };
  // The attribute bits add to the ordinary files and do not select on their own: kAttrHidden still
  // lists A.TXT, and leaves out SYSTEM.TXT.
  const Case cases[] = {
      {0, "0: A.TXT B.TXT RO.TXT"},  // read-only and archive always
      {kAttrHidden, "0: A.TXT B.TXT HIDDEN.TXT RO.TXT"},
      {kAttrSystem, "0: A.TXT B.TXT RO.TXT SYSTEM.TXT"},
      {kAttrDirectory, "0: . .. A.TXT B.TXT RO.TXT SUB.TXT"},
      {kAttrHidden | kAttrSystem | kAttrDirectory,
       "0: . .. A.TXT B.TXT HIDDEN.TXT RO.TXT SUB.TXT SYSTEM.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    EXPECT_EQ(names("C:\\DIR\\*.*", c.attr), c.expected);
  }
  EXPECT_EQ(names("C:\\*.*", kAttrDirectory), "0: DIR EMPTY");  // no "." at the root
}

TEST_F(Search, RecordManagerCompanionsAreInvisible) {
  put("DB/AB", "sqlite");
  put("DB/AB-lock", "");
  put("DB/AB-journal", "");
  put("DB/CD-EF", "");   // a plain name with a dash stays visible
  put("DB/AB-OLD", "");  // and so does one that only starts like a companion
  EXPECT_EQ(names("C:\\DB\\*.*", 0), "0: AB AB-OLD CD-EF");
  // AB-LOCK would be a valid 8.3 name, so it is hidden as a companion of AB, from direct look-up
  // as well as from searches.
  EXPECT_FALSE(file_exists("C:\\DB\\AB-LOCK"));
  EXPECT_TRUE(file_exists("C:\\DB\\CD-EF"));
}

TEST_F(Search, NoMatchAndMissingDirectory) {
  EXPECT_EQ(names("C:\\DIR\\*.EXE", 0), "1018:");
  EXPECT_EQ(names("C:\\EMPTY\\*.*", 0), "1018:");
  EXPECT_EQ(names("C:\\NOSUCH\\*.*", 0), "1003:");
  EXPECT_EQ(names("E:\\*.*", 0), "1015:");
  EXPECT_EQ(names("N:\\*.*", 0), "1021:");
  // Even an exact name does not get past the filter: a hidden file needs kAttrHidden in the
  // request.
  EXPECT_EQ(names("C:\\DIR\\HIDDEN.TXT", 0), "1018:");
}

// A last part that is no DOS name is a missing file, for a search as for
// the attributes; a bad directory part is a missing path.
TEST_F(Search, BadLastPartIsAMissingFile) {
  for (const char* spec : {"C:\\DIR\\A.B.C", "C:\\DIR\\*.B.C", "C:\\A.B.C"}) {
    SCOPED_TRACE(spec);
    EXPECT_EQ(names(spec, 0), "1002:");
    uint8_t attr = 0;
    EXPECT_EQ(get_attr(spec, attr), 1002);
  }
  EXPECT_EQ(names("C:\\A.B.C\\*.*", 0), "1003:");
}

TEST_F(Search, EntryCarriesPackedTimeDateSizeAndAttributes) {
  struct tm t {};
  t.tm_year = 1992 - 1900;
  t.tm_mon = 3 - 1;
  t.tm_mday = 15;
  t.tm_hour = 13;
  t.tm_min = 45;
  t.tm_sec = 31;
  // Lets mktime work out daylight saving for the date; a fixed value could shift the hour where
  // the local rules differ.
  t.tm_isdst = -1;
  const time_t when = mktime(&t);
  const struct timeval tv[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimes((c_ / "DIR" / "b.txt").c_str(), tv), 0);
  std::vector<FoundEntry> found;
  ASSERT_EQ(find_files("C:\\DIR\\B.TXT", 0, found), 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "B.TXT");
  EXPECT_EQ(found[0].size, 5u);
  // Seconds are stored in units of two, so 31 becomes 15 and the odd second is lost.
  EXPECT_EQ(found[0].time, (13 << 11) | (45 << 5) | 15);
  // Years count from 1980, so 1992 is stored as 12.
  EXPECT_EQ(found[0].date, (12 << 9) | (3 << 5) | 15);
  // The vector still holds B.TXT, so found[0] is RO.TXT only if find_files starts the list afresh.
  ASSERT_EQ(find_files("C:\\DIR\\RO.TXT", 0, found), 0);
  EXPECT_EQ(found[0].attr, kAttrReadOnly | kAttrArchive);
}

}  // namespace
