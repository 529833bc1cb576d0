// Removing the prior year's system on an installation: the normal
// removal beside this year's system on the same root, a root of its own
// that goes whole, one that holds something else and stays, refusals for
// directories that must not be removed, and Cancel.
#include <string>
#include <vector>

#include "lib/system/control_record.h"
#include "programs/utilities/utilities.h"
#include "util_fixture.h"

namespace {

using namespace programs::utilities;
using namespace util_test;

class PriorYear : public UtilFixture {
 protected:
  void SetUp() override {
    Install(true);
    journal_ = dir_ / "journal.txt";
    setenv("TXSYSLOG", journal_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TXSYSLOG");
    UtilFixture::TearDown();
  }
  int journal_lines() const {
    const std::string text = read_file(journal_);
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
  }
  // The prior-year directory from its three fields.
  void prior(const std::string& root, const std::string& name, const std::string& drive = "C") {
    lib::system::PutSysField(68, root, "");
    lib::system::PutSysField(69, name, "");
    lib::system::PutSysField(70, drive, "");
  }
  fs::path journal_;
};

const std::vector<std::string> kConfirm = {kTab, kEnter};  // "OK" in the warning

TEST_F(PriorYear, RemovesLastYearBesideThisYearsSystem) {
  keys().assign(kConfirm.begin(), kConfirm.end());
  ASSERT_EQ(RemovePriorYear(), 0);
  for (const char* gone : {"VELTAX/PTPG91", "VELTAX/PTLS91", "VELTAX/PTDT91", "VELTAX/TXPG91",
                           "VELTAX/LASR91", "VELTAX/PTAX2100"}) {
    EXPECT_FALSE(has(gone)) << gone;
  }
  // This year's system shares the root: root, its files and the start
  // batch file stay.
  for (const char* kept : {"VELTAX/PTPG92/PTFDSC01", "VELTAX/TXPG92", "VELTAX/PTAX3100",
                           "VELTAX/TXSYCL92.EXE", "VELDO.BAT", "VELTAX/PTWK92/PLACM001.TMP"}) {
    EXPECT_TRUE(has(kept)) << kept;
  }
  EXPECT_EQ(journal_lines(), 1);  // the log program ran once
  EXPECT_NE(read_file(journal_).find("TXSYCL92.EXE"), std::string::npos);
  EXPECT_EQ(platform::dos::current_drive(), 3);
}

TEST_F(PriorYear, AnotherProductOfThatYearKeepsTheSharedDirectories) {
  fs::create_directories(host("VELTAX/BCPG91"));
  keys().assign(kConfirm.begin(), kConfirm.end());
  ASSERT_EQ(RemovePriorYear(), 0);
  EXPECT_FALSE(has("VELTAX/PTPG91"));
  EXPECT_TRUE(has("VELTAX/TXPG91/TXFDSCTL"));
  EXPECT_TRUE(has("VELTAX/LASR91/TXCM1001.FRM"));
}

// A root of its own: nothing of any year left, so it goes with its files;
// a root holding another directory stays, files and all. The start batch
// file in the drive's root starts this year's system, which lies on the
// same drive (C:\VELTAX): it stays either way.
TEST_F(PriorYear, ARootOfItsOwnGoesWholeOrStays) {
  for (bool other_dir : {false, true}) {
    SCOPED_TRACE(other_dir ? "root holds another directory" : "root of the prior year only");
    fs::create_directories(host("OLDTAX/PTPG91"));
    fs::create_directories(host("OLDTAX/PTLS91"));
    std::ofstream(host("OLDTAX/PTPG91/TXUTIL.EXE")) << "x";
    std::ofstream(host("OLDTAX/README.TXT")) << "x";
    std::ofstream(host("OLDTAX/PTAX2100")) << "x";
    if (other_dir) fs::create_directories(host("OLDTAX/BACKUP"));
    std::ofstream(host("VELDO.BAT")) << "x";
    prior("OLDTAX", "\\PTPG91");
    keys().assign(kConfirm.begin(), kConfirm.end());
    ASSERT_EQ(RemovePriorYear(), 0);
    EXPECT_FALSE(has("OLDTAX/PTPG91"));
    EXPECT_FALSE(has("OLDTAX/PTAX2100"));
    EXPECT_EQ(has("OLDTAX"), other_dir);
    EXPECT_EQ(has("OLDTAX/README.TXT"), other_dir);
    EXPECT_TRUE(has("VELDO.BAT"));
    EXPECT_TRUE(has("VELTAX/PTPG91"));  // the other root is not touched
    fs::remove_all(host("OLDTAX"));
  }
}

// Last year's system alone on drive D: its root goes, and with it the
// start batch file of that drive; this year's on C: is not touched. The
// same when D: is another name of drive C:'s disk: then the batch file is
// this year's and stays.
TEST_F(PriorYear, TheBatchFileGoesOnlyFromADriveWithoutThisYearsSystem) {
  for (bool same_disk : {false, true}) {
    SCOPED_TRACE(same_disk ? "D: names C:'s disk" : "D: a disk of its own");
    const fs::path d = same_disk ? c_ : dir_ / "d";
    fs::create_directories(d / "OLDTAX/PTPG91");
    std::ofstream(d / "OLDTAX/PTPG91/TXUTIL.EXE") << "x";
    std::ofstream(d / "OLDTAX/PTAX2100") << "x";
    std::ofstream(d / "VELDO.BAT") << "x";
    ASSERT_EQ(platform::dos::set_drive_map("C=" + c_.string() + ";D=" + d.string()), 0);
    prior("OLDTAX", "\\PTPG91", "D");
    keys().assign(kConfirm.begin(), kConfirm.end());
    ASSERT_EQ(RemovePriorYear(), 0);
    EXPECT_FALSE(fs::exists(d / "OLDTAX"));
    EXPECT_EQ(fs::exists(d / "VELDO.BAT"), same_disk);
    EXPECT_TRUE(has("VELTAX/PTPG92/PTFDSC01"));
    EXPECT_EQ(platform::dos::current_drive(), 3);
  }
}

// This year's common software set up in the root of last year's
// installation: last year's directories go, the root and its files stay.
TEST_F(PriorYear, ARootThatIsThisYearsDirectoryStays) {
  fs::create_directories(host("OLDTAX/PTPG91"));
  std::ofstream(host("OLDTAX/TXFDSCTL")) << "x";
  lib::system::PutSysField(87, "OLDTAX", "");
  lib::system::PutSysField(88, "", "");
  ASSERT_EQ(lib::system::CommonDir(), "C:\\OLDTAX\\");
  prior("OLDTAX", "\\PTPG91");
  keys().assign(kConfirm.begin(), kConfirm.end());
  ASSERT_EQ(RemovePriorYear(), 0);
  EXPECT_FALSE(has("OLDTAX/PTPG91"));
  EXPECT_TRUE(has("OLDTAX/TXFDSCTL"));
  EXPECT_TRUE(has("VELDO.BAT"));
}

TEST_F(PriorYear, RefusesDirectoriesThatMustNotBeRemoved) {
  struct Case {
    const char* root;
    const char* name;
    const char* why;
  };
  const Case cases[] = {
      {"", "\\", "the drive's root"},
      {"VELTAX", "", "the root of the installations"},
      {"VELTAX", "\\PTPG92", "this year's system"},
      {"VELTAX", "\\PTPG93", "a later year"},
      {"VELTAX", "\\BCPG91", "another product"},
      {"VELTAX", "\\PTDT91", "not a program directory"},
      {"VELTAX", "\\PT*G91", "a wildcard"},
      {"VEL", "\\PTPG91", "a short root"},
      {"VELTAX", "\\PTPG9", "a short year"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    prior(c.root, c.name);
    keys().assign({kEnter, kTab, kEnter});  // the error box; a confirmation never asked
    const int before = beeps();
    ASSERT_EQ(RemovePriorYear(), 0);
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_FALSE(keys().empty());  // no warning box was shown
  }
  // This year's work directory set up below last year's data directory.
  prior("VELTAX", "\\PTPG91");
  lib::system::PutSysField(60, "\\PTDT91\\WK", "");
  EXPECT_NE(PriorYearRefusal("C:\\VELTAX\\PTPG91"), "");
  // The same directory under the other name of this disk (F:).
  EXPECT_NE(PriorYearRefusal("F:\\VELTAX\\PTPG91"), "");
  lib::system::PutSysField(60, "\\PTWK92", "");
  // This year's laser forms, shared laser forms or laser work files kept
  // in what would be removed as last year's.
  struct Field {
    int16_t n;
    const char* dir;
    const char* again;
  };
  for (const Field& f : {Field{66, "\\PTLS91", "\\PTLS92"}, Field{82, "\\LASR91", "\\LASR92"},
                         Field{73, "\\PTDT91\\LW", "\\PTLW92"}}) {
    SCOPED_TRACE(f.dir);
    lib::system::PutSysField(f.n, f.dir, "");
    EXPECT_NE(PriorYearRefusal("C:\\VELTAX\\PTPG91"), "");
    lib::system::PutSysField(f.n, f.again, "");
  }
  EXPECT_EQ(PriorYearRefusal("C:\\VELTAX\\PTPG91"), "");
  EXPECT_EQ(PriorYearRefusal("F:\\VELTAX\\PTPG91"), "");
  EXPECT_TRUE(has("VELTAX/PTPG91"));
  EXPECT_TRUE(has("VELTAX/PTPG92"));
  EXPECT_TRUE(has("VELTAX/PTAX2100"));
  EXPECT_EQ(journal_lines(), 0);
}

// Two-digit years: the prior year lies 1 to 49 years before this one,
// counted across the century, so in tax year 00 the year 99 is earlier.
TEST_F(PriorYear, AYearBeforeIsCountedAcrossTheCentury) {
  struct Case {
    const char* year;   // field 9
    const char* prior;  // the prior-year directory's year
    bool earlier;
  };
  const Case cases[] = {
      {"00", "99", true},  {"00", "51", true},  {"00", "50", false}, {"00", "00", false},
      {"00", "01", false}, {"05", "99", true},  {"92", "91", true},  {"92", "43", true},
      {"92", "42", false}, {"92", "92", false}, {"92", "93", false}, {"99", "00", false},
      {"10", "09", true},  {"10", "61", true},  {"10", "60", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.year) + " " + c.prior);
    lib::system::PutSysField(9, c.year, "");
    const std::string refusal = PriorYearRefusal(std::string("C:\\VELTAX\\PTPG") + c.prior);
    if (c.earlier) {
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_NE(refusal.find("is not of a year before " + std::string(c.year)), std::string::npos)
          << refusal;
    }
  }
  EXPECT_TRUE(has("VELTAX/PTPG91"));
}

TEST_F(PriorYear, CancelOrNoDriveDeletesNothing) {
  keys() = {kEnter};  // "Cancel"
  ASSERT_EQ(RemovePriorYear(), 0);
  EXPECT_TRUE(has("VELTAX/PTPG91"));
  lib::system::PutSysField(70, "", "");
  keys() = {kEnter};
  ASSERT_EQ(RemovePriorYear(), 0);
  EXPECT_TRUE(has("VELTAX/PTPG91"));
  EXPECT_TRUE(has("VELTAX/PTAX2100"));
  EXPECT_EQ(journal_lines(), 0);
}

TEST(FormsDirectory, RealDirectoriesOnly) {
  EXPECT_FALSE(IsFormsDirectory(""));
  EXPECT_FALSE(IsFormsDirectory("C:"));
  EXPECT_FALSE(IsFormsDirectory("C:\\"));
  EXPECT_FALSE(IsFormsDirectory("C:\\\\"));
}

}  // namespace
