// dos_error.cpp: the one table from host errors to the system's numbers,
// and the host-call table that tests replace to inject failures. Every
// file of platform/dos turns an errno into a result here and nowhere else.
// Run-time numbers are below 1000; DOS-call numbers are 1000 + DOS code.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/dos_internal.h"

namespace platform::dos {
namespace detail {
namespace {

// One row per host condition:
//   ERRNO          FILE  PATH  MKDIR  DOS FILE  DOS PATH
struct ErrorRow {
  int host_errno = 0;
  int file = 0;
  int path = 0;
  int make_dir = 0;
  int dos_file = 0;
  int dos_path = 0;
};
// Rows are searched from the top and the first match wins, so each key must appear once. The
// column depends on the kind of call: ENOENT is 53 for a file, 76 for a path, 1002 and 1003 in the
// two DOS forms.
constexpr ErrorRow kErrorTable[] = {
    {ENOENT, 53, 76, 76, 1002, 1003},
    {ENOTDIR, 76, 76, 76, 1003, 1003},
    {EACCES, 70, 70, 70, 1005, 1005},
    {EPERM, 70, 70, 70, 1005, 1005},
    {EROFS, 70, 70, 70, 1005, 1005},
    {EAGAIN, 70, 70, 70, 1032, 1032},  // a sharing conflict (lock held)
    {EBUSY, 70, 70, 70, 1032, 1032},
    {ENOSPC, 61, 61, 61, 1039, 1039},
    {EDQUOT, 61, 61, 61, 1039, 1039},
    {EFBIG, 61, 61, 61, 1039, 1039},
    {EIO, 57, 57, 57, 1031, 1031},
    {EEXIST, 58, 75, 75, 1080, 1005},
    {EISDIR, 75, 75, 75, 1005, 1005},
    {ENOTEMPTY, 75, 75, 75, 1005, 1005},
    {EXDEV, 74, 74, 74, 1017, 1017},
    {EMFILE, 67, 67, 67, 1004, 1004},
    {ENFILE, 67, 67, 67, 1004, 1004},
    {ENAMETOOLONG, 64, 76, 76, 1003, 1003},
    {ELOOP, 76, 76, 76, 1003, 1003},
    {ENOEXEC, 70, 70, 70, 1011, 1011},
    {kErrUnmappedDrive, 68, 68, 68, 1015, 1015},
    {kErrNotReady, 71, 71, 71, 1021, 1021},
    {kErrBadName, 64, 64, 64, 1002, 1003},
};
// Anything else is reported as a device I/O error: never as success.
constexpr ErrorRow kOtherError = {0, 57, 57, 57, 1031, 1031};

}  // namespace

// No row yields 0, so call this only after a failure. EEXIST gives 58 for kFile but 75 for
// kMakeDir.
int error_number(int host_errno, Call call) noexcept {
  // Starting at the fallback row means an errno without a row gives 57 or 1031.
  const ErrorRow* row = &kOtherError;
  for (const ErrorRow& r : kErrorTable) {
    if (r.host_errno == host_errno) {
      row = &r;
      break;
    }
  }
  switch (call) {
    case Call::kFile:
      return row->file;
    case Call::kPath:
      return row->path;
    case Call::kMakeDir:
      return row->make_dir;
    case Call::kDosFile:
      return row->dos_file;
    case Call::kDosPath:
      return row->dos_path;
  }
  return row->file;
}

// Goes back from a run-time number to a host condition and reads that row's DOS column, so the
// table stays the one source. 53 becomes 1002 when names_file is set, otherwise 1003.
int dos_form(int run_time_number, bool names_file) noexcept {
  const Call call = names_file ? Call::kDosFile : Call::kDosPath;
  switch (run_time_number) {
    case 0:
      return 0;
    case 53:
      return error_number(ENOENT, call);
    case 64:
      return error_number(kErrBadName, call);
    case 68:
      return error_number(kErrUnmappedDrive, call);
    case 71:
      return error_number(kErrNotReady, call);
    // ENOTDIR is 1003 in both DOS columns; ENOENT, also 76 for paths, would give 1002 for a file.
    case 76:
      return error_number(ENOTDIR, call);
    // Several rows share 70, so the detail is lost: a sharing conflict already reduced to 70 comes
    // back as 1005, not 1032.
    case 70:
      return error_number(EACCES, call);
    default:
      // A number from 1000 up is already in DOS form and passes unchanged.
      return run_time_number < 1000 ? 1031 : run_time_number;
  }
}

// The reverse of dos_form, used by delete_file on its search result. Numbers below 1000 pass
// through.
int run_time_form(int dos_number) noexcept {
  switch (dos_number) {
    case 0:
      return 0;
    case 1002:
    // 1018 has no row of its own; it shares 53 with 1002.
    case 1018:
      return error_number(ENOENT, Call::kFile);
    case 1003:
      return error_number(ENOTDIR, Call::kFile);
    case 1005:
      return error_number(EACCES, Call::kFile);
    case 1015:
      return error_number(kErrUnmappedDrive, Call::kFile);
    case 1021:
      return error_number(kErrNotReady, Call::kFile);
    default:
      return dos_number >= 1000 ? 57 : dos_number;
  }
}

}  // namespace detail

namespace {

int default_open(int dir, const char* path, int flags, int mode) {
  return detail::openat2_beneath(dir, path, flags, mode);
}
// May write fewer bytes than asked or stop with EINTR; write_all loops over both.
long default_write(int fd, const void* buf, unsigned long n) {
  return ::write(fd, buf, n);
}
long default_read(int fd, void* buf, unsigned long n) {
  return ::read(fd, buf, n);
}
int default_mkdir(int dir, const char* name, unsigned mode) {
  return ::mkdirat(dir, name, mode);
}
int default_rename(int from_dir, const char* from, int to_dir, const char* to) {
  return ::renameat(from_dir, from, to_dir, to);
}
int default_unlink(int dir, const char* name) {
  // Flag 0 refuses directories; remove_dir calls unlinkat itself with AT_REMOVEDIR.
  return ::unlinkat(dir, name, 0);
}
int default_fsync(int fd) {
  return ::fsync(fd);
}
int default_link(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  return ::linkat(from_dir, from, to_dir, to, flags);
}
int default_rename_noreplace(int from_dir, const char* from, int to_dir, const char* to) {
  // Fails with EEXIST when the target exists, instead of replacing it.
  return ::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE);
}

HostCalls default_calls() noexcept {
  HostCalls calls;
  calls.open = default_open;
  calls.write = default_write;
  calls.read = default_read;
  calls.mkdir = default_mkdir;
  calls.rename = default_rename;
  calls.unlink = default_unlink;
  calls.fsync = default_fsync;
  calls.link = default_link;
  calls.rename_noreplace = default_rename_noreplace;
  return calls;
}

HostCalls g_calls = default_calls();

}  // namespace

// Hands out the shared table itself, so an assigned member affects every later call through it
// until reset_host_calls. Nothing here locks it.
HostCalls& host_calls() noexcept {
  return g_calls;
}
void reset_host_calls() noexcept {
  g_calls = default_calls();
}

}  // namespace platform::dos
