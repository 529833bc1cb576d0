// dos_writer.cpp: the one way a file is written whole (FileWriter), and the
// sweep of what killed writes left in a folder. See dos.h for the rules;
// here is how they hold:
//   - the new file is unnamed (O_TMPFILE) or has a hidden name created
//     exclusively; it is 0600 and holds an OFD write lock on byte 0 from
//     the moment it exists until it is placed;
//   - a hidden name is taken only after the lock (the sweep may remove a
//     name it finds unlocked, so the name is checked to be still ours);
//   - a replace renames, a create links (or renames without replacing),
//     so the target is always the old file or the whole new one;
//   - the file is synced before it gets its name, the folder after.
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos_internal.h"

namespace platform::dos {
namespace {

using detail::UniqueFd;

constexpr std::string_view kHiddenPrefix = ".tx-";
// Byte 4 of a record-manager lock file: held by a create (see dos.h).
constexpr off_t kCreateByte = 4;

bool starts_with(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}
bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A temporary of this system: ".tx-..." or the spool's former
// ".J<pid>-<n>.tmp".
bool own_temporary(std::string_view name) {
  if (starts_with(name, kHiddenPrefix) && name.size() > kHiddenPrefix.size()) return true;
  if (!starts_with(name, ".J") || !ends_with(name, ".tmp")) return false;
  const std::string_view middle = name.substr(2, name.size() - 6);
  const size_t dash = middle.find('-');
  return dash != std::string_view::npos && all_digits(middle.substr(0, dash)) &&
         all_digits(middle.substr(dash + 1));
}

int set_lock(int fd, short type, off_t start, off_t len, int cmd = F_OFD_SETLK) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  fl.l_pid = 0;
  for (;;) {
    if (::fcntl(fd, cmd, &fl) == 0) return cmd == F_OFD_GETLK && fl.l_type != F_UNLCK ? EAGAIN : 0;
    if (errno != EINTR) return errno;
  }
}

// True when the name in dir names exactly the file behind fd.
bool names_file(int dir_fd, const char* name, int fd) {
  struct stat a {};
  struct stat b {};
  return ::fstat(fd, &a) == 0 && ::fstatat(dir_fd, name, &b, AT_SYMLINK_NOFOLLOW) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool exists_in(int dir_fd, const std::string& name) {
  struct stat st {};
  return ::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// A hidden name of this process that no process used before: the process
// number and a counter that starts at random, since process numbers
// repeat after a reboot and in every container.
std::string hidden_name() {
  static uint64_t counter = [] {
    uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
      struct timespec ts {};
      ::clock_gettime(CLOCK_REALTIME, &ts);
      seed = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(ts.tv_sec) << 20);
    }
    return seed & 0xFFFFFFFFFFULL;
  }();
  return std::string(kHiddenPrefix) + "write-" + std::to_string(::getpid()) + "-" +
         std::to_string(++counter);
}

// The folder's entries that the sweep looks at: temporaries and companions.
void candidates(int dir_fd, std::vector<std::string>& temps, std::vector<std::string>& bases) {
  const int list_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return;
  DIR* d = ::fdopendir(list_fd);
  if (d == nullptr) {
    ::close(list_fd);
    return;
  }
  std::set<std::string> seen;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    std::string base;
    if (own_temporary(name)) {
      temps.push_back(name);
    } else if (detail::companion_base(name, base) && seen.insert(base).second) {
      bases.push_back(base);
    }
  }
  ::closedir(d);
}

// A temporary nobody holds goes. One with a second name is a placed file's
// extra name: only the name goes, the file is never opened (opening and
// closing a database file would drop SQLite's locks in this process).
void sweep_temporary(int dir_fd, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return;
  if (st.st_nlink > 1) {
    (void)::unlinkat(dir_fd, name.c_str(), 0);
    return;
  }
  const UniqueFd fd(detail::openat2_beneath(dir_fd, name.c_str(),
                                            O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
  if (fd.fd < 0) return;                            // not ours to judge
  if (set_lock(fd.fd, F_WRLCK, 0, 0) != 0) return;  // being written
  if (names_file(dir_fd, name.c_str(), fd.fd)) (void)::unlinkat(dir_fd, name.c_str(), 0);
}

// The companions of base go when base is gone and nothing holds a lock in
// its lock file; byte 4 is held meanwhile, so no create of base can
// complete in between.
void sweep_companions(int dir_fd, const std::string& base) {
  if (exists_in(dir_fd, base)) return;
  const std::string lock = base + "-lock";
  const std::string journal = base + "-journal";
  const UniqueFd fd(detail::openat2_beneath(dir_fd, lock.c_str(),
                                            O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
  if (fd.fd < 0) {
    if (errno != ENOENT) return;                   // not ours to judge
    (void)::unlinkat(dir_fd, journal.c_str(), 0);  // a journal alone: nobody can hold it
    return;
  }
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (set_lock(fd.fd, F_WRLCK, kCreateByte, 1) != 0) return;
  if (set_lock(fd.fd, F_WRLCK, 0, 0, F_OFD_GETLK) != 0) return;  // held by someone
  if (exists_in(dir_fd, base) || !names_file(dir_fd, lock.c_str(), fd.fd)) return;
  (void)::unlinkat(dir_fd, journal.c_str(), 0);
  (void)::unlinkat(dir_fd, lock.c_str(), 0);
}

// Syncs the folder, so the rename itself survives a power cut. A folder
// that cannot be opened for reading, or a file system that syncs no
// folders, is no failure of the write; a sync that fails (I/O error, full
// disk) is.
int sync_folder(int dir_fd) {
  const UniqueFd fd(::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.fd < 0) return 0;
  if (host_calls().fsync(fd.fd) == 0) return 0;
  return errno == EIO || errno == ENOSPC || errno == EDQUOT ? errno : 0;
}

// Errors of an O_TMPFILE open that say the host cannot make unnamed files
// there (EISDIR: a kernel that knows no O_TMPFILE).
bool no_unnamed_files(int err) {
  return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOSYS;
}

}  // namespace

namespace detail {

void split_host_path(const std::string& host_path, std::string& dir, std::string& name) {
  const size_t slash = host_path.rfind('/');
  dir = slash == std::string::npos ? "." : slash == 0 ? "/" : host_path.substr(0, slash);
  name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

}  // namespace detail

unsigned new_file_mode() noexcept {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return kNewFileMode & ~static_cast<unsigned>(mask);
}

void sweep_folder(const std::string& root, const std::string& dir) noexcept {
  try {
    const UniqueFd dir_fd(detail::path_beneath(root, dir, true));
    if (dir_fd.fd < 0) return;
    std::vector<std::string> temps;
    std::vector<std::string> bases;
    candidates(dir_fd.fd, temps, bases);
    for (const std::string& name : temps) sweep_temporary(dir_fd.fd, name);
    for (const std::string& base : bases) sweep_companions(dir_fd.fd, base);
  } catch (...) {
  }
}

FileWriter::~FileWriter() {
  abort();
}

int FileWriter::begin(const std::string& root, const std::string& dir) noexcept {
  try {
    abort();
    sweep_folder(root, dir);
    dir_fd_ = detail::path_beneath(root, dir, true);
    if (dir_fd_ < 0) return errno;
    fd_ = detail::open_beneath(root, dir, O_TMPFILE | O_RDWR, static_cast<int>(kTempFileMode));
    if (fd_ >= 0 && ::access("/proc/self/fd", X_OK) != 0) {  // no way to link it
      ::close(fd_);
      fd_ = -1;
      errno = ENOSYS;
    }
    if (fd_ >= 0) return set_lock(fd_, F_WRLCK, 0, 1);
    if (!no_unnamed_files(errno)) return errno;
    // A hidden name, created exclusively: a name taken (a leftover, or a
    // process of the same number elsewhere) only means the next name.
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = hidden_name();
      fd_ = detail::open_beneath(root, dir + "/" + name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW,
                                 static_cast<int>(kTempFileMode));
      if (fd_ < 0 && errno == EEXIST) continue;
      if (fd_ < 0) return errno;
      // Locked, then checked: a sweep meanwhile may have taken the name.
      if (set_lock(fd_, F_WRLCK, 0, 1) == 0 && names_file(dir_fd_, name.c_str(), fd_)) {
        temp_name_ = name;
        return 0;
      }
      ::close(fd_);
      fd_ = -1;
    }
    return EEXIST;
  } catch (...) {
    return ENOMEM;
  }
}

int FileWriter::write(std::string_view bytes) noexcept {
  return fd_ < 0 ? EBADF : detail::write_all(fd_, bytes);
}

// Gives the unnamed file a hidden name (the step before a rename). 0 or errno.
int FileWriter::link_hidden() noexcept {
  try {
    const std::string from = detail::fd_path(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = hidden_name();
      if (host_calls().link(AT_FDCWD, from.c_str(), dir_fd_, name.c_str(), AT_SYMLINK_FOLLOW) ==
          0) {
        temp_name_ = name;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  } catch (...) {
    return ENOMEM;
  }
}

int FileWriter::place(const std::string& name, Place how, unsigned mode) noexcept {
  try {
    if (fd_ < 0 || placed_) return EBADF;
    // Others get their bits only once the file is in place: no temporary
    // is ever readable by them.
    mode &= 07777;
    if (::fchmod(fd_, mode & ~07007u) != 0) return errno;
    if (host_calls().fsync(fd_) != 0) return errno;
    int err = 0;
    if (how == Place::kCreate && temp_name_.empty()) {
      const std::string from = detail::fd_path(fd_);
      if (host_calls().link(AT_FDCWD, from.c_str(), dir_fd_, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    } else if (how == Place::kCreate) {
      if (host_calls().rename_noreplace(dir_fd_, temp_name_.c_str(), dir_fd_, name.c_str()) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
        // No renaming without replacing on this file system: a link takes
        // the name only when it is free; the hidden name, for a moment a
        // second name of the placed file, goes at once (or with a sweep).
        if (host_calls().link(dir_fd_, temp_name_.c_str(), dir_fd_, name.c_str(), 0) != 0)
          return errno;
        (void)host_calls().unlink(dir_fd_, temp_name_.c_str());
      }
      temp_name_.clear();
    } else {
      if (temp_name_.empty() && (err = link_hidden()) != 0) return err;
      if (host_calls().rename(dir_fd_, temp_name_.c_str(), dir_fd_, name.c_str()) != 0) {
        err = errno;
        (void)host_calls().unlink(dir_fd_, temp_name_.c_str());
        temp_name_.clear();
        return err;
      }
      temp_name_.clear();
    }
    placed_ = true;
    (void)set_lock(fd_, F_UNLCK, 0, 1);
    err = sync_folder(dir_fd_);
    if (err == 0 && (mode & 07007u) != 0 && ::fchmod(fd_, mode) != 0) err = errno;
    return err;
  } catch (...) {
    return ENOMEM;
  }
}

int FileWriter::release() noexcept {
  if (!placed_) return -1;
  const int out = fd_;
  fd_ = -1;
  return out;
}

void FileWriter::abort() noexcept {
  if (!placed_ && !temp_name_.empty() && dir_fd_ >= 0) {
    (void)host_calls().unlink(dir_fd_, temp_name_.c_str());
  }
  temp_name_.clear();
  if (fd_ >= 0) ::close(fd_);
  if (dir_fd_ >= 0) ::close(dir_fd_);
  fd_ = -1;
  dir_fd_ = -1;
  placed_ = false;
}

}  // namespace platform::dos
