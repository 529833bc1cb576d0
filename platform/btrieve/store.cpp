// store.cpp: a record-manager file as a SQLite database: the schema
// (written at create, read back at open), the connection settings that
// follow the open mode, the cached statements of an open file, and the one
// table from SQLite results to record-manager statuses. The schema is
// documented for users in docs/record-files.md. Key bytes come from
// key_codec.cpp; what the statements are used for is ops.cpp's.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/btrieve/btrieve_internal.h"
#include "platform/dos/dos.h"

namespace platform::btrieve::detail {
namespace {

// "TXBT": marks a database as a record-manager file.
constexpr int kApplicationId = 0x54584254;
constexpr int kSchemaVersion = 1;
// The most keys a file can have (as the creation block allows).
constexpr int kMaxKeys = 119;

// Runs f (a SQLite call giving a result code) as a read: in a read's turn
// of its own unless the call is in a turn already; SQLITE_BUSY when the
// turn could not be had.
template <class F>
int as_read(Handle& h, F f) {
  const TurnScope turn(h, false);
  return turn.status == 0 ? f() : SQLITE_BUSY;
}

std::string kcol(int k) {
  return "k" + std::to_string(k);
}

int exec_sql(sqlite3* db, const std::string& sql) {
  return status_from_sqlite(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
}

// The schema of a file of definition def (see docs/record-files.md):
//   btrieve_file   one row: record_length, page_size, file_flags,
//                  key_count, variable_length
//   btrieve_key    one row per key segment: key_no, segment_no, position
//                  (from 1), length, flags, ext_type
//   records        id INTEGER PRIMARY KEY (the record's address), rec BLOB
//                  (the record), k0, k1, ... BLOB (each key's sortable bytes)
//   records_kN     index on kN (UNIQUE unless duplicates are allowed); SQLite
//                  keeps the id in every index entry, so equal keys come
//                  back in insertion order
std::string schema_sql(const FileDef& def) {
  // One transaction, headers included: the new file is flushed once.
  std::string sql = "BEGIN; PRAGMA application_id = " + std::to_string(kApplicationId) +
                    "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";" +
                    "CREATE TABLE btrieve_file (record_length INTEGER NOT NULL, page_size INTEGER "
                    "NOT NULL, file_flags INTEGER NOT NULL, key_count INTEGER NOT NULL, "
                    "variable_length INTEGER NOT NULL);" +
                    "CREATE TABLE btrieve_key (key_no INTEGER NOT NULL, segment_no INTEGER NOT "
                    "NULL, position INTEGER NOT NULL, length INTEGER NOT NULL, flags INTEGER NOT "
                    "NULL, ext_type INTEGER NOT NULL, PRIMARY KEY (key_no, segment_no));";
  sql += "INSERT INTO btrieve_file VALUES (" + std::to_string(def.record_length) + "," +
         std::to_string(def.page_size) + "," + std::to_string(def.file_flags) + "," +
         std::to_string(def.keys.size()) + "," + (def.variable ? "1" : "0") + ");";
  std::string table = "CREATE TABLE records (id INTEGER PRIMARY KEY, rec BLOB NOT NULL";
  for (size_t k = 0; k < def.keys.size(); ++k) {
    const KeyDef& key = def.keys[k];
    for (size_t s = 0; s < key.segments.size(); ++s) {
      const Segment& g = key.segments[s];
      sql += "INSERT INTO btrieve_key VALUES (" + std::to_string(k) + "," + std::to_string(s) +
             "," + std::to_string(g.position) + "," + std::to_string(g.length) + "," +
             std::to_string(g.flags) + "," + std::to_string(g.ext_type) + ");";
    }
    table += ", " + kcol(static_cast<int>(k)) + " BLOB NOT NULL";
  }
  sql += table + ");";
  for (size_t k = 0; k < def.keys.size(); ++k) {
    const std::string col = kcol(static_cast<int>(k));
    sql += std::string(def.keys[k].duplicates ? "CREATE INDEX " : "CREATE UNIQUE INDEX ") +
           "records_" + col + " ON records (" + col + ");";
  }
  return sql + "COMMIT;";
}

// A statement finalized however its scope is left, so a failure never
// leaves one active (an active statement keeps the database's read lock).
struct Statement {
  sqlite3_stmt* st = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(st); }
};

// The status of a failed schema read: busy stays busy (85); a missing
// table or column means the file is not one of ours (30).
int schema_status(int rc) {
  if (rc == SQLITE_DONE || (rc & 0xFF) == SQLITE_ERROR) return kNotRecordManagerFile;
  const int status = status_from_sqlite(rc);
  return status == 0 ? kNotRecordManagerFile : status;
}

// Prepares sql on h.db into q and steps it once: 0 when it stands on a row.
int schema_row(Handle& h, const char* sql, Statement& q) {
  int rc = as_read(h, [&] {
    sqlite3_finalize(q.st);
    return sqlite3_prepare_v2(h.db, sql, -1, &q.st, nullptr);
  });
  if (rc == SQLITE_OK) rc = step_read(h, q.st);
  return rc == SQLITE_ROW ? 0 : schema_status(rc);
}

// The file description row: 0 or 30 for a definition no file can have.
int read_file_row(Handle& h, FileDef& def) {
  Statement q;
  int rc = schema_row(h, "PRAGMA application_id", q);
  if (rc != 0) return rc;
  if (sqlite3_column_int(q.st, 0) != kApplicationId) return kNotRecordManagerFile;
  Statement f;
  rc = schema_row(h, "SELECT record_length, page_size, file_flags, key_count FROM btrieve_file", f);
  if (rc != 0) return rc;
  const int64_t record_length = sqlite3_column_int64(f.st, 0);
  const int64_t page_size = sqlite3_column_int64(f.st, 1);
  const int64_t file_flags = sqlite3_column_int64(f.st, 2);
  const int64_t key_count = sqlite3_column_int64(f.st, 3);
  if (record_length < 1 || record_length > 0xFFFF || page_size < 0 || page_size > 0xFFFF ||
      file_flags < 0 || file_flags > 0xFFFF || key_count < 0 || key_count > kMaxKeys) {
    return kNotRecordManagerFile;
  }
  def.record_length = static_cast<uint16_t>(record_length);
  def.page_size = static_cast<uint16_t>(page_size);
  def.file_flags = static_cast<uint16_t>(file_flags);
  def.variable = (def.file_flags & kFileVariable) != 0;
  def.keys.resize(static_cast<size_t>(key_count));
  return 0;
}

// One segment row into its key: false when no file can have it.
bool add_segment(sqlite3_stmt* st, FileDef& def) {
  const int64_t k = sqlite3_column_int64(st, 0);
  const int64_t position = sqlite3_column_int64(st, 1);
  const int64_t length = sqlite3_column_int64(st, 2);
  const int64_t flags = sqlite3_column_int64(st, 3);
  const int64_t ext_type = sqlite3_column_int64(st, 4);
  if (k < 0 || static_cast<uint64_t>(k) >= def.keys.size() || position < 1 || position > 0xFFFF ||
      length < 1 || length > 255 || flags < 0 || flags > 0xFFFF || ext_type < 0 ||
      ext_type > 0xFF) {
    return false;
  }
  Segment s;
  s.position = static_cast<uint16_t>(position);
  s.length = static_cast<uint16_t>(length);
  s.flags = static_cast<uint16_t>(flags);
  s.ext_type = static_cast<uint8_t>(ext_type);
  if (!segment_type(s.flags, s.ext_type, s.type) || check_segment(s, def.record_length) != 0) {
    return false;
  }
  KeyDef& key = def.keys[static_cast<size_t>(k)];
  if (key.segments.empty()) {
    key.duplicates = (s.flags & kKeyDuplicates) != 0;
    key.modifiable = (s.flags & kKeyModifiable) != 0;
  }
  key.segments.push_back(s);
  key.length = static_cast<uint16_t>(key.length + s.length);
  return key.length <= 255;
}

// Reads the file's definition into h.def: 0, 85 while the database is
// busy, 30 when it is not a record-manager file or its definition is
// impossible (no key may lack segments, none may be longer than 255).
int load_definition(Handle& h) {
  FileDef def;
  int rc = read_file_row(h, def);
  if (rc != 0) return rc;
  Statement q;
  rc = as_read(h, [&] {
    sqlite3_finalize(q.st);
    return sqlite3_prepare_v2(h.db,
                              "SELECT key_no, position, length, flags, ext_type FROM btrieve_key "
                              "ORDER BY key_no, segment_no",
                              -1, &q.st, nullptr);
  });
  if (rc != SQLITE_OK) return schema_status(rc);
  while ((rc = step_read(h, q.st)) == SQLITE_ROW) {
    if (!add_segment(q.st, def)) return kNotRecordManagerFile;
  }
  if (rc != SQLITE_DONE) return schema_status(rc);
  for (const KeyDef& key : def.keys) {
    if (key.segments.empty()) return kNotRecordManagerFile;
  }
  h.def = std::move(def);
  return 0;
}

// The statements of key k. Next and previous on a key with duplicates are
// two seeks in one statement: first the equal key with a higher (lower)
// id, else the next (previous) key; a single row-value range would scan
// every duplicate below the position on each call.
std::string key_sql(const KeyDef& key, int k, int which, bool key_only) {
  const std::string c = kcol(k);
  const std::string head =
      "SELECT id, " + std::string(key_only ? "" : "rec, ") + c + " FROM records ";
  const std::string up = " ORDER BY " + c + ", id LIMIT 1";
  const std::string down = " ORDER BY " + c + " DESC, id DESC LIMIT 1";
  switch (which) {
    case kStEqual:
      return head + "WHERE " + c + " = ?1" + up;
    case kStGreaterOrEqual:
      return head + "WHERE " + c + " >= ?1" + up;
    case kStGreater:
      return head + "WHERE " + c + " > ?1" + up;
    case kStLessOrEqual:
      return head + "WHERE " + c + " <= ?1" + down;
    case kStLess:
      return head + "WHERE " + c + " < ?1" + down;
    case kStFirst:
      return head + up;
    case kStLast:
      return head + down;
    case kStNext:
      if (!key.duplicates) return head + "WHERE (" + c + ", id) > (?1, ?2)" + up;
      return "SELECT * FROM (" + head + "WHERE " + c + " = ?1 AND id > ?2 ORDER BY id LIMIT 1)" +
             " UNION ALL SELECT * FROM (" + head + "WHERE " + c + " > ?1" + up + ") LIMIT 1";
    case kStPrevious:
      if (!key.duplicates) return head + "WHERE (" + c + ", id) < (?1, ?2)" + down;
      return "SELECT * FROM (" + head + "WHERE " + c +
             " = ?1 AND id < ?2 ORDER BY id DESC LIMIT 1)" + " UNION ALL SELECT * FROM (" + head +
             "WHERE " + c + " < ?1" + down + ") LIMIT 1";
    default:
      return head + "WHERE id = ?1";  // kStDirect
  }
}

std::string file_sql(const FileDef& def, int which) {
  const size_t n = def.keys.size();
  std::string cols;
  for (size_t k = 0; k < n; ++k) cols += ", " + kcol(static_cast<int>(k));
  switch (which) {
    case kStInsert: {
      std::string values = "?1";
      for (size_t k = 0; k < n; ++k) values += ", ?" + std::to_string(k + 2);
      return "INSERT INTO records (rec" + cols + ") VALUES (" + values + ")";
    }
    case kStUpdate: {
      std::string sets = "rec = ?1";
      for (size_t k = 0; k < n; ++k) {
        sets += ", " + kcol(static_cast<int>(k)) + " = ?" + std::to_string(k + 2);
      }
      return "UPDATE records SET " + sets + " WHERE id = ?" + std::to_string(n + 2);
    }
    case kStDelete:
      return "DELETE FROM records WHERE id = ?1";
    case kStStepNext:
      return "SELECT id, rec FROM records WHERE id > ?1 ORDER BY id LIMIT 1";
    case kStKeysOf:
      return "SELECT id" + cols + " FROM records WHERE id = ?1";
    case kStCount:
      return "SELECT count(*) FROM records";
    case kStBegin:
      return "BEGIN IMMEDIATE";
    case kStCommit:
      return "COMMIT";
    default:
      return "ROLLBACK";
  }
}

int prepare(Handle& h, const std::string& sql, sqlite3_stmt*& st) {
  st = nullptr;
  const int rc = as_read(h, [&] {
    sqlite3_finalize(st);
    st = nullptr;
    return sqlite3_prepare_v3(h.db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  });
  if (rc == SQLITE_OK && st != nullptr) return 0;
  sqlite3_finalize(st);
  st = nullptr;
  return rc == SQLITE_OK ? kIoError : status_from_sqlite(rc);
}

// SQLite's busy handler. A read that meets a writer of the record manager
// (one that took its turn just after the read looked) queues behind it in
// the kernel and tries again once it is done; otherwise the call waits, in
// short and growing pauses, until its bounded wait (h.busy_until) has
// passed. Outside a turn nothing is waited for.
int on_busy(void* arg, int count) {
  auto* h = static_cast<Handle*>(arg);
  if (h->in_turn && !h->turn_write) {
    const int queued = queue_behind_writer(*h);
    if (queued == 0) return 1;
    if (queued != 1) return 0;
  }
  const int64_t left = h->busy_until - now_ms();
  if (h->busy_until == 0 || left <= 0) return 0;
  const int64_t pause_us = std::min<int64_t>({int64_t{100} << std::min(count, 5), left * 1000});
  const struct timespec ts = {0, static_cast<long>(pause_us * 1000)};
  ::nanosleep(&ts, nullptr);
  return 1;
}

}  // namespace

// A read-only connection cannot roll back the journal of a writer that
// died in its transaction (SQLite answers READONLY_ROLLBACK). Where the
// file and its directory can be written, a short writing connection does
// it, in its turn like any writer.
int roll_back_hot_journal(Handle& h) noexcept {
  const size_t slash = h.host_path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : h.host_path.substr(0, slash + 1);
  if (::access(h.host_path.c_str(), W_OK) != 0 || ::access(dir.c_str(), W_OK) != 0) {
    return kAccessDenied;
  }
  const TurnScope turn(h, true);
  if (turn.status != 0) return turn.status;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(h.host_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_busy_handler(db, on_busy, &h);
  // The first read of a database plays its hot journal back.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  const int closed = sqlite3_close(db);
  if (rc == SQLITE_OK) rc = closed;
  return status_from_sqlite(rc);
}

bool met_hot_journal(const Handle& h) noexcept {
  return h.read_only && h.db != nullptr &&
         sqlite3_extended_errcode(h.db) == SQLITE_READONLY_ROLLBACK;
}

namespace {

// Opens h.db in the handle's mode with the settings of the open mode and
// reads the definition: 0 or the status.
int connect(Handle& h, int mode) {
  const int flags =
      (h.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  int rc = status_from_sqlite(sqlite3_open_v2(h.host_path.c_str(), &h.db, flags, nullptr));
  if (rc == 0) rc = status_from_sqlite(sqlite3_busy_handler(h.db, on_busy, &h));
  if (rc == 0) {
    // Durability follows the open mode: accelerated skips the flush,
    // verify syncs fully, the others commit every change.
    const std::string sync = std::string("PRAGMA synchronous = ") + (mode == -1   ? "OFF"
                                                                     : mode == -3 ? "FULL"
                                                                                  : "NORMAL");
    rc = status_from_sqlite(
        as_read(h, [&] { return sqlite3_exec(h.db, sync.c_str(), nullptr, nullptr, nullptr); }));
  }
  if (rc == 0) rc = load_definition(h);
  if (rc == 0 && !h.read_only) {
    rc = status_from_sqlite(as_read(h, [&] {
      return sqlite3_exec(h.db, "PRAGMA journal_mode = TRUNCATE", nullptr, nullptr, nullptr);
    }));
  }
  return rc;
}

}  // namespace

int64_t now_ms() noexcept {
  struct timespec ts {};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

int step_read(Handle& h, sqlite3_stmt* st) noexcept {
  return as_read(h, [&] { return sqlite3_step(st); });
}

int bind_bytes(sqlite3_stmt* st, int index, const void* bytes, size_t len) noexcept {
  if (len > 0x7FFFFFFF) return kIoError;
  return status_from_sqlite(
      sqlite3_bind_blob(st, index, len == 0 ? "" : bytes, static_cast<int>(len), SQLITE_STATIC));
}

int bind_id(sqlite3_stmt* st, int index, int64_t id) noexcept {
  return status_from_sqlite(sqlite3_bind_int64(st, index, id));
}

// SQLite results as record-manager statuses.
int status_from_sqlite(int sqlite_rc) noexcept {
  switch (sqlite_rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return 0;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kFileLocked;
    case SQLITE_FULL:
      return kDiskFull;
    case SQLITE_READONLY:
      return kAccessDenied;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return kPermissionError;
    case SQLITE_CANTOPEN:
      return kFileNotFound;
    case SQLITE_CONSTRAINT:
      return kDuplicateKey;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return kNotRecordManagerFile;
    default:
      return kIoError;
  }
}

namespace {

// The whole new file, built in memory: the image SQLite would write for
// it. So a create writes like every other whole-file write, and no named
// database is ever half made. 0 or the status.
int database_image(const FileDef& def, std::string& image) {
  sqlite3* db = nullptr;
  int rc = status_from_sqlite(sqlite3_open_v2(
      ":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr));
  if (rc == 0) rc = exec_sql(db, schema_sql(def));
  if (rc == 0) {
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    if (bytes == nullptr || size <= 0) {
      rc = kIoError;
    } else {
      image.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    }
    sqlite3_free(bytes);
  }
  (void)sqlite3_close(db);
  return rc;
}

// Before a file is replaced its journal is settled: a hot one (a writer
// died in its transaction) is played back into the old file, so the old
// file is whole until the new one takes its name; what SQLite leaves of it
// then is no live journal, and is emptied, so that nothing of it can ever
// be played into the new file (the journal goes once the rename is done).
void settle_journal(const std::string& host_path) {
  const std::string journal = host_path + "-journal";
  struct stat st {};
  if (::lstat(journal.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(host_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      nullptr) == SQLITE_OK) {
    // The first read of a database plays its hot journal back.
    (void)sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  (void)sqlite3_close(db);
  if (::lstat(journal.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    (void)::truncate(journal.c_str(), 0);
  }
}

int status_from_errno(int err) {
  return err == EEXIST                     ? kFileExists
         : err == ENOSPC || err == EDQUOT  ? kDiskFull
         : err == EACCES || err == EPERM   ? kPermissionError
         : err == ENOENT || err == ENOTDIR ? kPermissionError
                                           : kIoError;
}

}  // namespace

int create_database(const std::string& host_path, const FileDef& def, bool replace) noexcept {
  try {
    std::string image;
    int rc = database_image(def, image);
    if (rc != 0) return rc;
    const size_t slash = host_path.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : host_path.substr(0, slash);
    const std::string name = host_path.substr(slash == std::string::npos ? 0 : slash + 1);
    // A replaced file keeps its permission bits and group; a new one is
    // owner and group only (its records hold taxpayer numbers).
    struct stat old {};
    const bool had_file = replace && ::stat(host_path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (had_file) settle_journal(host_path);
    platform::dos::FileWriter w;
    int err = w.begin(dir, dir);
    if (err == 0) err = w.write(image);
    if (err == 0 && had_file) (void)::fchown(w.fd(), static_cast<uid_t>(-1), old.st_gid);
    // The old file stays whole until the complete new one takes its name.
    // Without replace the name is taken only when it is free: a file that
    // another workstation made meanwhile is never replaced under it.
    if (err == 0) {
      err = w.place(name,
                    replace ? platform::dos::FileWriter::Place::kReplace
                            : platform::dos::FileWriter::Place::kCreate,
                    had_file ? old.st_mode & 07777 : platform::dos::new_file_mode());
    }
    // A journal beside the new file is no journal of it (the replaced
    // file's, or one a file that is gone left): it goes once the name is
    // the new file's, before any open is let in.
    if (w.placed()) (void)::unlink((host_path + "-journal").c_str());
    return err == 0 || w.placed() ? 0 : status_from_errno(err);
  } catch (...) {
    return kIoError;
  }
}

int open_database(Handle& h, int mode) noexcept {
  try {
    // The open reads the definition in one read's turn: no statement
    // of it is left on a row outside the turn.
    const auto connect_in_turn = [&h, mode] {
      const TurnScope turn(h, false);
      return turn.status != 0 ? turn.status : connect(h, mode);
    };
    int rc = connect_in_turn();
    if (rc == kAccessDenied && h.read_only && roll_back_hot_journal(h) == 0) {
      (void)close_database(h);
      rc = connect_in_turn();
    }
    if (rc != 0) {
      (void)close_database(h);
      return rc;
    }
    h.key_stmts.assign(h.def.keys.size(), {});
    h.new_keys.assign(h.def.keys.size(), std::string());
    return 0;
  } catch (...) {
    (void)close_database(h);
    return kIoError;
  }
}

int close_database(Handle& h) noexcept {
  for (auto& row : h.key_stmts) {
    for (sqlite3_stmt*& st : row) {
      sqlite3_finalize(st);
      st = nullptr;
    }
  }
  for (sqlite3_stmt*& st : h.file_stmts) {
    sqlite3_finalize(st);
    st = nullptr;
  }
  if (h.db == nullptr) return 0;
  int rc = sqlite3_close(h.db);
  if (rc == SQLITE_BUSY) {
    // A statement outside the caches: finalize whatever is left, so the
    // connection, its descriptor and its locks go now.
    while (sqlite3_stmt* st = sqlite3_next_stmt(h.db, nullptr)) sqlite3_finalize(st);
    rc = sqlite3_close(h.db);
  }
  if (rc != SQLITE_OK) (void)sqlite3_close_v2(h.db);  // closes as soon as it can
  h.db = nullptr;
  return rc == SQLITE_OK ? 0 : kIoError;
}

int key_stmt(Handle& h, int key_no, int which, bool key_only, sqlite3_stmt*& out) noexcept {
  try {
    const int slot = which + (key_only ? kStKeyCount : 0);
    sqlite3_stmt*& st = h.key_stmts[static_cast<size_t>(key_no)][static_cast<size_t>(slot)];
    int rc = 0;
    if (st == nullptr) {
      rc =
          prepare(h, key_sql(h.def.keys[static_cast<size_t>(key_no)], key_no, which, key_only), st);
    }
    out = st;
    return rc;
  } catch (...) {
    out = nullptr;
    return kIoError;
  }
}

int file_stmt(Handle& h, int which, sqlite3_stmt*& out) noexcept {
  try {
    sqlite3_stmt*& st = h.file_stmts[static_cast<size_t>(which)];
    int rc = 0;
    if (st == nullptr) rc = prepare(h, file_sql(h.def, which), st);
    out = st;
    return rc;
  } catch (...) {
    out = nullptr;
    return kIoError;
  }
}

int exec_simple(Handle& h, int which) noexcept {
  sqlite3_stmt* st = nullptr;
  int rc = file_stmt(h, which, st);
  if (rc != 0) return rc;
  rc = sqlite3_step(st);
  sqlite3_reset(st);
  return status_from_sqlite(rc);
}

int record_count(Handle& h, uint32_t& count) noexcept {
  count = 0;
  sqlite3_stmt* st = nullptr;
  int rc = file_stmt(h, kStCount, st);
  if (rc != 0) return rc;
  rc = step_read(h, st);
  if (rc == SQLITE_ROW) count = static_cast<uint32_t>(sqlite3_column_int64(st, 0));
  sqlite3_reset(st);
  return rc == SQLITE_ROW ? 0 : status_from_sqlite(rc);
}

}  // namespace platform::btrieve::detail
