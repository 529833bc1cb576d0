// Attributes: kept in user.DOSATTRIB ("0x" + hex), read tolerantly, with
// read-only mirrored in the owner's write bit.
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "tests/platform/dos/dos_test_support.h"

namespace {

using namespace platform::dos;
namespace fs = std::filesystem;

// Tests set_attr and get_attr on real files of the scratch drive, comparing their answers with the
// stored user.DOSATTRIB text and the owner's write bit. Tests that need the stored text first call
// xattrs_supported and skip where it can't be kept; the one that relies on the write bit alone has
// no such check. Since root may write to a read-only file, as_plain_owner runs the owner's case in
// a child without root powers and brings back only a number.
class Attributes : public dos_test::DosDrives {
 protected:
  // Support depends on the file system that holds the scratch drive, so the probe is made there
  // with a real file and removed again.
  bool xattrs_supported() {
    put("PROBE", "");
    const bool ok = ::setxattr((c_ / "PROBE").c_str(), "user.DOSATTRIB", "0x0", 3, 0) == 0;
    fs::remove(c_ / "PROBE");
    return ok;
  }
};

TEST_F(Attributes, SetAndGetRoundTrip) {
  if (!xattrs_supported()) GTEST_SKIP() << "no user extended attributes here";
  put("F.DAT", "x");
  // Read-only is followed by a value without it, so the write bit has to come back as well as go
  // away.
  const uint8_t values[] = {0, kAttrReadOnly, kAttrHidden | kAttrSystem,
                            kAttrArchive | kAttrReadOnly | kAttrHidden};
  for (uint8_t v : values) {
    SCOPED_TRACE(int(v));
    ASSERT_EQ(set_attr("C:\\F.DAT", v), 0);
    // The start value differs from each expected one, so a call that left it unset would be
    // noticed.
    uint8_t got = 0xFF;
    ASSERT_EQ(get_attr("c:\\f.dat", got), 0);
    EXPECT_EQ(got, v);
    const bool writable =
        (fs::status(c_ / "F.DAT").permissions() & fs::perms::owner_write) != fs::perms::none;
    EXPECT_EQ(writable, (v & kAttrReadOnly) == 0);  // mirrored in the write bit
  }
  EXPECT_EQ(set_attr("C:\\F.DAT", kAttrDirectory), 1005);
  EXPECT_EQ(set_attr("C:\\F.DAT", kAttrVolume), 1005);
  EXPECT_EQ(set_attr("C:\\NONE.DAT", 0), 1002);
  fs::create_directories(c_ / "SUB");
  uint8_t got = 0;
  ASSERT_EQ(get_attr("C:\\SUB", got), 0);
  EXPECT_EQ(got, kAttrDirectory);
}

TEST_F(Attributes, StoredTextIsReadTolerantly) {
  if (!xattrs_supported()) GTEST_SKIP() << "no user extended attributes here";
  put("F.DAT", "x");
  struct Case {
    std::string stored;
    uint8_t attr;
  };
  const Case cases[] = {
      {"0x22", kAttrHidden | kAttrArchive},
      {std::string("0x2\0", 4), kAttrHidden},  // with its NUL, as Samba writes it
      {"0X4", kAttrSystem},
      {"20", kAttrArchive},
      {"0x10", 0},                          // a stored directory bit is not believed
      {std::string("\x03\x00\x04", 3), 0},  // a binary blob reads as absent
      {"junk", 0},
  };
  // The write bit stays on throughout, so read-only can't come from there. Text without a prefix
  // is still hex: "20" gives 0x20, the archive bit, where decimal 20 would give 0x14.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The size is passed explicitly so that the NUL bytes inside a value are stored too.
    ASSERT_EQ(
        ::setxattr((c_ / "F.DAT").c_str(), "user.DOSATTRIB", c.stored.data(), c.stored.size(), 0),
        0);
    uint8_t got = 0xFF;
    ASSERT_EQ(get_attr("C:\\F.DAT", got), 0);
    EXPECT_EQ(got, c.attr);
  }
}

// Runs check as an ordinary user who owns path: in a child that gives up
// root (root is not bound by the host rule shown), or here when not root.
int as_plain_owner(const fs::path& path, const std::function<int()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t pid = ::fork();
  // Giving up root can't be undone, hence the child. It leaves by _exit, which skips the exit
  // handlers and buffered output copied from the test program.
  if (pid == 0) {
    // The order matters: only root can give the file away, and after setuid the process may no
    // longer change its group.
    if (::chown(path.c_str(), 65534, 65534) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
      ::_exit(99);
    }
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal counts as -1, which no check returns.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Attributes, OwnerChangesAReadOnlyFileWithoutRootPowers) {
  if (!xattrs_supported()) GTEST_SKIP() << "no user extended attributes here";
  struct Case {
    uint8_t from;
    uint8_t to;
    const char* rule;
  };
  const Case cases[] = {
      {kAttrReadOnly, 0, "read-only cleared"},
      {kAttrReadOnly, kAttrReadOnly | kAttrHidden, "a read-only file hidden"},
      {kAttrReadOnly | kAttrHidden, kAttrHidden, "read-only cleared, hidden kept"},
      {0, kAttrReadOnly | kAttrSystem, "made read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    put("F.DAT", "x");
    // Linux lets a plain owner set a user attribute only with write permission on the file, so
    // changing a read-only file depends on the write bit being there when the text is stored. The
    // results 1, 2 and 3 tell which step failed.
    const int rc = as_plain_owner(c_ / "F.DAT", [&c]() {
      uint8_t got = 0xFF;
      if (set_attr("C:\\F.DAT", c.from) != 0) return 1;
      if (set_attr("C:\\F.DAT", c.to) != 0) return 2;
      if (get_attr("C:\\F.DAT", got) != 0 || got != c.to) return 3;
      return 0;
    });
    EXPECT_EQ(rc, 0);
    // Clears read-only so that the next round's put can write the file when the tests don't run as
    // root.
    ASSERT_EQ(set_attr("C:\\F.DAT", 0), 0);
  }
}

TEST_F(Attributes, WriteBitAloneMeansReadOnly) {
  put("F.DAT", "x");
  // No attribute text is stored here, so the missing write bit is the only sign of read-only.
  fs::permissions(c_ / "F.DAT", fs::perms::owner_write, fs::perm_options::remove);
  uint8_t got = 0;
  ASSERT_EQ(get_attr("C:\\F.DAT", got), 0);
  EXPECT_EQ(got & kAttrReadOnly, kAttrReadOnly);
}

}  // namespace
