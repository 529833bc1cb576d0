// What a DOS path is on the host: links told from folders, folders
// compared by device and inode through links and drive letters, and
// containment found by the real parents.
#include "tests/platform/dos/dos_test_support.h"

namespace {

using namespace platform::dos;
namespace fs = std::filesystem;

// Drive C: holds
//   TAX\DATA\BE.DAT        TAX\OLD -> DATA       TAX\FILE.LNK -> DATA/BE.DAT
//   TAX\OUT -> <outside>   (leads out of the drive)
//   ALIAS -> TAX           (the way to TAX\DATA through a link)
// and drive L: is a host link to C:'s folder.
class Identity : public dos_test::DosDrives {
 protected:
  void SetUp() override {
    DosDrives::SetUp();
    if (HasFatalFailure()) return;
    put("TAX/DATA/BE.DAT", "be");
    fs::create_directory_symlink("DATA", c_ / "TAX/OLD");
    fs::create_symlink("DATA/BE.DAT", c_ / "TAX/FILE.LNK");
    fs::create_directories(root_ / "outside");
    fs::create_directory_symlink(root_ / "outside", c_ / "TAX/OUT");
    fs::create_directory_symlink("TAX", c_ / "ALIAS");
    fs::create_directory_symlink(c_, root_ / "l");
    ASSERT_EQ(
        set_drive_map("C=" + c_.string() + ";D=" + d_.string() + ";L=" + (root_ / "l").string()),
        0);
  }
};

TEST_F(Identity, LinksAreToldFromWhatTheyLeadTo) {
  struct Case {
    const char* path;
    bool exists, link, through_link, reachable, directory;
  };
  const Case cases[] = {
      {"C:\\TAX\\DATA", true, false, false, true, true},
      {"C:\\TAX\\OLD", true, true, false, true, true},
      {"C:\\TAX\\FILE.LNK", true, true, false, true, false},
      {"C:\\TAX\\OUT", true, true, false, false, false},  // never followed out
      {"C:\\ALIAS\\DATA", true, false, true, true, true},
      {"C:\\ALIAS\\OLD\\BE.DAT", true, false, true, true, false},
      {"L:\\TAX\\DATA", true, false, false, true, true},  // the drive's own folder may be one
      {"C:\\TAX\\NEW", false, false, false, false, false},
      {"C:\\", true, false, false, true, true},
  };
  HostIdentity data;
  ASSERT_EQ(host_identity("C:\\TAX\\DATA", data), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HostIdentity id;
    ASSERT_EQ(host_identity(c.path, id), 0);
    EXPECT_EQ(id.exists, c.exists);
    EXPECT_EQ(id.link, c.link);
    EXPECT_EQ(id.through_link, c.through_link);
    EXPECT_EQ(id.reachable, c.reachable);
    EXPECT_EQ(id.directory, c.directory);
    const bool is_data = id.device == data.device && id.inode == data.inode;
    const std::string p = c.path;
    EXPECT_EQ(is_data, p == "C:\\TAX\\DATA" || p == "C:\\TAX\\OLD" || p == "C:\\ALIAS\\DATA" ||
                           p == "L:\\TAX\\DATA");
  }
  HostIdentity id;
  EXPECT_EQ(host_identity("C:\\NONE\\X", id), 76);
  EXPECT_EQ(host_identity("Q:\\X", id), 68);
}

TEST_F(Identity, IsOrHoldsByTheRealFolders) {
  struct Case {
    const char* outer;
    const char* inner;
    bool holds;
  };
  const Case cases[] = {
      {"C:\\TAX", "C:\\TAX\\DATA", true},
      {"C:\\TAX\\DATA", "C:\\TAX\\DATA", true},
      {"C:\\TAX\\DATA", "C:\\TAX", false},
      {"C:\\TAX\\OLD", "C:\\TAX\\DATA", true},  // a link to it
      {"C:\\TAX\\DATA", "C:\\TAX\\OLD", true},
      {"L:\\TAX", "C:\\TAX\\DATA", true},  // another drive letter of the folder
      {"C:\\ALIAS", "L:\\TAX\\DATA", true},
      {"C:\\", "L:\\TAX", true},
      {"D:\\", "C:\\TAX", false},                        // a disk of its own
      {"C:\\TAX\\DATA", "C:\\TAX\\DATA\\NEW\\X", true},  // not made yet: where it would be
      {"C:\\TAX\\DATA", "C:\\TAX\\NEW", false},
      {"C:\\TAX\\NEW", "C:\\TAX\\NEW\\X", false},  // the outer is no folder
      {"C:\\TAX\\OUT", "C:\\TAX", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outer) + " / " + c.inner);
    bool holds = !c.holds;
    ASSERT_EQ(host_is_or_holds(c.outer, c.inner, holds), 0);
    EXPECT_EQ(holds, c.holds);
  }
  bool holds = true;
  EXPECT_EQ(host_is_or_holds("C:\\TAX", "Q:\\X", holds), 68);
  EXPECT_FALSE(holds);
}

}  // namespace
