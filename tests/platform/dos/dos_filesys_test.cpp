// KILL, NAME, MKDIR, RMDIR and the whole-file replace, with the DOS rules
// the host would not enforce (read-only files, even for root) and the
// companion files of record-manager files.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "tests/platform/dos/dos_test_support.h"

namespace {

using namespace platform::dos;
namespace fs = std::filesystem;

class FileSystem : public dos_test::DosDrives {
 protected:
  // An OFD read lock on byte 0 of the lock file, as an open record-manager
  // file holds it; a separate open file description, as another process.
  int hold_record_manager_open(const std::string& rel) {
    const int fd = ::open((c_ / rel).c_str(), O_RDWR | O_CREAT, 0666);
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    return fd;
  }
};

TEST_F(FileSystem, DeleteRefusesReadOnlyEvenForRoot) {
  put("RO.DAT", "keep");
  ASSERT_EQ(set_attr("C:\\RO.DAT", kAttrReadOnly), 0);
  EXPECT_EQ(delete_file("C:\\RO.DAT"), 70);
  EXPECT_EQ(get("RO.DAT"), "keep");
  ASSERT_EQ(set_attr("C:\\RO.DAT", 0), 0);
  EXPECT_EQ(delete_file("c:\\ro.dat"), 0);
  EXPECT_FALSE(host_has("RO.DAT"));
}

TEST_F(FileSystem, DeleteWithWildcards) {
  put("PLABC001.TMP", "");
  put("PLABC002.TMP", "");
  put("PLXYZ001.TMP", "");
  EXPECT_EQ(delete_file("C:\\PLABC???.TMP"), 0);
  EXPECT_FALSE(host_has("PLABC001.TMP"));
  EXPECT_FALSE(host_has("PLABC002.TMP"));
  EXPECT_TRUE(host_has("PLXYZ001.TMP"));
  EXPECT_EQ(delete_file("C:\\PLABC???.TMP"), 53);
  EXPECT_EQ(delete_file("C:\\NOSUCH\\X.TMP"), 76);
}

// One search of the folder for the whole pattern: a read-only file stays
// and gives its error while the others go, a record-manager file takes its
// companions, a link goes itself and never its target, a host name not in
// upper case is taken as DOS sees it.
TEST_F(FileSystem, WildcardDeleteKeepsReadOnlyAndTakesCompanions) {
  put("W1.TMP", "");
  put("W2.TMP", "keep");
  ASSERT_EQ(set_attr("C:\\W2.TMP", kAttrReadOnly), 0);
  put("W3.TMP", "db");
  put("W3.TMP-journal", "");
  put("W3.TMP-lock", "");
  put("TARGET.DAT", "t");
  fs::create_symlink("TARGET.DAT", c_ / "W4.TMP");
  put("w5.tmp", "");
  put("X1.TMP", "");
  EXPECT_EQ(delete_file("C:\\W*.TMP"), 70);
  for (const char* gone : {"W1.TMP", "W3.TMP", "W3.TMP-journal", "W3.TMP-lock", "W4.TMP", "w5.tmp"})
    EXPECT_FALSE(host_has(gone)) << gone;
  EXPECT_EQ(get("W2.TMP"), "keep");
  EXPECT_EQ(get("TARGET.DAT"), "t");
  EXPECT_TRUE(host_has("X1.TMP"));
}

TEST_F(FileSystem, RecordManagerFileTakesItsCompanions) {
  put("DATA.BTV", "db");
  put("DATA.BTV-journal", "");
  put("DATA.BTV-lock", "");
  put("DATA.BTX", "other");
  ASSERT_EQ(rename_file("C:\\DATA.BTV", "C:\\NEW.BTV"), 0);
  EXPECT_TRUE(host_has("NEW.BTV"));
  EXPECT_TRUE(host_has("NEW.BTV-journal"));
  EXPECT_TRUE(host_has("NEW.BTV-lock"));
  EXPECT_FALSE(host_has("DATA.BTV-lock"));

  const int fd = hold_record_manager_open("NEW.BTV-lock");
  EXPECT_EQ(delete_file("C:\\NEW.BTV"), 70);  // another process has it open
  EXPECT_EQ(rename_file("C:\\NEW.BTV", "C:\\X.BTV"), 70);
  EXPECT_TRUE(host_has("NEW.BTV"));
  ::close(fd);

  put("NEW.BTV-journal", "hot");
  EXPECT_EQ(delete_file("C:\\NEW.BTV"), 70);  // a hot journal
  put("NEW.BTV-journal", "");
  EXPECT_EQ(delete_file("C:\\NEW.BTV"), 0);
  EXPECT_FALSE(host_has("NEW.BTV"));
  EXPECT_FALSE(host_has("NEW.BTV-journal"));
  EXPECT_FALSE(host_has("NEW.BTV-lock"));
  EXPECT_TRUE(host_has("DATA.BTX"));
}

TEST_F(FileSystem, PlainFilesWithADashAreNoCompanions) {
  put("AB", "data");
  put("AB-OLD", "keep");
  put("AB-LOCK", "keep");  // a DOS name: DOS creates upper case, the lock file is lower case
  EXPECT_EQ(delete_file("C:\\AB"), 0);
  EXPECT_TRUE(host_has("AB-OLD"));
  EXPECT_TRUE(host_has("AB-LOCK"));
}

TEST_F(FileSystem, RenameErrors) {
  put("A.DAT", "a");
  put("B.DAT", "b");
  struct Case {
    const char* from;
    const char* to;
    int result;
  };
  const Case cases[] = {
      {"C:\\A.DAT", "C:\\B.DAT", 58},  // target exists
      {"C:\\A.DAT", "D:\\A.DAT", 74},  // across drives
      {"C:\\NONE.DAT", "C:\\Z.DAT", 53},
      {"C:\\A.DAT", "C:\\NOSUCH\\Z.DAT", 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(rename_file(c.from, c.to), c.result);
  }
  EXPECT_EQ(get("B.DAT"), "b");
  EXPECT_EQ(rename_file("c:\\a.dat", "c:\\moved.dat"), 0);
  EXPECT_EQ(get("MOVED.DAT"), "a");
}

TEST_F(FileSystem, DirectoriesAsDosKeepsThem) {
  EXPECT_EQ(make_dir("C:\\WORK"), 0);
  EXPECT_EQ(make_dir("C:\\WORK"), 75);
  EXPECT_EQ(make_dir("C:\\NOSUCH\\WORK"), 76);
  EXPECT_EQ(make_dir("N:\\WORK"), 71);
  put("WORK/F.DAT", "");
  EXPECT_EQ(remove_dir("C:\\WORK"), 75);  // not empty
  ASSERT_EQ(make_dir("C:\\CUR"), 0);
  ASSERT_EQ(change_dir("C:\\CUR"), 0);
  ASSERT_EQ(set_current_drive(4), 0);
  EXPECT_EQ(remove_dir("C:\\CUR"),
            75);  // a drive's current directory, even not the current drive's
  ASSERT_EQ(change_dir("C:\\"), 0);
  EXPECT_EQ(remove_dir("C:\\CUR"), 0);
  EXPECT_EQ(remove_dir("C:\\CUR"), 76);
  EXPECT_EQ(remove_dir("C:\\"), 75);
}

long failing_write(int, const void*, unsigned long) {
  errno = ENOSPC;
  return -1;
}

TEST_F(FileSystem, ReplaceFileIsAtomic) {
  ASSERT_EQ(replace_file("c:\\ptfdsc01", "first"), 0);
  EXPECT_EQ(get("PTFDSC01"), "first");
  ASSERT_EQ(set_attr("C:\\PTFDSC01", kAttrHidden), 0);
  ASSERT_EQ(replace_file("C:\\PTFDSC01", std::string("sec\0nd", 6)), 0);
  EXPECT_EQ(get("PTFDSC01"), std::string("sec\0nd", 6));
  uint8_t attr = 0;
  ASSERT_EQ(get_attr("C:\\PTFDSC01", attr), 0);
  EXPECT_EQ(attr & kAttrHidden, kAttrHidden);  // kept across the replace

  host_calls().write = failing_write;
  EXPECT_EQ(replace_file("C:\\PTFDSC01", "third"), 61);
  reset_host_calls();
  EXPECT_EQ(get("PTFDSC01"), std::string("sec\0nd", 6));  // nothing torn
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(c_)) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file left behind

  ASSERT_EQ(set_attr("C:\\PTFDSC01", kAttrReadOnly), 0);
  EXPECT_EQ(replace_file("C:\\PTFDSC01", "x"), 70);
  EXPECT_EQ(replace_file("C:\\NOSUCH\\F", "x"), 76);
  int64_t len = 0;
  ASSERT_EQ(file_length("C:\\PTFDSC01", len), 0);
  EXPECT_EQ(len, 6);
  EXPECT_EQ(file_length("C:\\NONE", len), 53);
}

}  // namespace
