// DOS paths: confinement to the drive's root, separators, 8.3 cutting,
// case-insensitive look-up, upper-case creation, invisible host names, the
// drive map and current directories.
#include "tests/platform/dos/dos_test_support.h"

namespace {

using namespace platform::dos;
namespace fs = std::filesystem;

// Runs the path calls against real scratch directories: put() lays down host files under C:'s
// root, a DOS call resolves a path or changes state, and the answer is compared with the DOS
// spelling, the host path or a status number. The drive map, current drive and current directories
// belong to the process, not to a test object, so the fixture installs a fresh map before each
// test. Within a test the order of calls matters, since later paths depend on directories and maps
// set earlier.
class Paths : public dos_test::DosDrives {};

TEST_F(Paths, ResolveNormalisesAndStaysOnItsDrive) {
  put("TAX/PT92/KEEP.DAT", "x");
  // The relative rows start two levels down, so four ".." steps in the table really try to climb
  // past the root.
  ASSERT_EQ(change_dir("C:\\TAX\\PT92"), 0);
  struct Case {
    const char* path;
    const char* dos_path;
    const char* host_rel;
  };
  const Case cases[] = {
      {"C:\\TAX\\PT92\\KEEP.DAT", "C:\\TAX\\PT92\\KEEP.DAT", "TAX/PT92/KEEP.DAT"},
      {"c:/tax/pt92/keep.dat", "C:\\TAX\\PT92\\KEEP.DAT", "TAX/PT92/KEEP.DAT"},  // "/" and any case
      {"KEEP.DAT", "C:\\TAX\\PT92\\KEEP.DAT", "TAX/PT92/KEEP.DAT"},  // current directory
      {"..\\PT92\\.\\KEEP.DAT", "C:\\TAX\\PT92\\KEEP.DAT", "TAX/PT92/KEEP.DAT"},
      {"..\\..\\..\\..\\X", "C:\\X", "X"},  // never above the root
      {"C:\\..\\..\\TAX", "C:\\TAX", "TAX"},
      {"\\LONGFILENAME.TEXT", "C:\\LONGFILE.TEX", "LONGFILE.TEX"},  // cut to 8.3
      {"C:\\", "C:\\", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ResolvedPath r;
    ASSERT_EQ(resolve(c.path, r), 0);
    EXPECT_EQ(r.dos_path, c.dos_path);
    const std::string rel = c.host_rel;
    // Joining an empty path would add a trailing separator to the host name, so the root row is
    // compared with c_ itself.
    EXPECT_EQ(r.host_path, rel.empty() ? c_.string() : (c_ / rel).string());
  }
}

TEST_F(Paths, ResolveErrors) {
  put("PLAIN.DAT", "x");
  struct Case {
    const char* path;
    int result;
  };
  const Case cases[] = {
      {"E:\\X", 68},             // unmapped drive
      {"N:\\X", 71},             // not-ready drive
      {"C:\\NOSUCH\\X", 76},     // a parent is missing
      {"C:\\PLAIN.DAT\\X", 76},  // a parent is a file
      {"C:\\A*.DAT", 64},        // wildcards are no file name
      {"C:\\A|B", 64},
      {"C:\\A.B.C", 64},
      {"", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ResolvedPath r;
    EXPECT_EQ(resolve(c.path, r), c.result);
  }
}

TEST_F(Paths, LookupIgnoresCaseAndCreatesUpperCase) {
  put("Mixed/lower.dat", "old");
  ResolvedPath r;
  ASSERT_EQ(resolve("C:\\MIXED\\LOWER.DAT", r), 0);
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.host_path, (c_ / "Mixed" / "lower.dat").string());
  // A missing last part is no error: resolve still answers 0 and reports it through exists. The
  // directory found on the host keeps its spelling "Mixed"; only the new name is put in upper
  // case.
  ASSERT_EQ(resolve("c:\\mixed\\new.dat", r), 0);
  EXPECT_FALSE(r.exists);
  EXPECT_EQ(r.host_path, (c_ / "Mixed" / "NEW.DAT").string());
  ASSERT_EQ(make_dir("c:\\mixed\\sub"), 0);
  EXPECT_TRUE(host_has("Mixed/SUB"));
  EXPECT_TRUE(dir_exists("C:\\MIXED\\SUB"));
  EXPECT_TRUE(file_exists("c:\\MIXED\\Lower.Dat"));
}

// A name not in upper case is found in a large folder (and a folder not in
// upper case on the way to it): one per DOS name, the exact upper-case
// host name first, else the smallest in byte order; a record-manager
// companion never.
TEST_F(Paths, LookupInALargeFolderFindsTheRightFile) {
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d.dat", i);
    put(std::string("Big/") + name, name);
  }
  put("Big/readme.TXT", "second");
  put("Big/Readme.txt", "first");
  put("Big/exact.dat", "lower");
  put("Big/EXACT.DAT", "upper");
  put("Big/DB", "db");
  put("Big/DB-lock", "");
  put("Big/AB-lock", "plain");
  struct Case {
    const char* path;
    const char* host_name;  // as it is, or as it would be created
    bool exists;
  };
  const Case cases[] = {
      {"C:\\BIG\\F1234.DAT", "f1234.dat", true},   {"c:\\big\\f2999.dat", "f2999.dat", true},
      {"C:\\BIG\\README.TXT", "Readme.txt", true}, {"C:\\BIG\\EXACT.DAT", "EXACT.DAT", true},
      {"C:\\BIG\\DB-LOCK", "DB-LOCK", false},      {"C:\\BIG\\AB-LOCK", "AB-lock", true},
      {"C:\\BIG\\F3000.DAT", "F3000.DAT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ResolvedPath r;
    ASSERT_EQ(resolve(c.path, r), 0);
    EXPECT_EQ(r.exists, c.exists);
    EXPECT_EQ(r.host_path, (c_ / "Big" / c.host_name).string());
  }
  std::vector<FoundEntry> found;
  ASSERT_EQ(find_files("C:\\BIG\\*.TXT", 0, found), 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "README.TXT");
  ASSERT_EQ(open_file(1, "C:\\BIG\\README.TXT", kModeInput, 0), 0);
  std::string line;
  EXPECT_EQ(line_input(1, line), 0);
  EXPECT_EQ(line, "first");
  EXPECT_EQ(close_file(1), 0);
  ASSERT_EQ(find_files("C:\\BIG\\*.*", 0, found), 0);
  EXPECT_EQ(found.size(), 3000u + 4u);  // README.TXT, EXACT.DAT, DB, AB-LOCK
}

// The drive's root is kept open once used; a drive map set again (a new
// TXDRIVES read) reaches the folder its text names now, even where the
// old folder was moved away and another made in its place.
TEST_F(Paths, ADriveMapSetAgainReachesTheFolderNamedNow) {
  put("OLD.DAT", "old");
  ASSERT_TRUE(file_exists("C:\\OLD.DAT"));
  fs::rename(c_, root_ / "c-moved");
  fs::create_directories(c_);
  put("NEW.DAT", "new");
  const char* before = std::getenv("TXDRIVES");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("TXDRIVES", ("C=" + c_.string()).c_str(), 1);
  ::unsetenv("TXCURDIR");
  EXPECT_EQ(init_from_environment(), 0);
  EXPECT_TRUE(file_exists("C:\\NEW.DAT"));
  EXPECT_FALSE(file_exists("C:\\OLD.DAT"));
  if (before != nullptr) {
    ::setenv("TXDRIVES", saved.c_str(), 1);
  } else {
    ::unsetenv("TXDRIVES");
  }
}

TEST_F(Paths, HostNamesDosCannotSeeAreInvisible) {
  struct Case {
    const char* name;
    bool visible;
  };
  const Case cases[] = {
      {"PTFDSC01", true},
      {"ptfdsc01.btv", true},
      {"A.B", true},
      {"TX~1.$$$", true},
      {".profile", false},              // dot-file
      {"LONGFILENAME", false},          // name over 8
      {"FILE.TEXT", false},             // extension over 3
      {"TXUPFMNT.BTV-journal", false},  // record-manager journal
      {"A.B.C", false},
      {"SP ACE", false},
      {"A+B", false},
      {"X.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_dos_name(c.name), c.visible);
  }
  // A typed long name is cut to 8.3, but a host name is not, so the two never meet at
  // LONG-HOS.TXT.
  put("Long-Host-Name.txt", "x");
  EXPECT_FALSE(file_exists("C:\\LONG-HOS.TXT"));  // not reachable by its cut name either
}

TEST_F(Paths, DriveMapAndCurrentDirectories) {
  put("TAX/PT92/F", "");
  EXPECT_EQ(current_drive(), 3);  // the first mapped drive
  ASSERT_EQ(change_dir("C:\\TAX\\PT92"), 0);
  // With D: current, drive 0 below means D:, still at its root, and "C:F" can only be found
  // through C:'s own directory.
  ASSERT_EQ(set_current_drive(4), 0);
  std::string dir;
  ASSERT_EQ(current_dir(3, dir), 0);
  EXPECT_EQ(dir, "\\TAX\\PT92");  // each drive keeps its own directory
  ASSERT_EQ(current_dir(0, dir), 0);
  EXPECT_EQ(dir, "\\");
  EXPECT_TRUE(file_exists("C:F"));  // drive-relative path
  EXPECT_EQ(change_dir("C:\\NOSUCH"), 76);
  EXPECT_EQ(change_dir("C:\\TAX\\PT92\\F"), 76);  // a file
  EXPECT_EQ(change_dir("E:\\"), 68);
  // The same unmapped drive E: gives 68 from change_dir but 1015 here, so statuses of the two
  // calls cannot be compared with each other.
  EXPECT_EQ(set_current_drive(5), 1015);

  struct Case {
    const char* spec;
    int result;
  };
  // Only the first row is accepted, and it replaces the fixture's map: from here on C: is /tmp, no
  // longer the scratch directory.
  const Case specs[] = {
      {"c=/tmp;F=/srv/share,remote", 0},
      {"C=/tmp,bogus", 5},
      {"CC=/tmp", 5},
      {"C=/tmp;c=/var", 5},
      {"C=", 5},
      {"=/tmp", 5},
  };
  for (const Case& c : specs) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(set_drive_map(c.spec), c.result);
  }
  ASSERT_NE(find_drive('f'), nullptr);  // a map that did not parse left the good one in place
  EXPECT_TRUE(find_drive('F')->remote);
}

TEST_F(Paths, SettingsFromTheEnvironment) {
  put("VELTAX/PTPG92/F", "");
  // D: comes first so that an empty TXCURDIR must give drive 4, not the lowest letter. The "/./"
  // is there to be removed from C:'s root.
  const std::string drives = "D=" + d_.string() + ";c=" + c_.string() + "/./,remote";
  struct Case {
    const char* cur_dir;
    int result;
    int drive;
    const char* dir;
  };
  // The last row fails with 76 yet still selects C:, at its root, although the first row had left
  // C: in \VELTAX\PTPG92.
  const Case cases[] = {
      {"c:\\veltax\\ptpg92", 0, 3, "\\VELTAX\\PTPG92"},
      {"", 0, 4, "\\"},  // the first drive of the map, at its root
      {"C:\\NOSUCH", 76, 3, "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cur_dir);
    ::setenv("TXDRIVES", drives.c_str(), 1);
    ::setenv("TXCURDIR", c.cur_dir, 1);
    EXPECT_EQ(init_from_environment(), c.result);
    EXPECT_EQ(current_drive(), c.drive);
    std::string dir;
    ASSERT_EQ(current_dir(0, dir), 0);
    EXPECT_EQ(dir, c.dir);
  }
  ::unsetenv("TXDRIVES");
  ::unsetenv("TXCURDIR");
  ASSERT_NE(find_drive('C'), nullptr);
  EXPECT_EQ(find_drive('C')->host_root, c_.string());  // normalised
  EXPECT_TRUE(find_drive('C')->remote);
}

TEST_F(Paths, RemoteDriveIoctl) {
  struct Case {
    int drive;
    int result;
    uint16_t word;
  };
  // Drives count from 1 for A:, so 3 is C:, 18 is the remote R: and 5 the unmapped E:. 0 is the
  // current drive, here C:, and 27 lies past Z:.
  const Case cases[] = {{3, 0, 0}, {18, 0, 0x1000}, {5, 1015, 0}, {0, 0, 0}, {27, 1015, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive);
    // Starting with all bits set shows that a local drive has its word written as 0 and not just
    // left alone.
    uint16_t word = 0xFFFF;
    EXPECT_EQ(ioctl_is_remote(c.drive, word), c.result);
    if (c.result == 0) {
      EXPECT_EQ(word, c.word);
    }
  }
}

}  // namespace
