// dos_sharing.h: the share modes of the numbered channels between
// processes (dos_sharing.cpp). Used by dos_files.cpp and dos_commands.cpp.
#pragma once

#include <string>

namespace platform::dos::detail {

struct ShareRequest {
  bool read = false;        // the open reads
  bool write = false;       // the open writes
  bool deny_read = false;   // others may not read while it is open
  bool deny_write = false;  // others may not write while it is open
};

// The request for a mode word's sharing field (0 compatibility, 1 deny
// read and write, 2 deny write, 3 deny read, 4 deny none).
ShareRequest share_request(int sharing, bool read, bool write) noexcept;
// Checks req against every other open of the file and, when it fits,
// holds its lock bytes on fd until fd is closed. 0, or 70 on a conflict.
int take_share(int fd, bool can_write_fd, const ShareRequest& req) noexcept;
// The same check for a whole-file operation (delete, rename, replace,
// copy) that holds nothing; host_path is opened beneath root. 0, or 70 while another open forbids
// it. Call it only after record_manager_busy: opening and closing a database file would drop the
// POSIX locks SQLite holds on it in this process.
int probe_share(const std::string& root, const std::string& host_path,
                const ShareRequest& req) noexcept;
// The same for a descriptor of the file already open (any access).
int probe_share_fd(int fd, const ShareRequest& req) noexcept;
// The update lock of a file (update_contents): held exclusively by one
// open at a time while it reads, changes and replaces the file; waits for
// the holder, whose hold lasts one read and one write. 0 or errno.
int hold_update_lock(int fd) noexcept;
void drop_update_lock(int fd) noexcept;

// An operation that no open of the file may overlap (delete, rename).
inline ShareRequest exclusive_use() noexcept {
  ShareRequest req;
  req.read = req.write = req.deny_read = req.deny_write = true;
  return req;
}

}  // namespace platform::dos::detail
