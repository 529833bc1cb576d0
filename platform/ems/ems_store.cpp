// ems_store.cpp: where the expanded-memory state lives and how it is
// reached: the settings TXEMSPAGES, TXEMSDIR and WSID, the run-time
// directory (private to the user), the state file (opened without
// following links, checked before use), its lock around every call, and
// the mark that keeps its size while programs have it open. The layout of the
// bookkeeping is ems_state.cpp's; the driver calls, ems.cpp's.
#include "platform/ems/ems_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::ems {
namespace {

void say(const std::string& text) {
  std::fprintf(stderr, "expanded memory: %s\n", text.c_str());
}

// TXEMSPAGES: 1 when unset, empty or 0 (no driver), 0 with the pages, -1
// when it is not a whole number of at most 2048.
int read_pages_setting(uint16_t& pages) {
  const char* v = std::getenv("TXEMSPAGES");
  if (v == nullptr || *v == '\0') return 1;
  unsigned long n = 0;
  for (const char* p = v; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || n > kMaxPages) {
      say("TXEMSPAGES must be a number of pages from 0 to 2048, not \"" + std::string(v) + "\"");
      return -1;
    }
    n = n * 10 + static_cast<unsigned long>(*p - '0');
  }
  if (n > kMaxPages) {
    say("TXEMSPAGES must be a number of pages from 0 to 2048, not \"" + std::string(v) + "\"");
    return -1;
  }
  if (n == 0) return 1;
  pages = static_cast<uint16_t>(n);
  return 0;
}

// WSID becomes part of a file name, so only what a workstation id may be
// (up to 2 letters or digits) is taken.
int read_workstation(std::string& ws) {
  const char* v = std::getenv("WSID");
  std::string s = v == nullptr ? "" : v;
  if (s.size() > 2) {
    say("WSID must be 1 or 2 letters or digits, not \"" + s + "\"");
    return -1;
  }
  for (char& c : s) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!ok) {
      say("WSID must be 1 or 2 letters or digits, not \"" + std::string(v) + "\"");
      return -1;
    }
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  ws = s;
  return 0;
}

// The directory of the state files: TXEMSDIR (created when missing), or
// the user's own run-time directory, which must be private: a directory
// someone else owns or can enter could hand us another user's state.
int state_directory(std::string& dir) {
  const char* named = std::getenv("TXEMSDIR");
  bool own = named == nullptr || *named == '\0';
  if (!own) {
    dir = named;
  } else {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    dir = (xdg != nullptr && xdg[0] == '/') ? std::string(xdg) + "/txems"
                                            : "/tmp/txems-" + std::to_string(geteuid());
  }
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    say("cannot create the directory " + dir + ": " + std::strerror(errno));
    return -1;
  }
  struct stat st {};
  int rc = own ? lstat(dir.c_str(), &st) : stat(dir.c_str(), &st);
  if (rc != 0 || !S_ISDIR(st.st_mode)) {
    say(dir + " is not a directory");
    return -1;
  }
  if (own && (st.st_uid != geteuid() || (st.st_mode & 077) != 0)) {
    say("the directory " + dir + " is refused: it must belong to this user with mode 0700");
    return -1;
  }
  return 0;
}

bool write_all(int fd, const std::string& bytes, off_t at) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool read_all(int fd, std::string& bytes, size_t count) {
  bytes.assign(count, '\0');
  size_t done = 0;
  while (done < count) {
    ssize_t n = pread(fd, bytes.data() + done, count - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A new pool: the file is cut to nothing and grown again, so every page
// reads as zeros.
int start_afresh(Store& s) {
  if (ftruncate(s.fd, 0) != 0 ||
      ftruncate(s.fd, static_cast<off_t>(file_bytes(s.total_pages))) != 0 ||
      !write_all(s.fd, encode_state(fresh_state(s.total_pages)), 0)) {
    say("cannot write " + s.path + ": " + std::strerror(errno));
    return -1;
  }
  return 0;
}

// The mark of a program that has the state file open: a shared OFD lock
// on its first byte, held until the file is closed (or the program ends),
// beside the flock that each driver call takes. Only a program that can
// take it exclusively, with nobody else holding it, may change the
// file's size: the pages of the file are mapped into the frames of the
// programs that have it open, and a file cut under them would make their
// pages read as zeros or fault.
bool lock_in_use(int fd, short type) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = 0;
  l.l_len = 1;
  while (fcntl(fd, F_OFD_SETLK, &l) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// A setting that asks for another size than the file has: the driver is
// loaded anew, as after a change of its configuration and a restart,
// unless another program of the workstation has the file open; then this
// one is told, and runs with the file's size.
int settle_size(Store& s, uint16_t file_pages) {
  if (lock_in_use(s.fd, F_WRLCK)) return start_afresh(s);
  if (errno != EAGAIN && errno != EACCES) {
    say("cannot lock " + s.path + ": " + std::strerror(errno));
    return -1;
  }
  say("TXEMSPAGES asks for " + std::to_string(s.total_pages) + " pages, but another program " +
      "of this workstation has the state file " + s.path + " open with " +
      std::to_string(file_pages) + " pages; this program uses those " + std::to_string(file_pages) +
      " pages.");
  s.total_pages = file_pages;
  return 0;
}

// Under the lock: a new file starts afresh, a file of another size is
// settled; anything else must be a sound state file of ours. The file is
// then marked in use for as long as it stays open.
int check_file(Store& s) {
  struct stat st {};
  if (fstat(s.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    say(s.path + " is refused: it must be a regular file of this user");
    return -1;
  }
  std::string head;
  std::string reason;
  uint16_t pages = 0;
  if (st.st_size == 0) {
    // Nothing can be mapped from an empty file.
    if (start_afresh(s) != 0) return -1;
  } else if (!read_all(s.fd, head, 24) || peek_total_pages(head, pages, reason) != 0) {
    if (reason.empty()) reason = "it is cut short";
    report_refused(s.path, reason);
    return -1;
  } else if (pages != s.total_pages && settle_size(s, pages) != 0) {
    return -1;
  }
  if (!lock_in_use(s.fd, F_RDLCK)) {
    say("cannot lock " + s.path + ": " + std::strerror(errno));
    return -1;
  }
  DriverState state;
  if (lock_and_read(s, state, reason) != 0) {
    report_refused(s.path, reason);
    return -1;
  }
  return 0;
}

}  // namespace

void report_refused(const std::string& path, const std::string& reason) noexcept {
  say("the state file " + path + " is refused (" + reason +
      "); there is no expanded memory. Remove the file to start afresh.");
}

int open_store(Store& s) noexcept {
  try {
    uint16_t pages = 0;
    int rc = read_pages_setting(pages);
    if (rc != 0) return rc;
    std::string ws;
    std::string dir;
    if (read_workstation(ws) != 0 || state_directory(dir) != 0) return -1;
    s.total_pages = pages;
    s.path = dir + "/ws-" + ws + ".ems";
    s.fd = open(s.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (s.fd < 0) {
      say("cannot open " + s.path + ": " + std::strerror(errno));
      return -1;
    }
    while (flock(s.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    s.locked = true;
    rc = check_file(s);
    unlock(s);
    if (rc != 0) close_store(s);
    return rc;
  } catch (...) {
    close_store(s);
    return -1;
  }
}

void close_store(Store& s) noexcept {
  if (s.fd >= 0) close(s.fd);
  s.fd = -1;
  s.locked = false;
}

int lock_and_read(Store& s, DriverState& state, std::string& reason) noexcept {
  try {
    if (!s.locked) {
      while (flock(s.fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
          reason = std::string("it cannot be locked: ") + std::strerror(errno);
          return -1;
        }
      }
      s.locked = true;
    }
    struct stat st {};
    std::string bytes;
    if (fstat(s.fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != file_bytes(s.total_pages)) {
      reason = "its size is wrong";
    } else if (!read_all(s.fd, bytes, meta_bytes(s.total_pages))) {
      reason = "it cannot be read";
    } else if (decode_state(bytes, state, reason) == 0) {
      if (state.total_pages == s.total_pages) return 0;
      reason = "its sizes are wrong";
    }
  } catch (...) {
    reason = "out of memory";
  }
  unlock(s);
  return -1;
}

int write_state(Store& s, const DriverState& state) noexcept {
  try {
    return write_all(s.fd, encode_state(state), 0) ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

int clear_page(Store& s, int page) noexcept {
  try {
    const std::string zeros(kPageBytes, '\0');
    uint64_t at = data_offset(s.total_pages) + uint64_t{kPageBytes} * static_cast<uint64_t>(page);
    return write_all(s.fd, zeros, static_cast<off_t>(at)) ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

void unlock(Store& s) noexcept {
  if (s.locked && s.fd >= 0) flock(s.fd, LOCK_UN);
  s.locked = false;
}

}  // namespace platform::ems
