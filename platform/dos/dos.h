// dos.h: DOS services on Linux: the drive map, DOS paths, file search,
// attributes, directories, the run time's numbered file channels, the
// IOCTL answers, and the DOS commands the system runs (COPY, programs).
// Every path handed in is a DOS path ("C:\TAX\PT92\PTFDSC01", "PTFDSC01",
// "..\X"); only this layer turns it into a host path.
//
// Results are the system's status numbers: 0 success; run-time error
// numbers below 1000 for the channel calls (53 file not found, 70
// permission denied, ...); 1000 + DOS error code for the direct DOS calls
// (1002 file not found, 1003 path not found, 1005 access denied, 1015
// invalid drive, 1018 no more files). The one table from host errors to
// these numbers is dos_error.cpp.
//
// Settings (environment):
//   TXDRIVES  the drive map, "C=/srv/tax/c;F=/mnt/share,remote;G=/mnt/cd,notready":
//             letter = host directory, flags "remote" (IOCTL 4409h answers
//             network drive) and "notready" (every access answers 71).
//             Unset: drive C: is the host's current directory.
//   TXCURDIR  the current drive and directory at start, "C:\VELTAX\PTPG92".
//             run_program passes both on to the child as they are then.
//
// Record-manager files (the contract with platform/btrieve): a record-
// manager file is one host file under its DOS name; its companions are the
// host files "<host name>-journal" and "<host name>-lock" beside it
// (suffixes in lower case), invisible to every DOS service. Every open of the
// file holds an OFD read lock (fcntl F_OFD_SETLK, F_RDLCK) on byte 0 of
// "<host name>-lock" until it is closed. DOS delete, rename and copy probe
// that byte with a write lock and refuse with 70 while it is held, or while
// "<host name>-journal" is live: not empty, and a journal that a rollback
// would still play back, as the record manager judges it (set_journal_judge
// below; a journal its test ignores, such as one whose writer died before
// syncing it, is not live); copy releases the probe at once, delete and
// rename keep it until the file is gone or has moved (an open meanwhile
// answers 85), and take the companions along.
// A create of the file holds a write lock on byte 4 of "<host name>-lock"
// while it makes the file. The sweep of a folder (sweep_folder) removes
// the companions of a file that is gone only while it holds that byte
// itself and no other lock is held in the lock file; so a create that
// waited for byte 4 checks that the lock file it holds still has its name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

// ---------------------------------------------------------------- drives
// The drive map comes from the setting TXDRIVES:
//   "C=/srv/tax/c;F=/mnt/share,remote;G=/mnt/cd,notready"
// Letters are A to Z (any case). Drive 1 is A:, 2 is B:, ...

struct DriveEntry {
  char letter = 0;         // 'A' to 'Z'
  std::string host_root;   // absolute host directory, no trailing '/'
  bool remote = false;     // answers as a network drive
  bool not_ready = false;  // every access answers "drive not ready"
};

// Replaces the drive map with the one described by map_text (the TXDRIVES syntax). The
// current drive becomes the first mapped drive, and each drive's current
// directory its root. Returns 0, or 5 (illegal function call) for a text
// that cannot be parsed (nothing is changed then).
[[nodiscard]] int set_drive_map(std::string_view map_text) noexcept;

// Reads TXDRIVES and, when set, TXCURDIR (a DOS path such as
// "C:\VELTAX\PTPG92", made the current drive and directory). Without
// TXDRIVES, drive C: is the host's current directory. Returns as
// set_drive_map, 76 when the host folder of a drive that is not marked
// "notready" is missing or not a directory, or 76 when TXCURDIR names a
// missing directory (68 an unmapped drive). problem then says in words
// which setting and which folder is wrong. The first call into this layer
// does this by itself when no map was set yet; a program calls it at start
// to see the result.
[[nodiscard]] int init_from_environment(std::string& problem) noexcept;
[[nodiscard]] int init_from_environment() noexcept;

// The mapped drive with this letter, or nullptr.
const DriveEntry* find_drive(char letter) noexcept;
const std::vector<DriveEntry>& drive_map() noexcept;

// Current drive (1 = A:) and current directory of a drive, as DOS keeps
// them. The directory is returned without drive and with a leading "\"
// ("\VELTAX\PTPG92", "\" at the root).
int current_drive() noexcept;
[[nodiscard]] int set_current_drive(int drive) noexcept;              // 0 or 1015
[[nodiscard]] int current_dir(int drive, std::string& dir) noexcept;  // drive 0 = current; 0, 1015
// CHDIR: path may carry a drive; that drive's current directory changes
// (the current drive does not, as in DOS). 0, 76 path not found, 68, 71.
[[nodiscard]] int change_dir(std::string_view path) noexcept;

// ---------------------------------------------------------------- paths
struct ResolvedPath {
  char drive = 0;         // 'A' to 'Z'
  std::string dos_path;   // full, upper case, "C:\VELTAX\PTPG92\PTFDSC01"
  std::string host_path;  // existing host name where one matched, else
                          // the upper-case name it would be created under
  std::string host_root;  // the drive's host root, which host_path is under
  bool exists = false;    // the last component exists on the host, beneath
                          // the drive's root
};

// Resolves a DOS path: drive, "\" and "/", "." and "..", 8.3 cutting, the
// case-insensitive look-up of every component. A path never leaves its
// drive's root ("..\..\" above the root stays at the root), symbolic links
// included: every host name is resolved beneath the root (openat2 with
// RESOLVE_BENEATH), so a link that stays inside the drive works and one
// that leads out answers as a missing file or directory. The parent
// directories must exist; the last component may be missing. Cheap: each
// drive's root is opened once and kept for the life of the program (a drive
// map set again drops it), each directory is opened from the one before,
// and a component costs a few host calls when its host name is the
// upper-case one this layer creates, one read of its directory otherwise;
// no name is cached.
// Returns 0, 68 (unmapped drive), 71 (not-ready drive), 76 (a parent is
// missing, not a directory, or a name DOS refuses, as in "A.B.C\X.TXT"),
// 64 (bad file name: empty, wildcards, or characters DOS refuses).
[[nodiscard]] int resolve(std::string_view path, ResolvedPath& out) noexcept;

// True when name is a valid 8.3 DOS name as DOS would report it (used to
// hide host names that DOS could not see: dot-files, long names,
// "-journal" files).
bool is_dos_name(std::string_view host_name) noexcept;

// True when the DOS path names an existing file (not a directory).
bool file_exists(std::string_view path) noexcept;
bool dir_exists(std::string_view path) noexcept;

// ---------------------------------------------------------------- search
// DOS attribute bits.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

struct FoundEntry {
  uint8_t attr = 0;
  uint16_t time = 0;  // DOS packed: hours<<11 | minutes<<5 | seconds/2
  uint16_t date = 0;  // DOS packed: (year-1980)<<9 | month<<5 | day
  uint32_t size = 0;
  std::string name;  // upper case, "NAME.EXT" (no dot when no extension)
};

// Every entry of the directory of the pattern that matches its last component by
// the DOS wildcard rules and passes the attribute filter (hidden, system
// and directory entries only when attr asks for them; read-only and
// archive always), sorted by name. "." and ".." are reported for a
// directory search in a non-root directory, as DOS does.
// Returns 0 with at least one entry; 1018 when the directory exists but
// nothing matches; 1003 when the directory is missing; 1015 unmapped
// drive; 1021 not-ready drive; 1003 also for a pattern DOS refuses.
[[nodiscard]] int find_files(std::string_view spec, uint16_t attr,
                             std::vector<FoundEntry>& out) noexcept;

// DOS wildcard match of one 8.3 name against one 8.3 pattern.
bool dos_match(std::string_view pattern, std::string_view name) noexcept;

// --------------------------------------------------------- attributes
// INT 21h 4300h / 4301h. 0, 1002, 1003, 1005 (a directory or volume bit
// in a set), 1015. On a file system without user extended attributes only
// read-only is kept (the owner's write bit); hidden, system and archive
// then read as absent.
[[nodiscard]] int get_attr(std::string_view path, uint8_t& attr) noexcept;
[[nodiscard]] int set_attr(std::string_view path, uint8_t attr) noexcept;

// ---------------------------------------------------------- file system
// Run-time forms (KILL, NAME, MKDIR, RMDIR): results below 1000.
// Whole-file operations respect the sharing of open channels in every
// process, as DOS with file sharing did: delete and rename answer 70 while
// the file is open anywhere else, replace_file and COPY onto a file while
// an open denies writing, COPY from a file while an open denies reading.
// delete_file: 0, 53, 70 (read-only, or a record-manager file that another
// process holds open or whose journal is live), 76. Companion files of a
// record-manager file (its journal and lock file) go with it. Wildcards in
// the name delete every normal file that matches (53 when none does); a
// file that cannot be deleted leaves the others deleted and gives its error.
[[nodiscard]] int delete_file(std::string_view path) noexcept;
// rename_file: 0, 53, 58 (target exists), 74 (across drives), 76, 70 (a
// record-manager file in use: it would be parted from its journal).
[[nodiscard]] int rename_file(std::string_view from, std::string_view to) noexcept;
// make_dir: 0, 75 (exists), 76 (parent missing), 70, 68, 71.
[[nodiscard]] int make_dir(std::string_view path) noexcept;
// remove_dir: 0, 75 (not empty, or any drive's current directory), 76.
[[nodiscard]] int remove_dir(std::string_view path) noexcept;
// Replaces the whole content of path atomically, through the whole-file
// writer (below): a crash never leaves a torn file or a temporary. A
// missing file is created (upper-case name, new_file_mode()); an existing
// one keeps its permission bits, group and DOS attributes. 0, 61, 70
// (read-only file, or path is a directory), 76, 68, 71.
[[nodiscard]] int replace_file(std::string_view path, std::string_view bytes) noexcept;
// Size of a file: 0, 53, 76.
[[nodiscard]] int file_length(std::string_view path, int64_t& bytes) noexcept;

// Whether the journal beside a record-manager file (its host path given)
// is live is the record manager's to say: it installs its judge here
// (platform::btrieve::attach_to_dos, run at every program's start);
// nullptr removes it. Without one, a journal that is not empty is live.
using JournalJudge = bool (*)(const std::string& host_path) noexcept;
void set_journal_judge(JournalJudge judge) noexcept;

// ---------------------------------------------------- file channels
// The run time's numbered files (OPEN ... AS #n). Channels belong to the
// process; numbers are 1 to 255.
//
// Mode word (as the registry of open files passes it):
//   bits 0-7   1 sequential input, 2 sequential output, 4 random,
//              8 append, 0x20 binary
//   bits 8-9   access: 1 read, 2 write, 3 read and write, 0 = default
//   bits 12-14 sharing: 1 deny read/write, 2 deny write, 3 deny read,
//              4 deny none, 0 = default (compatibility: deny write for
//              writers, deny none for readers)
// Sharing holds between processes (and between opens of one process); a
// conflict answers 70. A random or binary open with the default access of
// a read-only file falls back to reading, as the run time did; a write on
// it answers 70.
inline constexpr uint16_t kModeInput = 0x01;
inline constexpr uint16_t kModeOutput = 0x02;
inline constexpr uint16_t kModeRandom = 0x04;
inline constexpr uint16_t kModeAppend = 0x08;
inline constexpr uint16_t kModeBinary = 0x20;
// Bit 10: a file of private data (an exception log, a trace): a symbolic
// link in its place is refused (70), never followed, as is anything but a
// plain file; a missing file is created with mode 0600.
inline constexpr uint16_t kModePrivate = 0x0400;

// FREEFILE: the lowest free channel number, 0 when all are in use.
int free_file() noexcept;

// OPEN. rec_len: record length of a random file, buffer size of a
// sequential one; <= 0 means the default (128). Output truncates; append,
// random, binary and output create a missing file (kNewFileMode less the
// umask: a printed report holds taxpayer data); input and a read-only
// access fail with 53 on a missing file. Results: 0, 52 (bad or busy
// channel number), 53, 54 (bad mode), 55 (channel already open), 64, 67
// (too many files), 68, 70 (sharing conflict, or read-only file opened
// for writing; with kModePrivate also a symbolic link or anything but a
// plain file), 71, 75 (a directory), 76.
[[nodiscard]] int open_file(int file_no, std::string_view path, uint16_t mode,
                            int rec_len) noexcept;
[[nodiscard]] int close_file(int file_no) noexcept;  // 0, or 52 when not open
void close_all_files() noexcept;                     // CLOSE with no number
bool is_open(int file_no) noexcept;

// Binary and random access. Positions are bytes from 0 for binary files
// and records from 1 for random files; pos < 0 means the current
// position. A short read at the end fills what there is and returns 0
// with out shorter (binary) or padded with NULs to count (random, GET
// past the end gives NULs as the run time did). Also 52, 54 (not a random
// or binary file), 63 (record 0), 70 (no such access), 59 (a random
// write longer than the record), 61, 57.
[[nodiscard]] int read_at(int file_no, int64_t pos, size_t count, std::string& out) noexcept;
[[nodiscard]] int write_at(int file_no, int64_t pos, std::string_view bytes) noexcept;
// Whole-file writes of a binary file open on a channel for writing, for
// files that readers on other workstations read while they change: the
// new content goes to a new host file beside the old one, through the
// whole-file writer (below), which gets the old file's DOS attributes and
// group, its permission bits cut by mode_mask (0770 drops every right of
// others) and the channel's share locks, is flushed and is renamed over
// the old one, the folder synced after. No
// reader and no crash ever meets a torn file; a reader that held the old
// file open goes on reading the old content. The channel keeps its number
// and moves onto the new file, its position at the end.
//
// replace_contents writes bytes as they are. update_contents reads the
// file's current content (the file its name names now, also when another
// process replaced it since this channel opened it), lets change alter
// the image (change returns 0, or a status that ends the update unwritten;
// write = false also leaves the file as it is), and replaces the file,
// holding the file's update lock from the read to the rename, so that two
// processes updating one file never lose one another's changes.
// Results: 0, 52, 54 (not binary), 70 (no write access), 61, 57, or
// change's status.
using ContentChange = std::function<int(std::string& image, bool& write)>;
[[nodiscard]] int replace_contents(int file_no, std::string_view bytes,
                                   unsigned mode_mask = 07777) noexcept;
[[nodiscard]] int update_contents(int file_no, const ContentChange& change,
                                  unsigned mode_mask = 07777) noexcept;
// Moves a binary channel onto the file its name names now, when another
// process replaced the file since the channel opened it (reads then see
// the new content). 0, 52, 70 (the new file's sharing refuses the open).
[[nodiscard]] int refresh_channel(int file_no) noexcept;
// SEEK: move to byte pos (0-based) of a binary file or record pos (from
// 1) of a random file. 0, 52, 63 (bad record number).
[[nodiscard]] int seek(int file_no, int64_t pos) noexcept;
// LOF, LOC, EOF.
[[nodiscard]] int file_size(int file_no, int64_t& bytes) noexcept;
int64_t position(int file_no) noexcept;  // byte offset, 0-based; -1 bad channel
bool at_end(int file_no) noexcept;

// Sequential files. LINE INPUT reads to CR LF or LF (the terminator is
// not returned; a final line without one is returned too). 0, 52, 54, 62
// (input past end of file).
[[nodiscard]] int line_input(int file_no, std::string& line) noexcept;
// PRINT #: writes text, and CR LF when newline. 0, 52, 54, 61.
[[nodiscard]] int print_text(int file_no, std::string_view text, bool newline) noexcept;

// The host name of an open channel (for diagnostics and tests).
std::string channel_host_path(int file_no);

// ------------------------------------------------------------- IOCTL
// INT 21h 4409h for drive (0 current, 1 A:, ...): 0 with the device
// attribute word (bit 12 set for a remote drive), or 1015 for an
// unmapped drive.
[[nodiscard]] int ioctl_is_remote(int drive, uint16_t& attr_word) noexcept;

// -------------------------------------------------------- environment
// The value of an environment variable, "" when unset.
std::string getenv_text(std::string_view name);

// ------------------------------------------------------ DOS commands
// COPY source target: done natively (no shell). Accepts the DOS forms the
// system uses: "COPY A B", "copy A B /Y", wildcards in the source name,
// a target directory. Returns 0, 53 (no source), 76, 70, 61, or 5 for a
// command line it does not understand.
[[nodiscard]] int copy_command(std::string_view args) noexcept;

// Runs a program file (a DOS path; ".EXE" or ".COM" added when missing)
// through the drive map with an argument vector and waits for it.
// exit_code receives its exit code. 0, 53 when the file is missing, 70
// when it cannot be executed. While the child runs it has the terminal:
// the hand-over below is called before the start and again after the
// child ended or failed to start, so the screen is repainted either way.
[[nodiscard]] int run_program(std::string_view program, const std::vector<std::string>& args,
                              int& exit_code) noexcept;

// The terminal hand-over around a child of run_program. This layer knows
// no screen: the owner of the screen installs its suspend (give the
// terminal back) and resume (take it again, repaint every cell) once it
// has started it; nullptr for either removes the pair. Without one the
// child simply shares the terminal.
using TerminalHandOver = void (*)() noexcept;
void set_terminal_hand_over(TerminalHandOver suspend, TerminalHandOver resume) noexcept;

// Runs a DOS command line without a shell: COPY natively, anything else as
// a program file (first word, through the drive map as run_program finds
// it) with the other words as its arguments, exactly as written. A
// redirection to NUL is dropped; any other redirection or a pipe answers
// 5 and runs nothing. 0 when the command ran (exit_code: the program's
// exit code; for COPY 0, or 1 with COPY's error as the result), 5, 53, 70.
[[nodiscard]] int run_command(std::string_view line, int& exit_code) noexcept;

// The environment ("NAME=value" entries) a program started now inherits:
// this process's, with TXDRIVES and TXCURDIR set to the drive map and the
// current drive and directory as they are, as a DOS child inherits them.
// run_program uses it; a transfer of control by exec should too.
std::vector<std::string> child_environment();

// ---------------------------------------------------- whole-file writer
// Every file this system writes whole goes through this one writer:
// replace_file, COPY, replace_contents and update_contents, a record-
// manager create, a spool job, mkinstall's files. It works on host paths,
// so the layers that name host files (platform/btrieve, platform/ports,
// tools/mkinstall) use it as well; root is the host folder everything
// stays beneath (a drive's root, or the folder itself).
//
// The new file is written unnamed (O_TMPFILE) where the host can, so a
// killed program leaves nothing; elsewhere under a hidden name of this
// system (".tx-write-<pid>-<n>", created exclusively, a fresh name when
// one is taken, so a leftover never blocks a write). Either way it is
// owner-only (kTempFileMode) and holds an OFD write lock from its creation
// until it is in place: that lock, not a process number, tells a live
// temporary from a leftover, also across containers and workstations. A
// replace links the unnamed file under a hidden name and renames that over
// the target; the file and then its folder are synced after every rename
// or link, so a reported success survives a power cut.
//
// begin sweeps the folder first (sweep_folder): nothing a killed write left
// survives the next write into its folder.
//
// Permission bits: a new file gets new_file_mode() (owner and group: an
// office's operators share the installation through its group; files
// hold taxpayer numbers and passwords); a replace keeps the bits of the
// file it replaces; others' bits are given only once the file is in place.
inline constexpr unsigned kNewFileMode = 0660;
inline constexpr unsigned kTempFileMode = 0600;
// kNewFileMode less this process's umask.
unsigned new_file_mode() noexcept;

class FileWriter {
 public:
  enum class Place {
    kReplace,  // takes the name, replacing a file of that name
    kCreate,   // takes the name only when no file has it (EEXIST)
  };
  FileWriter() = default;
  ~FileWriter();  // a file not placed goes, with its hidden name
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Sweeps the host folder dir (beneath root) and starts the new file
  // there. 0 or errno.
  [[nodiscard]] int begin(const std::string& root, const std::string& dir) noexcept;
  // The new file's descriptor (read and write), for what must be on it
  // before it is placed (attributes, share locks, times).
  int fd() const noexcept { return fd_; }
  [[nodiscard]] int write(std::string_view bytes) noexcept;  // 0 or errno
  // Syncs the file, gives it the name (a plain name in dir) and the
  // permission bits mode, and syncs the folder. 0 or errno; after a
  // kCreate that found the name taken (EEXIST) the file can be placed
  // under another name. placed() tells whether the file has the name: a
  // failing folder sync answers its errno with the file in place.
  [[nodiscard]] int place(const std::string& name, Place how, unsigned mode) noexcept;
  bool placed() const noexcept { return placed_; }
  // The descriptor of the placed file, handed to the caller (who closes
  // it); -1 before place.
  int release() noexcept;
  void abort() noexcept;  // drops a file not placed

 private:
  int link_hidden() noexcept;
  int fd_ = -1;
  int dir_fd_ = -1;        // O_PATH descriptor of the folder
  std::string temp_name_;  // the hidden name, "" while the file has none
  bool placed_ = false;
};

// Removes from the host folder dir (beneath root) what writes of this
// system left there and nobody holds: hidden temporaries (".tx-...", and
// the spool's former ".J<pid>-<n>.tmp") whose OFD lock is free or that are
// a second name of a placed file, and the companions ("-lock", "-journal")
// of a record-manager file that is gone, when no process holds a lock in
// the lock file. A file this process may not open is left alone: its lock
// cannot be tested.
void sweep_folder(const std::string& root, const std::string& dir) noexcept;

// ---------------------------------------------------- fault injection
// Host calls that can fail go through this table so tests can make them
// fail (ENOSPC, EIO, ...). Each entry defaults to the host call named; the
// directory descriptors are the drive's root (open) or the file's parent
// directory (mkdir, rename, unlink), both opened beneath the drive's root.
struct HostCalls {
  int (*open)(int dir, const char* path, int flags, int mode) = nullptr;  // openat2, BENEATH
  long (*write)(int, const void*, unsigned long) = nullptr;
  long (*read)(int, void*, unsigned long) = nullptr;
  int (*mkdir)(int dir, const char* name, unsigned mode) = nullptr;  // mkdirat
  int (*rename)(int from_dir, const char* from, int to_dir,
                const char* to) = nullptr;             // renameat
  int (*unlink)(int dir, const char* name) = nullptr;  // unlinkat
  // The whole-file writer's own steps (fsync of the file and its folder,
  // linkat, renameat2 with RENAME_NOREPLACE).
  int (*fsync)(int fd) = nullptr;
  int (*link)(int from_dir, const char* from, int to_dir, const char* to,
              int flags) = nullptr;  // linkat
  int (*rename_noreplace)(int from_dir, const char* from, int to_dir,
                          const char* to) = nullptr;  // renameat2
};
HostCalls& host_calls() noexcept;
void reset_host_calls() noexcept;

// ------------------------------------------------------ host identity
// What a DOS path is on the host, for a function that deletes folders:
// two drive letters, or a symbolic link, can name one folder, so folders
// are compared by device and inode, never by path text.
struct HostIdentity {
  bool exists = false;        // the name is there (a link counts, wherever it leads)
  bool link = false;          // the name itself is a symbolic link (lstat)
  bool through_link = false;  // a directory on the way, below the drive's root, is one
  bool reachable = false;     // it leads to a file or folder beneath the drive's root
  bool directory = false;     // ... and that is a directory
  uint64_t device = 0;        // st_dev and st_ino of what it leads to
  uint64_t inode = 0;
};
// 0, or resolve's errors (76 when a parent is missing, 68, 71, 64).
[[nodiscard]] int host_identity(std::string_view path, HostIdentity& out) noexcept;
// Whether the folder outer leads to is the folder inner leads to or holds
// it at any depth, by the host's real parents: through links and whatever
// drive letters name them. An inner that does not exist yet counts as
// lying in its nearest existing parent. 0 with holds (false when outer is
// no folder), or 64, 68, 71 for inner.
[[nodiscard]] int host_is_or_holds(std::string_view outer, std::string_view inner,
                                   bool& holds) noexcept;

}  // namespace platform::dos
