// The one table from host errors to the system's numbers, driven through
// the public calls with the failing host call injected.
#include <cerrno>

#include "tests/platform/dos/dos_test_support.h"

namespace {

using namespace platform::dos;
namespace fs = std::filesystem;

int g_errno = 0;
int failing_open(int, const char*, int, int) {
  errno = g_errno;
  return -1;
}
int failing_mkdir(int, const char*, unsigned) {
  errno = g_errno;
  return -1;
}

class ErrorTable : public dos_test::DosDrives {};

TEST_F(ErrorTable, HostErrorsBecomeRunTimeNumbers) {
  struct Case {
    int host_errno;
    int open_result;
    int mkdir_result;
  };
  const Case cases[] = {
      {ENOENT, 53, 76},                                      // file not found / path not found
      {ENOTDIR, 76, 76},                                     // a parent is a file
      {EACCES, 70, 70},                                      // permission denied
      {EPERM, 70, 70},   {EROFS, 70, 70}, {ENOSPC, 61, 61},  // disk full
      {EIO, 57, 57},                                         // device I/O error
      {EEXIST, 58, 75},  // MKDIR of an existing name: path/file access error
      {EMFILE, 67, 67},  // too many files
      {EINVAL, 57, 57},  // anything unlisted is still an error, never success
  };
  host_calls().open = failing_open;
  host_calls().mkdir = failing_mkdir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host_errno);
    g_errno = c.host_errno;
    EXPECT_EQ(open_file(1, "C:\\NEW.DAT", kModeOutput, 0), c.open_result);
    EXPECT_EQ(make_dir("C:\\NEWDIR"), c.mkdir_result);
    EXPECT_FALSE(is_open(1));
  }
}

TEST_F(ErrorTable, DriveConditionsInBothForms) {
  struct Case {
    const char* path;
    int run_time;
    int dos_call;
  };
  const Case cases[] = {
      {"E:\\X.DAT", 68, 1015},          // unmapped drive: device unavailable / invalid drive
      {"N:\\X.DAT", 71, 1021},          // not-ready drive
      {"C:\\NOSUCH\\X.DAT", 76, 1003},  // missing directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(open_file(1, c.path, kModeOutput, 0), c.run_time);
    uint8_t attr = 0;
    EXPECT_EQ(get_attr(c.path, attr), c.dos_call);
  }
  uint8_t attr = 0;
  EXPECT_EQ(get_attr("C:\\MISSING.DAT", attr), 1002);
}

}  // namespace
