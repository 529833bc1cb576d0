// dos_internal.h: what the files of platform/dos share behind dos.h: the
// drive state, the parsed form of a DOS path, the case-insensitive
// directory look-up, the error table's entry points and the companion
// files of a record-manager file. Nothing outside platform/dos includes it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace platform::dos::detail {

// ------------------------------------------------------------ drive state
// Invariant: cur_dir[n] holds the components (upper case, 8.3) of drive
// n's current directory, n = 1 (A:) to 26; empty at the root.
struct DosState {
  std::vector<DriveEntry> drives;
  int current = 0;  // 1 = A:, 0 while no drive is mapped
  std::array<std::vector<std::string>, 27> cur_dir;
  bool initialised = false;
};
// The process's drive state; the first use reads the environment
// (init_from_environment) unless a drive map was set before.
DosState& state() noexcept;

// ------------------------------------------------ host access beneath a root
// Every host call reaches its file from the drive's root (dos_beneath.cpp):
// openat2 with RESOLVE_BENEATH, so a symbolic link that leads out of the
// drive answers as a missing file (ENOENT), one that stays inside works.
// Host paths stay absolute text ("<root>/TAX/X.DAT"); root is the drive's
// host_root ("" for the host's "/").

// A descriptor closed when it goes out of scope.
class UniqueFd {
 public:
  explicit UniqueFd(int descriptor = -1) noexcept : fd(descriptor) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd >= 0) ::close(fd);
  }
  void reset(int other) noexcept {
    if (fd >= 0) ::close(fd);
    fd = other;
  }
  int release() noexcept {
    const int out = fd;
    fd = -1;
    return out;
  }
  int fd = -1;
};

// openat2(dir, path, flags, mode, RESOLVE_BENEATH): the default of
// host_calls().open. A descriptor, or -1 with errno.
int openat2_beneath(int dir, const char* path, int flags, int mode) noexcept;
// Opens host_path (under root) through host_calls().open, with O_CLOEXEC.
// A descriptor, or -1 with errno (ENOENT for a way out of the drive).
int open_beneath(const std::string& root, const std::string& host_path, int flags,
                 int mode = 0) noexcept;
// The same open made directly, not through host_calls(): for probes and
// look-ups, which answer "no" rather than fail.
int probe_beneath(const std::string& root, const std::string& host_path, int flags) noexcept;
// An O_PATH descriptor of host_path; follow = false names a final
// symbolic link itself. -1 with errno as open_beneath.
int path_beneath(const std::string& root, const std::string& host_path, bool follow) noexcept;
// An O_PATH descriptor of the entry name of the directory dir_fd, which
// lies at host_path beneath root: opened from dir_fd when no symbolic
// link is crossed, a link followed (follow) resolved from the root as any
// path is. -1 with errno as path_beneath.
int entry_beneath(int dir_fd, const std::string& name, const std::string& root,
                  const std::string& host_path, bool follow) noexcept;
// Closes the kept descriptors of the drives' roots (the drive map changed).
void forget_roots() noexcept;
// fstat of path_beneath. 0 or errno.
int stat_beneath(const std::string& root, const std::string& host_path, struct stat& st,
                 bool follow = true) noexcept;
// An O_PATH descriptor of the directory that holds host_path, with the
// last component in name: for the calls that act on a name itself
// (unlinkat, renameat, mkdirat). -1 with errno.
int parent_beneath(const std::string& root, const std::string& host_path,
                   std::string& name) noexcept;
// "/proc/self/fd/N": the name of exactly the file behind fd, for host
// calls that have no descriptor form (chmod, getxattr, setxattr).
std::string fd_path(int fd);

// ------------------------------------------------------------ DOS paths
struct ParsedPath {
  char drive = 0;  // 'A' to 'Z'
  const DriveEntry* entry = nullptr;
  std::vector<std::string> parts;  // upper case, 8.3 cut; no "." or ".."
  bool trailing_sep = false;       // the text ended with "\" or "/"
};

// Parses path against the current drive and directory. wild_last lets the
// last component hold '?' and '*'. 0, 64 (bad name), 68 (unmapped drive),
// 71 (not-ready drive).
int parse_dos_path(std::string_view path, bool wild_last, ParsedPath& out) noexcept;
// One component cut to 8.3 and upper-cased; false for a name DOS refuses.
bool normalise_component(std::string_view raw, bool wild, std::string& out);

// Walks the first count components of p as directories, beneath the
// drive's root. 0 with host_dir (and, given dir_out, an O_PATH descriptor
// of it), or 76 when one is missing, is not a directory or leads out of
// the drive.
int walk_dirs(const ParsedPath& p, size_t count, std::string& host_dir,
              UniqueFd* dir_out = nullptr) noexcept;
// resolve, keeping what the walk opened: dir_fd the directory that holds
// the last component and name its host name there (as it would be
// created when missing); both empty for a drive's root.
int resolve_at(std::string_view path, ResolvedPath& out, UniqueFd& dir_fd,
               std::string& name) noexcept;
// Host name in the directory dir_fd that DOS sees as dos_name, looked up
// without regard to case. The exact upper-case name wins; otherwise the
// smallest host name in byte order, so the answer never depends on the
// directory's order.
bool lookup_entry(int dir_fd, const std::string& dos_name, std::string& host_name);

struct HostEntry {
  std::string dos_name;   // upper case
  std::string host_name;  // as on the host
};
// Whether a search wants an entry, by its DOS name (upper case).
using DosNameFilter = std::function<bool(std::string_view dos_name)>;
// The longest DOS name, "NAME.EXT": 8 + 1 + 3 characters.
inline constexpr size_t kMaxDosName = 12;
// The entries of the directory dir_fd that DOS can see (and wanted takes,
// when given), one per DOS name, sorted by DOS name: one read of it.
// errno_out receives the failing errno (0 on success).
std::vector<HostEntry> list_dir(int dir_fd, int& errno_out, const DosNameFilter& wanted = nullptr);

// A search of one directory by a DOS pattern (find_files), keeping what
// it opened and the host name of each entry found.
struct FoundHost {
  FoundEntry entry;
  std::string host_name;
};
struct DirSearch {
  std::string root;      // the drive's host root
  std::string host_dir;  // the directory searched
  UniqueFd dir;          // an O_PATH descriptor of it
  std::vector<FoundHost> found;
};
// find_files for a path that names no device, with the host names: the
// same results.
int search_dir(std::string_view spec, uint16_t attr, DirSearch& out) noexcept;

std::string host_join(const std::string& dir, const std::string& name);
std::string dos_text(const ParsedPath& p, size_t count);
std::string upper_ascii(std::string_view text);

// Splits a DOS path into the directory text (with its drive and final
// separator, "" when none) and the last component.
void split_last(std::string_view path, std::string_view& dir, std::string_view& last);

// ----------------------------------------------------------- error table
enum class Call {
  kFile,     // a run-time call on a file (OPEN, KILL, NAME): 53 for ENOENT
  kPath,     // a run-time call on a directory (CHDIR, RMDIR): 76 for ENOENT
  kMakeDir,  // MKDIR: 75 for EEXIST
  kDosFile,  // a DOS call naming a file: 1002 for ENOENT
  kDosPath,  // a DOS call naming a directory: 1003 for ENOENT
};
// Conditions of our own that the table maps like host errors.
inline constexpr int kErrUnmappedDrive = -1;
inline constexpr int kErrNotReady = -2;
inline constexpr int kErrBadName = -3;
// The system's number for a host errno (or one of the kErr values).
int error_number(int host_errno, Call call) noexcept;
// The DOS-call form (1000 + code) of a run-time number from resolve.
int dos_form(int run_time_number, bool names_file) noexcept;
// The run-time form of a DOS-call number from find_files (1018 and 1002
// become 53, 1003 76, 1015 68, 1021 71).
int run_time_form(int dos_number) noexcept;

// ------------------------------------------------------------- attributes
// Attribute bits of a host file as DOS reports them (directory bit from
// the host type, read-only from the stored bits or the write bit); fd is
// a descriptor of the file (O_PATH is enough), st its fstat.
uint8_t host_attr(int fd, const struct stat& st);
// The same for the entry name of the directory dir_fd, st its fstatat
// without following (no symbolic link: the caller follows one itself).
uint8_t entry_attr(int dir_fd, const std::string& name, const struct stat& st);
bool host_read_only(const std::string& root, const std::string& host_path);
// Copies the stored DOS attributes of the file behind from_fd onto the
// one behind to_fd (for replace_file).
void copy_stored_attr(int from_fd, int to_fd);

// ------------------------------------------- record-manager companions
// The suffixes of a record-manager file's companions: its journal and its
// lock file, exactly as the record manager names them (lower case, so a
// DOS file such as "AB-LOCK", which DOS creates in upper case, is never
// taken for one).
inline constexpr std::string_view kCompanionSuffixes[] = {"-journal", "-lock"};
// True when host name ends in a companion suffix after a non-empty base;
// base receives the host name of the file it belongs to.
bool companion_base(const std::string& name, std::string& base);
// Companion host files of host_path that exist beside it.
std::vector<std::string> companions_of(const std::string& root, const std::string& host_path);
// True while another process holds the record-manager file open (an OFD
// read lock on byte 0 of "<host name>-lock") or its journal is live (see
// set_journal_judge in dos.h). When it is not, and hold is given, *hold
// keeps the lock file's byte 0 locked for writing (opens answer 85) until
// it is closed.
bool record_manager_busy(const std::string& root, const std::string& host_path,
                         UniqueFd* hold = nullptr);
// unlink and rename of one host file beneath root, through host_calls().
// 0 or errno.
int unlink_beneath(const std::string& root, const std::string& host_path) noexcept;
int rename_beneath(const std::string& root, const std::string& from,
                   const std::string& to) noexcept;

// ------------------------------------------------------- whole-file writer
// The folder and the plain name of a host path ("/" for a file at the top).
void split_host_path(const std::string& host_path, std::string& dir, std::string& name);

// Writes all bytes through host_calls().write. 0 or errno.
int write_all(int fd, std::string_view bytes) noexcept;

}  // namespace platform::dos::detail
