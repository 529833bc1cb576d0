// dos_filesys.cpp: the run time's file-system statements (KILL, NAME,
// MKDIR, RMDIR), the whole-file replace, file length, and the companion
// files of a record-manager file (journal, lock file) that go along with
// it. The numbered channels are in dos_files.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_sharing.h"

namespace platform::dos {
namespace detail {

int write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const long n = host_calls().write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

bool companion_base(const std::string& name, std::string& base) {
  for (std::string_view suffix : kCompanionSuffixes) {
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      base = name.substr(0, name.size() - suffix.size());
      return true;
    }
  }
  return false;
}

std::vector<std::string> companions_of(const std::string& root, const std::string& host_path) {
  std::vector<std::string> out;
  for (std::string_view suffix : kCompanionSuffixes) {
    const std::string companion = host_path + std::string(suffix);
    struct stat st {};
    if (stat_beneath(root, companion, st, false) == 0) out.push_back(companion);
  }
  return out;
}

namespace {

std::atomic<JournalJudge> journal_judge{nullptr};

// A journal that is not empty is live unless the record manager, asked,
// finds that a rollback has nothing in it to play back.
bool journal_live(const std::string& root, const std::string& host_path) {
  struct stat st {};
  const std::string journal = host_path + "-journal";
  if (stat_beneath(root, journal, st) != 0 || st.st_size == 0) return false;
  const JournalJudge judge = journal_judge.load();
  return judge == nullptr || judge(host_path);
}

}  // namespace

// The contract with platform/btrieve (see dos.h): every open of a record-
// manager file holds an OFD read lock on byte 0 of "<host name>-lock". A
// write-lock probe there fails while any process has the file open. With
// hold, a probe that got the lock keeps it in *hold, so no open comes in
// before the caller has deleted or moved the file. The journal is judged
// while the probe holds the byte (where the lock file can be written): no
// open can begin a transaction meanwhile.
bool record_manager_busy(const std::string& root, const std::string& host_path, UniqueFd* hold) {
  const std::string lock = host_path + "-lock";
  // Opened directly, not through host_calls(): a probe, never a failure.
  int fd = probe_beneath(root, lock, O_RDWR);
  const bool writable = fd >= 0;
  if (fd < 0) fd = probe_beneath(root, lock, O_RDONLY);  // read-only media
  bool busy = false;
  if (fd >= 0) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    if (writable) {
      busy = ::fcntl(fd, F_OFD_SETLK, &fl) != 0;
    } else {
      busy = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    }
  }
  if (!busy) busy = journal_live(root, host_path);
  if (fd < 0) return busy;
  if (writable && !busy && hold != nullptr) {
    hold->reset(fd);
    return false;
  }
  ::close(fd);  // releases the probe at once
  return busy;
}

int unlink_beneath(const std::string& root, const std::string& host_path) noexcept {
  std::string name;
  const UniqueFd dir(parent_beneath(root, host_path, name));
  if (dir.fd < 0) return errno;
  return host_calls().unlink(dir.fd, name.c_str()) == 0 ? 0 : errno;
}

int rename_beneath(const std::string& root, const std::string& from,
                   const std::string& to) noexcept {
  std::string from_name;
  std::string to_name;
  const UniqueFd from_dir(parent_beneath(root, from, from_name));
  if (from_dir.fd < 0) return errno;
  const UniqueFd to_dir(parent_beneath(root, to, to_name));
  if (to_dir.fd < 0) return errno;
  return host_calls().rename(from_dir.fd, from_name.c_str(), to_dir.fd, to_name.c_str()) == 0
             ? 0
             : errno;
}

}  // namespace detail

namespace {

using detail::Call;
using detail::error_number;

// Deletes one file a search found, with its companions, through the
// directory's descriptor the search holds. 70 for a read-only file (its
// attributes as the search read them) or a record-manager file in use:
// checked here, since root would not be stopped.
int delete_found(const detail::DirSearch& search, const detail::FoundHost& f) {
  if ((f.entry.attr & kAttrReadOnly) != 0) return 70;
  const std::string host_path = detail::host_join(search.host_dir, f.host_name);
  detail::UniqueFd hold;  // no open of a record-manager file until it is gone
  if (detail::record_manager_busy(search.root, host_path, &hold)) return 70;
  // Open elsewhere: the file itself is probed, or the one a link leads to.
  const detail::UniqueFd fd(
      ::openat(search.dir.fd, f.host_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  const int shared = fd.fd >= 0
                         ? detail::probe_share_fd(fd.fd, detail::exclusive_use())
                         : detail::probe_share(search.root, host_path, detail::exclusive_use());
  if (shared != 0) return 70;
  if (host_calls().unlink(search.dir.fd, f.host_name.c_str()) != 0)
    return error_number(errno, Call::kFile);
  for (std::string_view suffix : detail::kCompanionSuffixes) {
    const std::string companion = f.host_name + std::string(suffix);
    struct stat st {};
    if (::fstatat(search.dir.fd, companion.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      (void)host_calls().unlink(search.dir.fd, companion.c_str());
  }
  return 0;
}

}  // namespace

int delete_file(std::string_view path) noexcept {
  try {
    if (device_of(path) != Device::kNone) return 53;  // a device is no file to delete
    // KILL takes wildcards: every normal file that matches is deleted, in
    // one search of the directory.
    detail::DirSearch search;
    const int rc = detail::search_dir(path, 0, search);
    if (rc != 0) return detail::run_time_form(rc);
    int first_error = 0;
    for (const detail::FoundHost& f : search.found) {
      const int err = delete_found(search, f);
      if (err != 0 && first_error == 0) first_error = err;
    }
    return first_error;
  } catch (...) {
    return 7;
  }
}

int rename_file(std::string_view from, std::string_view to) noexcept {
  try {
    if (device_of(from) != Device::kNone || device_of(to) != Device::kNone) return 70;
    ResolvedPath src;
    ResolvedPath dst;
    int rc = resolve(from, src);
    if (rc == 0) rc = resolve(to, dst);
    if (rc != 0) return rc;
    if (!src.exists) return 53;
    if (src.drive != dst.drive) return 74;
    if (dst.exists && src.host_path != dst.host_path) return 58;
    const std::string& root = src.host_root;
    // Moving an open record-manager file would split it from its journal;
    // none may be opened until it has moved.
    detail::UniqueFd hold;
    if (detail::record_manager_busy(root, src.host_path, &hold)) return 70;
    if (detail::probe_share(root, src.host_path, detail::exclusive_use()) != 0) return 70;
    const std::vector<std::string> companions = detail::companions_of(root, src.host_path);
    if (const int err = detail::rename_beneath(root, src.host_path, dst.host_path); err != 0) {
      return error_number(err, Call::kFile);
    }
    for (const std::string& c : companions) {
      const std::string suffix = c.substr(src.host_path.size());
      (void)detail::rename_beneath(root, c, dst.host_path + suffix);
    }
    return 0;
  } catch (...) {
    return 7;
  }
}

int make_dir(std::string_view path) noexcept {
  try {
    if (device_of(path) != Device::kNone) return 75;
    ResolvedPath r;
    const int rc = resolve(path, r);
    if (rc != 0) return rc;
    if (r.exists) return 75;
    std::string name;
    const detail::UniqueFd dir(detail::parent_beneath(r.host_root, r.host_path, name));
    if (dir.fd < 0) return error_number(errno, Call::kMakeDir);
    if (host_calls().mkdir(dir.fd, name.c_str(), 0777) != 0)
      return error_number(errno, Call::kMakeDir);
    return 0;
  } catch (...) {
    return 7;
  }
}

int remove_dir(std::string_view path) noexcept {
  try {
    ResolvedPath r;
    const int rc = resolve(path, r);
    if (rc != 0) return rc;
    struct stat st {};
    if (!r.exists || detail::stat_beneath(r.host_root, r.host_path, st, false) != 0 ||
        !S_ISDIR(st.st_mode)) {
      return 76;
    }
    if (r.dos_path.size() <= 3) return 75;  // a drive's root
    // DOS refuses to remove any drive's current directory.
    for (const DriveEntry& d : drive_map()) {
      std::string cur;
      ResolvedPath c;
      if (d.not_ready || current_dir(d.letter - 'A' + 1, cur) != 0) continue;
      if (resolve(std::string(1, d.letter) + ":" + cur, c) == 0 && c.host_path == r.host_path)
        return 75;
    }
    std::string name;
    const detail::UniqueFd dir(detail::parent_beneath(r.host_root, r.host_path, name));
    if (dir.fd < 0 || ::unlinkat(dir.fd, name.c_str(), AT_REMOVEDIR) != 0)
      return error_number(errno, Call::kPath);
    return 0;
  } catch (...) {
    return 7;
  }
}

int replace_file(std::string_view path, std::string_view bytes) noexcept {
  try {
    if (const Device d = device_of(path); d != Device::kNone) {
      const int dir_rc = detail::device_dir_check(path);
      return dir_rc != 0 ? dir_rc : detail::write_device_job(d, bytes);
    }
    ResolvedPath r;
    const int rc = resolve(path, r);
    if (rc != 0) return rc;
    const std::string& root = r.host_root;
    struct stat st {};
    detail::UniqueFd old_fd(r.exists ? detail::path_beneath(root, r.host_path, true) : -1);
    const bool had_file = old_fd.fd >= 0 && ::fstat(old_fd.fd, &st) == 0;
    if (had_file) {
      if (S_ISDIR(st.st_mode) || detail::host_read_only(root, r.host_path)) return 70;
      if (detail::record_manager_busy(root, r.host_path)) return 70;
      if (detail::probe_share(root, r.host_path, detail::share_request(4, false, true)) != 0)
        return 70;
    }
    std::string dir;
    std::string name;
    detail::split_host_path(r.host_path, dir, name);
    FileWriter w;
    int err = w.begin(root, dir);
    if (err == 0) err = w.write(bytes);
    unsigned mode = new_file_mode();
    if (err == 0 && had_file) {  // st holds the file's bits only then
      mode = st.st_mode & 07777;
      (void)::fchown(w.fd(), static_cast<uid_t>(-1), st.st_gid);  // the group it was shared with
      detail::copy_stored_attr(old_fd.fd, w.fd());
    }
    if (err == 0) err = w.place(name, FileWriter::Place::kReplace, mode);
    if (err == 0) return 0;
    return error_number(err, Call::kFile);
  } catch (...) {
    return 7;
  }
}

int file_length(std::string_view path, int64_t& bytes) noexcept {
  try {
    bytes = 0;
    ResolvedPath r;
    const int rc = resolve(path, r);
    if (rc != 0) return rc;
    struct stat st {};
    if (!r.exists || detail::stat_beneath(r.host_root, r.host_path, st) != 0 ||
        S_ISDIR(st.st_mode)) {
      return 53;
    }
    bytes = st.st_size;
    return 0;
  } catch (...) {
    return 7;
  }
}

void set_journal_judge(JournalJudge judge) noexcept {
  detail::journal_judge.store(judge);
}

}  // namespace platform::dos
