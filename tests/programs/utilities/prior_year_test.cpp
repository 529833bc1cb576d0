// Removing the prior year's system on an installation: the normal
// removal beside this year's system on the same root, a root of its own
// that goes whole, one that holds something else and stays, refusals for
// directories that must not be removed, and Cancel.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib/system/control_record.h"
#include "programs/utilities/utilities.h"
#include "tests/support/alloc_failure.h"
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
// same when D: is another name of drive C:'s disk (its folder, or a host
// link to it): then the batch file is this year's and stays.
TEST_F(PriorYear, TheBatchFileGoesOnlyFromADriveWithoutThisYearsSystem) {
  enum Disk { kOwn, kSame, kLinked };
  for (Disk disk : {kOwn, kSame, kLinked}) {
    SCOPED_TRACE(disk == kOwn    ? "D: a disk of its own"
                 : disk == kSame ? "D: names C:'s disk"
                                 : "D: a host link to C:'s folder");
    const bool same_disk = disk != kOwn;
    const fs::path d = disk == kOwn ? dir_ / "d" : disk == kSame ? c_ : dir_ / "dlink";
    if (disk == kLinked) fs::create_directory_symlink(c_, d);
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
  // The same directory under the other names of this disk: F: (C:'s
  // folder) and G: (a host link to it).
  fs::create_directory_symlink(c_, dir_ / "g");
  ASSERT_EQ(platform::dos::set_drive_map("C=" + c_.string() + ";F=" + c_.string() +
                                         ",remote;G=" + (dir_ / "g").string()),
            0);
  EXPECT_NE(PriorYearRefusal("F:\\VELTAX\\PTPG91"), "");
  EXPECT_NE(PriorYearRefusal("G:\\VELTAX\\PTPG91"), "");
  lib::system::PutSysField(60, "\\PTWK92", "");
  // This year's laser forms, shared laser forms or laser work files kept
  // in what would be removed as last year's.
  struct Field {
    int16_t n;
    const char* dir;
    const char* again;
  };
  for (const Field& f :
       {Field{66, "\\PTLS91", "\\PTLS92"}, Field{82, "\\LASR91", "\\LASR92"},
        Field{73, "\\PTDT91\\LW", "\\PTLW92"}, Field{54, "\\PTDT91", "\\PTDT92"}}) {
    SCOPED_TRACE(f.dir);
    lib::system::PutSysField(f.n, f.dir, "");
    EXPECT_NE(PriorYearRefusal("C:\\VELTAX\\PTPG91"), "");
    EXPECT_NE(PriorYearRefusal("G:\\VELTAX\\PTPG91"), "");
    lib::system::PutSysField(f.n, f.again, "");
  }
  EXPECT_EQ(PriorYearRefusal("C:\\VELTAX\\PTPG91"), "");
  EXPECT_EQ(PriorYearRefusal("F:\\VELTAX\\PTPG91"), "");
  EXPECT_EQ(PriorYearRefusal("G:\\VELTAX\\PTPG91"), "");
  EXPECT_TRUE(has("VELTAX/PTPG91"));
  EXPECT_TRUE(has("VELTAX/PTPG92"));
  EXPECT_TRUE(has("VELTAX/PTAX2100"));
  EXPECT_EQ(journal_lines(), 0);
}

// Every name under the scratch folder (links as links, not followed), with
// each file's size: nothing may go.
std::string tree(const fs::path& top) {
  std::string out;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    if (e.path().filename() == "journal.txt") continue;
    out += e.path().string();
    if (e.is_symlink())
      out += " -> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      out += " " + std::to_string(e.file_size());
    out += "\n";
  }
  return out;
}

// A directory of last year's that is a symbolic link, or is reached
// through one, refuses the whole removal before the question: nothing of
// this year's, nothing the link leads to and nothing of last year's is
// deleted, and the link stays.
TEST_F(PriorYear, NothingIsDeletedThroughASymbolicLink) {
  struct Case {
    const char* why;
    void (*make)(const fs::path& c, const fs::path& outside);
    const char* root;  // the prior-year directory's root, field 68
    const char* name;  // the directory the box names
    const char* reason;
  };
  const Case cases[] = {
      {"PTDT91 -> PTDT92",
       [](const fs::path& c, const fs::path&) {
         fs::remove_all(c / "VELTAX/PTDT91");
         fs::create_directory_symlink("PTDT92", c / "VELTAX/PTDT91");
       },
       "VELTAX", "C:\\VELTAX\\PTDT91", "is a symbolic link"},
      {"LASR91 -> ..\\CLIENTS",
       [](const fs::path& c, const fs::path&) {
         fs::create_directories(c / "CLIENTS");
         std::ofstream(c / "CLIENTS/SMITH.DOC") << "smith";
         fs::remove_all(c / "VELTAX/LASR91");
         fs::create_directory_symlink("../CLIENTS", c / "VELTAX/LASR91");
       },
       "VELTAX", "C:\\VELTAX\\LASR91", "is a symbolic link"},
      {"PTLS91 -> a folder outside the drive",
       [](const fs::path& c, const fs::path& outside) {
         fs::create_directories(outside);
         std::ofstream(outside / "TXNY1001.FRM") << "x";
         fs::remove_all(c / "VELTAX/PTLS91");
         fs::create_directory_symlink(outside, c / "VELTAX/PTLS91");
       },
       "VELTAX", "C:\\VELTAX\\PTLS91", "is a symbolic link"},
      {"last year's root OLDTAX -> VELTAX",
       [](const fs::path& c, const fs::path&) {
         fs::create_directory_symlink("VELTAX", c / "OLDTAX");
       },
       "OLDTAX", "C:\\OLDTAX\\PTPG91", "is reached through a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Install(true);
    const fs::path outside = dir_ / "outside";
    c.make(c_, outside);
    prior(c.root, "\\PTPG91");
    const std::string before = tree(dir_);
    keys().assign({kEnter, kTab, kEnter});  // the error box; a confirmation never asked
    ASSERT_EQ(RemovePriorYear(), 0);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(keys().size(), 2u);  // no warning box was shown
    EXPECT_TRUE(ever_showed(c.name));
    EXPECT_TRUE(ever_showed(c.reason));
    EXPECT_TRUE(ever_showed("Nothing is deleted."));
    EXPECT_EQ(tree(dir_), before);
    EXPECT_EQ(journal_lines(), 0);
  }
}

// A file of last year's program directory that is a link to one of this
// year's forms loses only the link; one that leads to a read-only form
// cannot be deleted, so the directory stays: the removal says so, names
// it, and runs no log program. The form keeps its read-only attribute.
TEST_F(PriorYear, ALinkedFileLosesOnlyItsLink) {
  fs::create_symlink("../PTLS92/TXNY2001.FRM", host("VELTAX/PTPG91/FORM1.FRM"));
  fs::create_symlink("../PTLS92/TXNY2002.FRM", host("VELTAX/PTPG91/FORM2.FRM"));
  const std::string form = read_file(host("VELTAX/PTLS92/TXNY2001.FRM"));
  keys().assign({kTab, kEnter, kEnter});  // OK in the warning, then the box
  ASSERT_EQ(RemovePriorYear(), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(host("VELTAX/PTPG91/FORM1.FRM"))));
  EXPECT_TRUE(fs::is_symlink(host("VELTAX/PTPG91/FORM2.FRM")));
  EXPECT_EQ(read_file(host("VELTAX/PTLS92/TXNY2001.FRM")), form);
  uint8_t attr = 0;
  ASSERT_EQ(platform::dos::get_attr("C:\\VELTAX\\PTLS92\\TXNY2002.FRM", attr), 0);
  EXPECT_NE(attr & platform::dos::kAttrReadOnly, 0);
  EXPECT_FALSE(has("VELTAX/PTPG91/TXUTIL.EXE"));
  EXPECT_FALSE(has("VELTAX/PTDT91"));  // the rest of the removal went on
  EXPECT_TRUE(ever_showed("Last year's system is not completely removed."));
  EXPECT_TRUE(ever_showed("C:\\VELTAX\\PTPG91 (error 75)"));
  EXPECT_EQ(journal_lines(), 0);
  EXPECT_TRUE(keys().empty());
}

// Last year's data directory is swapped for a link to this year's while
// its files are being deleted (after the first): the deletion stops there,
// and this year's files of the same names stay.
fs::path g_data91;
bool g_swapped = false;
int swap_after_first_unlink(int dir, const char* name, int flags) {
  const int rc = ::unlinkat(dir, name, flags);
  if (!g_swapped && std::string_view(name) == "BEACM.BTV") {
    g_swapped = true;
    fs::rename(g_data91, g_data91.string() + ".OLD");
    fs::create_directory_symlink("PTDT92", g_data91);
  }
  return rc;
}

TEST_F(PriorYear, ADirectorySwappedForALinkMidWayIsLeft) {
  g_data91 = host("VELTAX/PTDT91");
  g_swapped = false;
  ASSERT_TRUE(has("VELTAX/PTDT92/BESMI.BTV"));
  platform::dos::host_calls().unlink = [](int dir, const char* name) {
    return swap_after_first_unlink(dir, name, 0);
  };
  keys().assign({kTab, kEnter, kEnter});
  ASSERT_EQ(RemovePriorYear(), 0);
  platform::dos::reset_host_calls();
  ASSERT_TRUE(g_swapped);
  EXPECT_TRUE(has("VELTAX/PTDT92/BESMI.BTV"));
  EXPECT_TRUE(has("VELTAX/PTDT92/BEACM.BTV"));
  EXPECT_TRUE(has("VELTAX/PTDT91.OLD/BESMI.BTV"));
  EXPECT_TRUE(fs::is_symlink(g_data91));
  EXPECT_TRUE(ever_showed("C:\\VELTAX\\PTDT91 (error 70)"));
  EXPECT_EQ(journal_lines(), 0);
}

// A hidden file left in last year's data directory (a name DOS cannot
// see) keeps the directory: the other directories go, and the box names
// the one that stayed instead of the log program's run.
TEST_F(PriorYear, AHiddenLeftoverIsReportedNotPassedOver) {
  std::ofstream(host("VELTAX/PTDT91/.tx-replace-7-1")) << "x";
  keys().assign({kTab, kEnter, kEnter});
  ASSERT_EQ(RemovePriorYear(), 0);
  EXPECT_FALSE(has("VELTAX/PTPG91"));
  EXPECT_FALSE(has("VELTAX/PTLS91"));
  EXPECT_FALSE(has("VELTAX/PTDT91/BEACM.BTV"));
  EXPECT_TRUE(has("VELTAX/PTDT91"));
  EXPECT_TRUE(ever_showed("Last year's system is not completely removed."));
  EXPECT_TRUE(ever_showed("C:\\VELTAX\\PTDT91 (error 75)"));
  EXPECT_TRUE(ever_showed("The system log program is not run."));
  EXPECT_EQ(journal_lines(), 0);
  EXPECT_EQ(beeps(), 2);  // the warning's and the box's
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

// The removal works on the prior year's drive and comes back to the
// current one on every way out, the catch path too: here every large
// allocation made on drive D: fails, so the message that the system is
// not there cannot be built and the removal ends in its catch.
TEST_F(PriorYear, EveryWayOutIsBackOnTheCurrentDrive) {
  fs::create_directories(dir_ / "d");
  ASSERT_EQ(platform::dos::set_drive_map("C=" + c_.string() + ";D=" + (dir_ / "d").string()), 0);
  prior("OLDTAX", "\\PTPG91", "D");
  keys().assign(kConfirm.begin(), kConfirm.end());
  test_support::fail_allocations_when(
      [](std::size_t size) { return size >= 100 && platform::dos::current_drive() == 4; });
  const ProcStatus rc = RemovePriorYear();
  const bool failed = test_support::allocation_failed();
  test_support::fail_allocations_when(nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::dos::current_drive(), 3);
  EXPECT_FALSE(ever_showed("cannot be"));
}

TEST(FormsDirectory, RealDirectoriesOnly) {
  EXPECT_FALSE(IsFormsDirectory(""));
  EXPECT_FALSE(IsFormsDirectory("C:"));
  EXPECT_FALSE(IsFormsDirectory("C:\\"));
  EXPECT_FALSE(IsFormsDirectory("C:\\\\"));
}

}  // namespace
