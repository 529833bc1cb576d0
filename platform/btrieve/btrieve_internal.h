// btrieve_internal.h: what the record manager's files share: the file and
// key definitions, the per-open state (one SQLite connection, its cached
// statements, the position, the record lock), and the helpers that each
// file offers the others. Nothing here is seen outside platform/btrieve;
// <sqlite3.h> is only named, never included.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::btrieve::detail {

// ------------------------------------------------------------- statuses
inline constexpr int kInvalidOp = 1;
inline constexpr int kIoError = 2;
inline constexpr int kNotOpen = 3;
inline constexpr int kKeyNotFound = 4;
inline constexpr int kDuplicateKey = 5;
inline constexpr int kInvalidKeyNumber = 6;
inline constexpr int kDifferentKeyNumber = 7;
inline constexpr int kInvalidPositioning = 8;
inline constexpr int kEndOfFile = 9;
inline constexpr int kNotModifiable = 10;
inline constexpr int kInvalidFileName = 11;
inline constexpr int kFileNotFound = 12;
inline constexpr int kDiskFull = 18;
inline constexpr int kNotLoaded = 20;
inline constexpr int kKeyBufferTooShort = 21;
inline constexpr int kDataBufferTooShort = 22;
inline constexpr int kPosBlockTooShort = 23;
inline constexpr int kNumberOfKeys = 26;
inline constexpr int kInvalidKeyPosition = 27;
inline constexpr int kInvalidRecordLength = 28;
inline constexpr int kInvalidKeyLength = 29;
inline constexpr int kNotRecordManagerFile = 30;
inline constexpr int kInvalidRecordAddress = 43;
inline constexpr int kAccessDenied = 46;
inline constexpr int kFileExists = 59;
inline constexpr int kLockError = 81;
inline constexpr int kRecordLocked = 84;
inline constexpr int kFileLocked = 85;
inline constexpr int kPermissionError = 94;

// The status for a SQLite result code (the one table, store.cpp).
int status_from_sqlite(int sqlite_rc) noexcept;

// ------------------------------------------------------ file definition
enum class KeyType : uint8_t { kString, kInteger, kFloat, kAutoIncrement };

struct Segment {
  uint16_t position = 0;  // in the record, from 1
  uint16_t length = 0;
  uint16_t flags = 0;    // as given at creation (returned by stat)
  uint8_t ext_type = 0;  // as given at creation
  KeyType type = KeyType::kString;
};

struct KeyDef {
  std::vector<Segment> segments;
  bool duplicates = false;
  bool modifiable = false;
  uint16_t length = 0;  // all segments together
};

struct FileDef {
  uint16_t record_length = 0;  // the fixed part for variable-length files
  uint16_t page_size = 0;
  uint16_t file_flags = 0;
  bool variable = false;
  std::vector<KeyDef> keys;
};

// Key flag bits of a key description.
inline constexpr uint16_t kKeyDuplicates = 0x001;
inline constexpr uint16_t kKeyModifiable = 0x002;
inline constexpr uint16_t kKeyBinary = 0x004;
inline constexpr uint16_t kKeySegmented = 0x010;
inline constexpr uint16_t kKeyExtended = 0x100;
inline constexpr uint16_t kFileVariable = 0x001;

// key_codec.cpp. Parses a creation block (0 or 22, 26, 27, 28, 29).
int parse_creation_block(const uint8_t* block, uint16_t len, FileDef& out) noexcept;
// Validates one segment against the record length (0, 27 or 29).
int check_segment(const Segment& s, uint16_t record_length) noexcept;
// The segment type from its flags and extended type byte (false: unknown).
bool segment_type(uint16_t flags, uint8_t ext_type, KeyType& type) noexcept;
// The sortable bytes of key k of a record (the record covers the key), and
// of a key as a caller writes it in a key buffer (segments one after
// another, each in the record's own form). out is resized to key.length.
void encode_from_record(const KeyDef& key, const uint8_t* record, std::string& out);
void encode_from_buffer(const KeyDef& key, const char* raw, std::string& out);
// The caller's form of sortable key bytes, written at raw (key.length).
void decode_to_buffer(const KeyDef& key, const uint8_t* encoded, char* raw) noexcept;
// Little-endian signed integer of 1 to 8 bytes, and back.
int64_t read_int_le(const uint8_t* p, uint16_t len) noexcept;
void write_int_le(uint8_t* p, uint16_t len, int64_t value) noexcept;

// ----------------------------------------------------------- the handle
// Cached statements of one key, built on first use.
enum KeyStmt : int {
  kStEqual,
  kStGreaterOrEqual,
  kStGreater,
  kStLessOrEqual,
  kStLess,
  kStFirst,
  kStLast,
  kStNext,
  kStPrevious,
  kStDirect,
  kStKeyCount,  // key-only variants follow at + kStKeyCount (not kStDirect)
};
enum FileStmt : int {
  kStInsert,
  kStUpdate,
  kStDelete,
  kStStepNext,
  kStKeysOf,
  kStCount,
  kStBegin,
  kStCommit,
  kStRollback,
  kStFileCount,
};

struct Position {
  bool valid = false;      // a record has been reached
  bool on_record = false;  // false after that record was deleted
  int key_no = -1;         // -1: physical only (step, or no keys)
  std::string key;         // sortable bytes of key key_no
  int64_t id = 0;
};

struct Handle {
  uint64_t serial = 0;
  pid_t owner = 0;  // process that opened it
  sqlite3* db = nullptr;
  int lock_fd = -1;            // "<host path>-lock", -1 without one
  bool can_queue = false;      // the lock file takes write locks: turns can be queued for
  int db_fd = -1;              // the database, for a writer's wait on its readers (locks.cpp)
  bool in_turn = false;        // this open is inside a turn on the file, read or write (locks.cpp)
  bool turn_write = false;     // that turn is a writer's
  bool turn_locked = false;    // its locks are held on the lock file
  int passed_reads = 0;        // write turns in a row that went ahead of queued reads
  int32_t* writers = nullptr;  // the lock file's count of writers at the turn (mapped), or none
  bool counted = false;        // this open's write turn is in that count
  int64_t busy_until = 0;      // SQLite's busy handler waits until then (ms, monotonic); 0: never
  dev_t lock_dev = 0;
  ino_t lock_ino = 0;
  bool read_only = false;
  FileDef def;
  std::string dos_path;
  std::string host_path;
  Position pos;
  int64_t locked_id = 0;  // the single-record lock held, 0 none
  std::vector<std::array<sqlite3_stmt*, 2 * kStKeyCount>> key_stmts;
  std::array<sqlite3_stmt*, kStFileCount> file_stmts{};
  std::vector<std::string> new_keys;  // scratch, reused by every write
  std::string scratch_key;            // scratch, reused by every read
  std::string record;                 // scratch, reused by inserts
};

// store.cpp
// replace false: a file that has the name by the time the new one is
// complete is kept, and the answer is 59 (two workstations may create the
// same new file at once; the existence check before it is not enough).
int create_database(const std::string& host_path, const FileDef& def, bool replace) noexcept;
int open_database(Handle& h, int mode) noexcept;  // opens h.db, loads h.def
int close_database(Handle& h) noexcept;           // 0, or 2 when SQLite would not close
// The cached statement, prepared on first use, into st; the status.
int key_stmt(Handle& h, int key_no, int which, bool key_only, sqlite3_stmt*& st) noexcept;
int file_stmt(Handle& h, int which, sqlite3_stmt*& st) noexcept;
int exec_simple(Handle& h, int which) noexcept;  // begin, commit, rollback
int record_count(Handle& h, uint32_t& count) noexcept;
// A read-only open that met the journal of a writer that died in its
// transaction (the read answered 46): where the file can be written, a
// short writing connection plays the journal back, in a writer's turn.
// 0 when it did.
int roll_back_hot_journal(Handle& h) noexcept;
// True when the last failure of h.db was a hot journal that a read-only
// connection cannot play back.
bool met_hot_journal(const Handle& h) noexcept;

// Steps st as a read, in a read's turn of its own unless the call is in a
// turn already. Returns SQLite's result (SQLITE_BUSY when the turn could
// not be had); st stays as sqlite3_step left it.
int step_read(Handle& h, sqlite3_stmt* st) noexcept;
// Binds bytes (or an integer) to parameter index of st; the status.
int bind_bytes(sqlite3_stmt* st, int index, const void* bytes, size_t len) noexcept;
int bind_id(sqlite3_stmt* st, int index, int64_t id) noexcept;
// Milliseconds of the monotonic clock.
int64_t now_ms() noexcept;
// How long SQLite waits for a lock held elsewhere within one call.
inline constexpr int64_t kBusyBudgetMs = 10;

// locks.cpp. Open-file locks: 0 or 85 (12/94 when the lock file cannot be had).
int take_open_locks(Handle& h, bool exclusive) noexcept;
void drop_lock_file(Handle& h, bool unlock) noexcept;
// The turns on the file: every call that touches the database takes one
// first. A writer's turn is its own, from before its write transaction to
// after it, taken in order of arrival once the reads running have ended (a
// writer goes ahead of reads queued for the turn at most kPassReadsMax
// times in a row); a read's turn holds nothing while no writer has the
// turn, else it queues behind that writer and holds the turnstile shared
// until the read is done. Each wait lasts at most kTurnWaitMs (less on a
// file whose last wait ran out): 0, or 85. They set h.in_turn and
// h.busy_until (the bounded SQLite wait of the call). Without a lock file
// (or, for a writer, one that takes no write locks) there is no queue: the
// bounded SQLite wait is all. Never called inside a turn.
int begin_turn(Handle& h, bool write) noexcept;
void end_turn(Handle& h) noexcept;
// A read that met a busy database although no writer had the turn when it
// began (or when it came through the queue): a writer took it meanwhile.
// The read then queues behind it as if it had found it (or waits for that
// turn, keeping its place in the queue): 0 once that writer is done (the
// read tries again at once), 1 when no writer of the record manager has the
// turn (the busy handler's bounded wait is all), 85 when the wait ran out.
int queue_behind_writer(Handle& h) noexcept;
// A turn for a scope, unless the call is inside one already; status is
// begin_turn's.
struct TurnScope {
  Handle& h;
  bool taken = false;
  int status = 0;
  TurnScope(Handle& handle, bool write) : h(handle) {
    if (!h.in_turn) {
      status = begin_turn(h, write);
      taken = status == 0;
    }
  }
  TurnScope(const TurnScope&) = delete;
  TurnScope& operator=(const TurnScope&) = delete;
  ~TurnScope() {
    if (taken) end_turn(h);
  }
};
// Single-record locks. No wait: 0, or 84 when another open holds it. With
// wait: the lock, waited for; bounded (then 84) while this process holds
// any other record lock, since the holder might be waiting for that one.
int lock_record(Handle& h, int64_t id, bool wait) noexcept;
void unlock_record(Handle& h, int64_t id) noexcept;
// True when another open of this process holds a lock on record id.
bool held_in_process(const Handle& h, int64_t id) noexcept;
// A create of the file: hold_creates waits for any other create of the
// name (byte 4 of the lock file) and gives fd; hold_closed then keeps
// every open out of the file while it is replaced (byte 0, for writing):
// 0, or 85 while any open anywhere (this process too) has the file. An
// open that came between a mere probe and the rename would go on writing
// to the file that was replaced, and lose all it wrote. 94 when the lock
// file cannot be had, 85 when another create keeps the name past
// kTurnWaitMs. release_hold gives both up.
int hold_creates(const std::string& host_path, int& fd) noexcept;
int hold_closed(int fd) noexcept;
void release_hold(int fd) noexcept;

// The process-wide handle table, and this process's id (kept across fork
// by an atfork handler) (btrieve.cpp).
std::vector<std::unique_ptr<Handle>>& handle_table() noexcept;
pid_t current_pid() noexcept;

// ops.cpp: the operations on an open file.
struct Call {
  Handle* h = nullptr;
  int base = 0;  // the operation without key-only and lock bias
  bool key_only = false;
  int lock = 0;  // 0 none, 1 wait, 2 no wait
  uint8_t* data = nullptr;
  uint16_t* data_len = nullptr;
  std::string* key = nullptr;
  int key_no = 0;
};
int op_get(Call& c) noexcept;        // 5 to 13
int op_step_next(Call& c) noexcept;  // 24
int op_unlock(Call& c) noexcept;     // 27
int op_get_position(Call& c) noexcept;
int op_get_direct(Call& c) noexcept;
int op_insert(Call& c) noexcept;
int op_update(Call& c) noexcept;
int op_delete(Call& c) noexcept;
int op_stat(Call& c) noexcept;

}  // namespace platform::btrieve::detail
