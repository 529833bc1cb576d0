// btrieve.cpp: the record manager's one entry: the operation code decoded
// (key-only and lock biases), the position block checked and turned into
// the open file it names, and the calls without an open file: open,
// create, reset; close and the process-wide table of open files. The
// operations on an open file are ops.cpp's, the database store.cpp's, the
// locks between processes locks.cpp's.
//
// Statuses: 0 success, 1 invalid operation, 2 I/O error, 3 file not open,
// 4 key not found, 5 duplicate key, 6 invalid key number, 7 different key
// number, 8 invalid positioning, 9 end of file, 10 key not modifiable,
// 11 invalid file name, 12 file not found, 18 disk full, 20 record manager
// not loaded, 21 key buffer too short, 22 data buffer too short, 23
// position block too short, 26-29 invalid file or key description, 30
// not a record-manager file, 43 invalid record address, 46 access denied,
// 59 file exists, 81 no lock to give up (unlock), 84 record locked, 85 file locked, 94 permission
// error.
#include "platform/btrieve/btrieve.h"

#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/btrieve/btrieve_internal.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"

namespace platform::btrieve {
namespace detail {
namespace {

// Position block, bytes from 0 (the rest is the caller's):
//   OFFSET  SIZE  CONTENT
//   0       4     "TXBT"
//   4       4     slot in the handle table, little-endian
//   8       8     the open's serial number, little-endian
constexpr char kMagic[4] = {'T', 'X', 'B', 'T'};
constexpr size_t kStampBytes = 16;
static_assert(kStampBytes <= kPosBlockBytes);

pid_t g_pid = 0;
uint64_t g_serial = 0;

// The serial of a new open. The count starts at a value drawn afresh by
// every program image: a transfer of control keeps the process id and hands
// the old program's position blocks on in the shared block, and such a block
// must not name a file that the next program opens in the same slot.
uint64_t next_serial() {
  if (g_serial == 0) {
    std::random_device seed;
    g_serial = (uint64_t{seed()} << 32) ^ seed() ^ static_cast<uint64_t>(::getpid());
  }
  return ++g_serial;
}

void note_fork_child() {
  g_pid = ::getpid();
}

// The setting TXBTRIEVE=OFF makes every call answer 20, as when the
// record manager is not loaded.
bool switched_off() {
  const char* v = std::getenv("TXBTRIEVE");
  return v != nullptr && ::strcasecmp(v, "OFF") == 0;
}

// The position block's numbers: the slot (4 bytes) and the serial (8).
uint64_t get_le(const std::string& b, size_t at, size_t len) {
  return platform::memory::get_le64(b, at, static_cast<int>(len));
}
void put_le(std::string& b, size_t at, size_t len, uint64_t v) {
  platform::memory::put_le(b, at, v, static_cast<int>(len));
}

// The open file a position block names, or nullptr: a block that was never
// stamped, was closed, or comes from another process names none.
Handle* find_handle(const std::string& pos, size_t& slot) {
  if (std::memcmp(pos.data(), kMagic, 4) != 0) return nullptr;
  slot = static_cast<size_t>(get_le(pos, 4, 4));
  auto& table = handle_table();
  if (slot >= table.size() || !table[slot]) return nullptr;
  Handle* h = table[slot].get();
  if (h->serial != get_le(pos, 8, 8) || h->owner != current_pid()) return nullptr;
  return h;
}

// Closes the open file of a slot and frees the slot, even when SQLite
// reports a failure (then 2).
int close_handle(size_t slot) {
  auto& table = handle_table();
  Handle& h = *table[slot];
  const int rc = close_database(h);
  // Inherited across fork, the locks belong to the parent's open, which
  // shares the lock file's description: closing alone leaves them.
  drop_lock_file(h, h.owner == current_pid());
  table[slot].reset();
  return rc;
}

// The file name in a key buffer: up to the first blank or NUL.
std::string file_name(const std::string& key) {
  const size_t end = key.find_first_of(std::string(" \0", 2));
  return key.substr(0, end);
}

int resolve_name(const std::string& key, dos::ResolvedPath& r) {
  const int rc = dos::resolve(file_name(key), r);
  if (rc == 64) return kInvalidFileName;
  return rc == 0 ? 0 : kFileNotFound;
}

bool dos_read_only(const std::string& dos_path) {
  uint8_t attr = 0;
  return dos::get_attr(dos_path, attr) == 0 && (attr & dos::kAttrReadOnly) != 0;
}

// True when path names the file that fd holds.
bool names_held(const std::string& path, int fd) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool is_regular(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Open: the mode is the low 8 bits of the key number (0 normal, -1
// accelerated, -2 read-only, -3 verify, -4 exclusive). A file marked
// read-only opens only read-only; any other mode answers 94.
int do_open(std::string& pos, const std::string& key, int mode) {
  dos::ResolvedPath r;
  int rc = resolve_name(key, r);
  if (rc != 0) return rc;
  if (!r.exists || !is_regular(r.host_path)) return kFileNotFound;
  if (mode != -2 && dos_read_only(r.dos_path)) return kPermissionError;
  size_t old_slot = 0;
  if (find_handle(pos, old_slot) != nullptr) (void)close_handle(old_slot);  // reopened in place
  auto h = std::make_unique<Handle>();
  h->owner = current_pid();
  h->read_only = mode == -2;
  h->dos_path = r.dos_path;
  h->host_path = r.host_path;
  rc = take_open_locks(*h, mode == -4);
  if (rc == 0) rc = open_database(*h, mode);
  if (rc != 0) {
    drop_lock_file(*h, true);
    return rc;
  }
  auto& table = handle_table();
  size_t slot = 0;
  while (slot < table.size() && table[slot]) ++slot;
  if (slot == table.size()) table.emplace_back();
  h->serial = next_serial();
  std::memcpy(pos.data(), kMagic, 4);
  put_le(pos, 4, 4, slot);
  put_le(pos, 8, 8, h->serial);
  table[slot] = std::move(h);
  return 0;
}

int do_close(std::string& pos) {
  size_t slot = 0;
  if (find_handle(pos, slot) == nullptr) return kNotOpen;
  const int rc = close_handle(slot);
  std::memset(pos.data(), 0, kStampBytes);
  return rc;
}

// Create: the data buffer holds the creation block. Key number -1 refuses
// an existing file (59); otherwise an existing file is replaced, unless it
// is read-only (94) or open anywhere (85). The new file gets the upper-case
// name resolve() gives and is left closed.
int do_create(const uint8_t* data, uint16_t len, const std::string& key, int key_no) {
  FileDef def;
  int rc = parse_creation_block(data, len, def);
  if (rc != 0) return rc;
  dos::ResolvedPath r;
  rc = resolve_name(key, r);
  if (rc != 0) return rc;
  // The checks, made again once other creates of the name are done, and
  // no open can then slip in between them and the rename.
  const auto refused = [&] {
    if (!r.exists) return 0;
    if (key_no == -1) return kFileExists;
    if (!is_regular(r.host_path) || dos_read_only(r.dos_path)) return kPermissionError;
    return 0;
  };
  if (const int why = refused(); why != 0) return why;
  int hold = -1;
  rc = hold_creates(r.host_path, hold);
  // A folder's sweep takes away the lock file of a file that is gone, and
  // a create may have waited for it meanwhile: then the hold is on a file
  // no longer named, and the name's lock file is taken instead.
  for (int again = 0; rc == 0 && again < 100 && !names_held(r.host_path + "-lock", hold); ++again) {
    release_hold(hold);
    rc = hold_creates(r.host_path, hold);
  }
  if (rc == 0) rc = resolve_name(key, r);
  if (rc == 0) rc = refused();
  if (rc == 0) rc = hold_closed(hold);
  if (rc == 0) rc = create_database(r.host_path, def, key_no != -1);
  // A lock file made for a file that did not come to be is taken away.
  if (rc != 0 && hold >= 0 && !r.exists && ::access(r.host_path.c_str(), F_OK) != 0) {
    (void)::unlink((r.host_path + "-lock").c_str());
  }
  release_hold(hold);
  return rc;
}

// Splits an operation code into its base, key-only flag and lock bias.
bool decode_op(int op, int& base, bool& key_only, int& lock) {
  if (op < 0 || op >= 300) return false;
  lock = op / 100;
  base = op % 100;
  key_only = base >= 55 && base <= 63;
  if (key_only) base -= 50;
  const bool get = base >= 5 && base <= 13;
  const bool known = base <= 4 || get || base == 14 || base == 15 || base == 22 || base == 23 ||
                     base == 24 || base == 27 || base == 28;
  if (!known) return false;
  if (lock != 0 && (key_only || !(base == kOpen || get || base == 23 || base == 24))) return false;
  return true;
}

int dispatch(Call& c) {
  switch (c.base) {
    case kInsert:
      return op_insert(c);
    case kUpdate:
      return op_update(c);
    case kDelete:
      return op_delete(c);
    case kStat:
      return op_stat(c);
    case kGetPosition:
      return op_get_position(c);
    case kGetDirect:
      return op_get_direct(c);
    case kStepNext:
      return op_step_next(c);
    case kUnlock:
      return op_unlock(c);
    default:
      return op_get(c);  // 5 to 13
  }
}

}  // namespace

std::vector<std::unique_ptr<Handle>>& handle_table() noexcept {
  // Never destroyed: files still open at exit stay reachable, and their
  // committed changes are already in the database.
  static auto* table = new std::vector<std::unique_ptr<Handle>>();
  return *table;
}

pid_t current_pid() noexcept {
  if (g_pid == 0) {
    g_pid = ::getpid();
    ::pthread_atfork(nullptr, nullptr, note_fork_child);
  }
  return g_pid;
}

}  // namespace detail

bool loaded() noexcept {
  return !detail::switched_off();
}

int call(int op, std::string& pos_block, uint8_t* data, uint16_t& data_len, std::string& key,
         int key_no) noexcept {
  using namespace detail;
  try {
    if (switched_off()) return kNotLoaded;
    if (pos_block.size() < static_cast<size_t>(kPosBlockBytes)) return kPosBlockTooShort;
    Call c;
    if (!decode_op(op, c.base, c.key_only, c.lock)) return kInvalidOp;
    // The record manager takes the key number as one signed byte.
    key_no &= 0xFF;
    if (key_no >= 0x80) key_no -= 0x100;
    const uint16_t cap = data != nullptr ? data_len : 0;
    switch (c.base) {
      case kOpen:
        return do_open(pos_block, key, key_no);
      case kClose:
        return do_close(pos_block);
      case kCreate:
        return do_create(data, cap, key, key_no);
      case kReset:
        reset_all();
        return 0;
      default:
        break;
    }
    size_t slot = 0;
    c.h = find_handle(pos_block, slot);
    if (c.h == nullptr) return kNotOpen;
    c.data = data;
    c.data_len = &data_len;
    c.key = &key;
    c.key_no = key_no;
    return dispatch(c);
  } catch (...) {
    return kIoError;
  }
}

void reset_all() noexcept {
  auto& table = detail::handle_table();
  for (size_t slot = 0; slot < table.size(); ++slot) {
    if (table[slot]) (void)detail::close_handle(slot);
  }
  table.clear();
}

}  // namespace platform::btrieve
