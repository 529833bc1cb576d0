// dos_files.cpp: the run time's numbered file channels (OPEN ... AS #n,
// LINE INPUT #, PRINT #, GET/PUT, SEEK, LOF, LOC, EOF, FREEFILE, CLOSE).
// Modes: sequential input, output, append, random (records by number) and
// binary (bytes at a position). Sharing between processes is in
// dos_sharing.cpp; paths and errors come from the rest of the layer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_sharing.h"

namespace platform::dos {
namespace {

using detail::Call;
using detail::error_number;

constexpr int kMaxChannel = 255;
constexpr int kDefaultRecLen = 128;

struct Channel {
  bool open = false;
  int fd = -1;
  uint16_t kind = 0;  // kModeInput, kModeOutput, ...
  bool can_read = false;
  bool can_write = false;
  int rec_len = kDefaultRecLen;
  int64_t pos = 0;    // byte offset of the next read or write
  std::string ahead;  // sequential input: bytes read from pos onward
  std::string host_path;
  std::string host_root;       // the drive's root, which host_path lies beneath
  detail::ShareRequest share;  // what the open holds, taken over by replace_contents
};

std::array<Channel, kMaxChannel + 1> g_channels;

Channel* channel(int file_no) {
  if (file_no < 1 || file_no > kMaxChannel || !g_channels[static_cast<size_t>(file_no)].open) {
    return nullptr;
  }
  return &g_channels[static_cast<size_t>(file_no)];
}

bool valid_kind(uint16_t kind) {
  return kind == kModeInput || kind == kModeOutput || kind == kModeRandom || kind == kModeAppend ||
         kind == kModeBinary;
}

// What an open may do, from its file mode and access bits. Random and
// binary files without an access clause read and write.
void access_of(uint16_t kind, int access, bool& read, bool& write) {
  read = kind == kModeInput;
  write = kind == kModeOutput || kind == kModeAppend;
  if (kind == kModeRandom || kind == kModeBinary) {
    read = access == 0 || (access & 1) != 0;
    write = access == 0 || (access & 2) != 0;
  }
}

// Opens the host file, beneath its drive's root, with the widest host
// access that works: read and write lets the descriptor take the sharing
// gate; our own flags decide what the channel may do. A new file is
// owner and group only (kNewFileMode, less the umask): printed reports and
// work files hold taxpayer data. A private file is never reached through a
// final symbolic link and is created 0600.
int open_host(const ResolvedPath& r, bool create, bool priv, bool read, bool write,
              bool& fd_writes) {
  const int extra = (create ? O_CREAT : 0) | (priv ? O_NOFOLLOW : 0);
  const int mode = priv ? 0600 : static_cast<int>(kNewFileMode);
  int fd = detail::open_beneath(r.host_root, r.host_path, O_RDWR | extra, mode);
  fd_writes = fd >= 0;
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM || errno == ETXTBSY)) {
    if (!write) {
      fd = detail::open_beneath(r.host_root, r.host_path, O_RDONLY | extra, mode);
    } else if (!read) {
      fd = detail::open_beneath(r.host_root, r.host_path, O_WRONLY | extra, mode);
      fd_writes = fd >= 0;
    }
  }
  return fd;
}

// A private file must be a plain file of its own: not a link (ELOOP from
// O_NOFOLLOW), not a device or pipe. 0 or 70.
int check_private(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? 0 : 70;
}

int seek_to(int fd, int64_t pos) {
  return ::lseek(fd, static_cast<off_t>(pos), SEEK_SET) < 0 ? errno : 0;
}

// Reads up to count bytes at pos. 0 or errno; out holds what was read.
int read_bytes(int fd, int64_t pos, size_t count, std::string& out) {
  out.clear();
  int err = seek_to(fd, pos);
  std::string buf(count, '\0');
  size_t got = 0;
  while (err == 0 && got < count) {
    const long n = host_calls().read(fd, buf.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  buf.resize(got);
  out = std::move(buf);
  return err;
}

int64_t host_size(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

// A record number so large that its byte offset would not fit is no
// record (63), like record 0.
constexpr int64_t kMaxOffset = INT64_MAX / 2;
bool record_too_far(int64_t record, int rec_len) {
  return record > kMaxOffset / rec_len;
}

}  // namespace

int free_file() noexcept {
  for (int n = 1; n <= kMaxChannel; ++n) {
    if (!g_channels[static_cast<size_t>(n)].open && !detail::is_device_channel(n)) return n;
  }
  return 0;
}

namespace {

// What an OPEN asks for, decoded from its mode word.
struct OpenRequest {
  uint16_t kind = 0;
  bool priv = false;  // kModePrivate
  int access = 0;
  int sharing = 0;
  bool read = false;
  bool write = false;
};

// Resolves path and applies the DOS rules before any host open: a
// directory, a missing file, a read-only file. 0 or the open's result.
int check_target(std::string_view path, OpenRequest& req, ResolvedPath& r, bool& exists) {
  int rc = resolve(path, r);
  if (rc != 0) return rc;
  struct stat st {};
  exists = r.exists && detail::stat_beneath(r.host_root, r.host_path, st) == 0;
  if (req.priv) {  // a link in a private file's place is refused, not followed
    struct stat link {};
    if (detail::stat_beneath(r.host_root, r.host_path, link, false) == 0) {
      if (!S_ISREG(link.st_mode)) return 70;
      exists = true;
    }
  }
  if (exists && S_ISDIR(st.st_mode)) return 75;
  if (!exists && !req.write) return 53;
  if (exists && req.write && detail::host_read_only(r.host_root, r.host_path)) {
    // Checked here: root would write the file regardless of its bits.
    const bool any_access = (req.kind == kModeRandom || req.kind == kModeBinary) && req.access == 0;
    if (!any_access) return 70;
    req.write = false;  // the run time falls back to reading such a file
  }
  return 0;
}

}  // namespace

int open_file(int file_no, std::string_view path, uint16_t mode, int rec_len) noexcept {
  try {
    if (file_no < 1 || file_no > kMaxChannel) return 52;
    if (g_channels[static_cast<size_t>(file_no)].open || detail::is_device_channel(file_no)) {
      return 55;
    }
    if (const Device d = device_of(path); d != Device::kNone) {  // no host file of that name
      const int rc = valid_kind(mode & 0xFF) ? detail::device_dir_check(path) : 54;
      return rc != 0 ? rc : detail::open_device_channel(file_no, d);
    }
    OpenRequest req;
    req.kind = mode & 0xFF;
    req.access = (mode >> 8) & 3;
    req.sharing = (mode >> 12) & 7;
    req.priv = (mode & kModePrivate) != 0;
    if (!valid_kind(req.kind) || req.sharing > 4) return 54;
    access_of(req.kind, req.access, req.read, req.write);
    ResolvedPath r;
    bool exists = false;
    int rc = check_target(path, req, r, exists);
    if (rc != 0) return rc;
    bool fd_writes = false;
    const int fd = open_host(r, !exists, req.priv, req.read, req.write, fd_writes);
    if (fd < 0) return errno == ELOOP && req.priv ? 70 : error_number(errno, Call::kFile);
    rc = req.priv ? check_private(fd) : 0;
    const detail::ShareRequest share = detail::share_request(req.sharing, req.read, req.write);
    if (rc == 0) rc = detail::take_share(fd, fd_writes, share);
    // Output empties the file only once the sharing check let it in.
    if (rc == 0 && req.kind == kModeOutput && ::ftruncate(fd, 0) != 0) {
      rc = error_number(errno, Call::kFile);
    }
    if (rc != 0) {
      ::close(fd);
      return rc;
    }
    Channel& ch = g_channels[static_cast<size_t>(file_no)];
    ch = Channel();
    ch.open = true;
    ch.fd = fd;
    ch.kind = req.kind;
    ch.can_read = req.read;
    ch.can_write = req.write;
    ch.rec_len = rec_len > 0 ? rec_len : kDefaultRecLen;
    ch.pos = req.kind == kModeAppend ? host_size(fd) : 0;
    ch.host_path = r.host_path;
    ch.host_root = r.host_root;
    ch.share = share;
    return 0;
  } catch (...) {
    return 7;
  }
}

namespace {

// The new file of replace_contents, written by the one writer beside the
// old one: the bytes, the old file's bits (cut by mode_mask), group and DOS
// attributes, and the channel's share locks, all in place before the
// rename makes it the file. 0 with the descriptor, or errno; a failing
// folder sync after the rename answers its errno with the descriptor too.
int build_replacement(const Channel& ch, std::string_view bytes, unsigned mode_mask, int& fd_out) {
  fd_out = -1;
  struct stat st {};
  if (::fstat(ch.fd, &st) != 0) return errno;
  std::string dir;
  std::string name;
  detail::split_host_path(ch.host_path, dir, name);
  FileWriter w;
  int err = w.begin(ch.host_root, dir);
  if (err == 0) err = w.write(bytes);
  if (err == 0) {
    (void)::fchown(w.fd(), static_cast<uid_t>(-1), st.st_gid);  // the group it was shared with
    detail::copy_stored_attr(ch.fd, w.fd());
    if (detail::take_share(w.fd(), true, ch.share) != 0) err = EACCES;
  }
  if (err == 0) err = w.place(name, FileWriter::Place::kReplace, st.st_mode & mode_mask & 07777);
  if (w.placed()) fd_out = w.release();
  return err;
}

}  // namespace

namespace {

// Puts the new file in the old one's place on the channel: the old file's
// locks (its share locks, an update lock) go with its descriptor.
void take_over(Channel& ch, int fd, size_t size) {
  ::close(ch.fd);
  ch.fd = fd;
  ch.pos = static_cast<int64_t>(size);
  ch.ahead.clear();
}

// True when the channel's name now names another file than the one it
// holds (another process replaced it). A name that names nothing keeps
// the file held.
bool replaced_under(const Channel& ch) {
  struct stat held {};
  struct stat named {};
  if (::fstat(ch.fd, &held) != 0) return false;
  if (detail::stat_beneath(ch.host_root, ch.host_path, named) != 0) return false;
  return held.st_ino != named.st_ino || held.st_dev != named.st_dev;
}

// Moves the channel onto the file its name names now, with its share
// locks; the position stays. 0 or errno.
int reopen_current(Channel& ch) {
  const int fd = detail::open_beneath(ch.host_root, ch.host_path, ch.can_write ? O_RDWR : O_RDONLY);
  if (fd < 0) return errno;
  if (detail::take_share(fd, ch.can_write, ch.share) != 0) {
    ::close(fd);
    return EACCES;
  }
  ::close(ch.fd);
  ch.fd = fd;
  ch.ahead.clear();
  return 0;
}

int64_t fd_size(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

Channel* writable_binary(int file_no, int& rc) {
  Channel* ch = channel(file_no);
  rc = ch == nullptr ? 52 : ch->kind != kModeBinary ? 54 : !ch->can_write ? 70 : 0;
  return rc == 0 ? ch : nullptr;
}

}  // namespace

int replace_contents(int file_no, std::string_view bytes, unsigned mode_mask) noexcept {
  try {
    int rc = 0;
    Channel* ch = writable_binary(file_no, rc);
    if (ch == nullptr) return rc;
    int fd = -1;
    const int err = build_replacement(*ch, bytes, mode_mask, fd);
    if (fd >= 0) take_over(*ch, fd, bytes.size());
    return err == 0 ? 0 : error_number(err, Call::kFile);
  } catch (...) {
    return 7;
  }
}

int refresh_channel(int file_no) noexcept {
  try {
    Channel* ch = channel(file_no);
    if (ch == nullptr) return 52;
    if (ch->kind != kModeBinary || !replaced_under(*ch)) return 0;
    const int err = reopen_current(*ch);
    return err == 0 ? 0 : error_number(err, Call::kFile);
  } catch (...) {
    return 7;
  }
}

int update_contents(int file_no, const ContentChange& change, unsigned mode_mask) noexcept {
  try {
    int rc = 0;
    Channel* ch = writable_binary(file_no, rc);
    if (ch == nullptr) return rc;
    // Another process may replace the file between our look and our lock:
    // then the lock was taken on a file no longer there, and we go again.
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (replaced_under(*ch)) {
        if (const int err = reopen_current(*ch); err != 0) return error_number(err, Call::kFile);
      }
      if (const int err = detail::hold_update_lock(ch->fd); err != 0)
        return error_number(err, Call::kFile);
      if (replaced_under(*ch)) {
        detail::drop_update_lock(ch->fd);
        continue;
      }
      std::string image;
      int err = read_bytes(ch->fd, 0, static_cast<size_t>(fd_size(ch->fd)), image);
      bool write = true;
      if (err == 0) rc = change(image, write);
      if (err != 0 || rc != 0 || !write) {
        detail::drop_update_lock(ch->fd);
        return err != 0 ? error_number(err, Call::kFile) : rc;
      }
      int fd = -1;
      err = build_replacement(*ch, image, mode_mask, fd);
      if (fd < 0) {
        detail::drop_update_lock(ch->fd);
        return error_number(err, Call::kFile);
      }
      take_over(*ch, fd, image.size());  // the lock goes with the old file
      return err == 0 ? 0 : error_number(err, Call::kFile);
    }
    return 70;
  } catch (...) {
    return 7;
  }
}

int close_file(int file_no) noexcept {
  if (detail::is_device_channel(file_no)) return detail::close_device_channel(file_no);
  Channel* ch = channel(file_no);
  if (ch == nullptr) return 52;
  const int rc = ::close(ch->fd) == 0 ? 0 : error_number(errno, Call::kFile);
  *ch = Channel();
  return rc;
}

void close_all_files() noexcept {
  for (int n = 1; n <= kMaxChannel; ++n) (void)close_file(n);
}

bool is_open(int file_no) noexcept {
  return channel(file_no) != nullptr || detail::is_device_channel(file_no);
}

int read_at(int file_no, int64_t pos, size_t count, std::string& out) noexcept {
  try {
    out.clear();
    if (detail::is_device_channel(file_no)) return 0;  // a device reads as empty
    Channel* ch = channel(file_no);
    if (ch == nullptr) return 52;
    if (ch->kind != kModeRandom && ch->kind != kModeBinary) return 54;
    if (!ch->can_read) return 70;
    const bool random = ch->kind == kModeRandom;
    if (random && (pos == 0 || record_too_far(pos, ch->rec_len))) return 63;
    int64_t at = ch->pos;
    if (pos > 0 || (!random && pos == 0)) at = random ? (pos - 1) * ch->rec_len : pos;
    const int err = read_bytes(ch->fd, at, count, out);
    if (err != 0) return error_number(err, Call::kFile);
    // GET past the end of a random file gives NULs, as the run time did.
    if (random) out.resize(count, '\0');
    ch->pos = at + static_cast<int64_t>(out.size());
    return 0;
  } catch (...) {
    return 7;
  }
}

int write_at(int file_no, int64_t pos, std::string_view bytes) noexcept {
  if (detail::is_device_channel(file_no)) return detail::write_device_channel(file_no, bytes);
  Channel* ch = channel(file_no);
  if (ch == nullptr) return 52;
  if (ch->kind != kModeRandom && ch->kind != kModeBinary) return 54;
  if (!ch->can_write) return 70;
  const bool random = ch->kind == kModeRandom;
  if (random && (pos == 0 || record_too_far(pos, ch->rec_len))) return 63;
  if (random && bytes.size() > static_cast<size_t>(ch->rec_len)) return 59;
  int64_t at = ch->pos;
  if (pos > 0 || (!random && pos == 0)) at = random ? (pos - 1) * ch->rec_len : pos;
  int err = seek_to(ch->fd, at);
  if (err == 0) err = detail::write_all(ch->fd, bytes);
  if (err != 0) return error_number(err, Call::kFile);
  ch->pos = at + static_cast<int64_t>(bytes.size());
  return 0;
}

int seek(int file_no, int64_t pos) noexcept {
  if (detail::is_device_channel(file_no)) return 0;
  Channel* ch = channel(file_no);
  if (ch == nullptr) return 52;
  if (ch->kind == kModeRandom) {
    if (pos < 1 || record_too_far(pos, ch->rec_len)) return 63;
    ch->pos = (pos - 1) * ch->rec_len;
  } else {
    if (pos < 0) return 63;
    ch->pos = pos;
  }
  ch->ahead.clear();
  return 0;
}

int file_size(int file_no, int64_t& bytes) noexcept {
  bytes = 0;
  if (detail::is_device_channel(file_no)) return 0;
  Channel* ch = channel(file_no);
  if (ch == nullptr) return 52;
  struct stat st {};
  if (::fstat(ch->fd, &st) != 0) return error_number(errno, Call::kFile);
  bytes = st.st_size;
  return 0;
}

int64_t position(int file_no) noexcept {
  if (detail::is_device_channel(file_no)) return 0;
  const Channel* ch = channel(file_no);
  return ch == nullptr ? -1 : ch->pos;
}

bool at_end(int file_no) noexcept {
  const Channel* ch = channel(file_no);
  return ch == nullptr || ch->pos >= host_size(ch->fd);
}

int line_input(int file_no, std::string& line) noexcept {
  try {
    line.clear();
    if (detail::is_device_channel(file_no)) return 62;  // input past end at once
    Channel* ch = channel(file_no);
    if (ch == nullptr) return 52;
    if (ch->kind != kModeInput) return 54;
    const size_t chunk = static_cast<size_t>(ch->rec_len < 512 ? 512 : ch->rec_len);
    size_t lf = ch->ahead.find('\n');
    while (lf == std::string::npos) {
      std::string more;
      const int err =
          read_bytes(ch->fd, ch->pos + static_cast<int64_t>(ch->ahead.size()), chunk, more);
      if (err != 0) return error_number(err, Call::kFile);
      if (more.empty()) break;
      ch->ahead += more;
      lf = ch->ahead.find('\n');
    }
    if (lf == std::string::npos && ch->ahead.empty()) return 62;  // input past end
    const size_t take = lf == std::string::npos ? ch->ahead.size() : lf + 1;
    line = ch->ahead.substr(0, lf == std::string::npos ? take : lf);
    if (!line.empty() && line.back() == '\r') line.pop_back();  // CR LF
    ch->ahead.erase(0, take);
    ch->pos += static_cast<int64_t>(take);
    return 0;
  } catch (...) {
    return 7;
  }
}

int print_text(int file_no, std::string_view text, bool newline) noexcept {
  try {
    std::string bytes(text);
    if (newline) bytes += "\r\n";
    if (detail::is_device_channel(file_no)) return detail::write_device_channel(file_no, bytes);
    Channel* ch = channel(file_no);
    if (ch == nullptr) return 52;
    if (ch->kind != kModeOutput && ch->kind != kModeAppend) return 54;
    if (ch->kind == kModeAppend) ch->pos = host_size(ch->fd);
    int err = seek_to(ch->fd, ch->pos);
    if (err == 0) err = detail::write_all(ch->fd, bytes);
    if (err != 0) return error_number(err, Call::kFile);
    ch->pos += static_cast<int64_t>(bytes.size());
    return 0;
  } catch (...) {
    return 7;
  }
}

std::string channel_host_path(int file_no) {
  if (detail::is_device_channel(file_no)) return "";
  const Channel* ch = channel(file_no);
  return ch == nullptr ? std::string() : ch->host_path;
}

}  // namespace platform::dos
