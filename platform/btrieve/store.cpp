// store.cpp: a record-manager file as a SQLite database: the schema
// (written at create, read back at open), the connection settings that
// follow the open mode, the cached statements of an open file, and the one
// table from SQLite results to record-manager statuses. The schema is
// documented for users in docs/record-files.md. Key bytes come from
// key_codec.cpp; what the statements are used for is ops.cpp's.
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/btrieve/btrieve_internal.h"

namespace platform::btrieve::detail {
namespace {

// "TXBT": marks a database as a record-manager file.
constexpr int kApplicationId = 0x54584254;
constexpr int kSchemaVersion = 1;
// A busy database (another process inside a write) is waited for this
// long before the call answers 85.
constexpr int kBusyTimeoutMs = 1000;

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
  std::string sql = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                    "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; BEGIN;" +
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

int load_definition(Handle& h) {
  FileDef def;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(h.db, "PRAGMA application_id", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  const bool ours = rc == SQLITE_ROW && sqlite3_column_int(st, 0) == kApplicationId;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    const int status = status_from_sqlite(rc);
    return status == kIoError ? kNotRecordManagerFile : status;
  }
  if (!ours) return kNotRecordManagerFile;
  rc = sqlite3_prepare_v2(
      h.db, "SELECT record_length, page_size, file_flags, key_count FROM btrieve_file", -1, &st,
      nullptr);
  if (rc != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW) {
    sqlite3_finalize(st);
    return kNotRecordManagerFile;
  }
  def.record_length = static_cast<uint16_t>(sqlite3_column_int(st, 0));
  def.page_size = static_cast<uint16_t>(sqlite3_column_int(st, 1));
  def.file_flags = static_cast<uint16_t>(sqlite3_column_int(st, 2));
  def.variable = (def.file_flags & kFileVariable) != 0;
  def.keys.resize(static_cast<size_t>(sqlite3_column_int(st, 3)));
  sqlite3_finalize(st);
  rc = sqlite3_prepare_v2(h.db,
                          "SELECT key_no, position, length, flags, ext_type FROM btrieve_key "
                          "ORDER BY key_no, segment_no",
                          -1, &st, nullptr);
  if (rc != SQLITE_OK) return kNotRecordManagerFile;
  int status = 0;
  while (status == 0 && sqlite3_step(st) == SQLITE_ROW) {
    const int k = sqlite3_column_int(st, 0);
    Segment s;
    s.position = static_cast<uint16_t>(sqlite3_column_int(st, 1));
    s.length = static_cast<uint16_t>(sqlite3_column_int(st, 2));
    s.flags = static_cast<uint16_t>(sqlite3_column_int(st, 3));
    s.ext_type = static_cast<uint8_t>(sqlite3_column_int(st, 4));
    if (k < 0 || static_cast<size_t>(k) >= def.keys.size() ||
        !segment_type(s.flags, s.ext_type, s.type) || check_segment(s, def.record_length) != 0) {
      status = kNotRecordManagerFile;
      break;
    }
    KeyDef& key = def.keys[static_cast<size_t>(k)];
    if (key.segments.empty()) {
      key.duplicates = (s.flags & kKeyDuplicates) != 0;
      key.modifiable = (s.flags & kKeyModifiable) != 0;
    }
    key.segments.push_back(s);
    key.length = static_cast<uint16_t>(key.length + s.length);
  }
  sqlite3_finalize(st);
  for (const KeyDef& key : def.keys) {
    if (key.segments.empty()) status = kNotRecordManagerFile;
  }
  if (status == 0) h.def = std::move(def);
  return status;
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

sqlite3_stmt* prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(st);
    return nullptr;
  }
  return st;
}

}  // namespace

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

int create_database(const std::string& host_path, const FileDef& def) noexcept {
  try {
    static unsigned counter = 0;
    const size_t slash = host_path.rfind('/');
    // A dot-file: no DOS search sees it while it is being built.
    const std::string temp = host_path.substr(0, slash + 1) + ".tx-create-" +
                             std::to_string(::getpid()) + "-" + std::to_string(++counter);
    sqlite3* db = nullptr;
    int rc = status_from_sqlite(
        sqlite3_open_v2(temp.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr));
    if (rc == 0) rc = exec_sql(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = FULL;");
    if (rc == 0) rc = exec_sql(db, schema_sql(def));
    const int closed = status_from_sqlite(sqlite3_close(db));
    if (rc == 0) rc = closed;
    // A journal left by the file being replaced must not be played back
    // into the new one.
    if (rc == 0) (void)::unlink((host_path + "-journal").c_str());
    if (rc == 0 && std::rename(temp.c_str(), host_path.c_str()) != 0) {
      rc = errno == ENOSPC                       ? kDiskFull
           : (errno == EACCES || errno == EPERM) ? kPermissionError
                                                 : kIoError;
    }
    if (rc != 0) (void)::unlink(temp.c_str());
    return rc == kFileNotFound ? kPermissionError : rc;
  } catch (...) {
    return kIoError;
  }
}

int open_database(Handle& h, int mode) noexcept {
  try {
    const int flags =
        (h.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = status_from_sqlite(sqlite3_open_v2(h.host_path.c_str(), &h.db, flags, nullptr));
    if (rc == 0) {
      sqlite3_busy_timeout(h.db, kBusyTimeoutMs);
      // Durability follows the open mode: accelerated skips the flush,
      // verify syncs fully, the others commit every change.
      const char* sync = mode == -1 ? "OFF" : mode == -3 ? "FULL" : "NORMAL";
      rc = exec_sql(h.db, std::string("PRAGMA synchronous = ") + sync);
    }
    if (rc == 0 && !h.read_only) rc = exec_sql(h.db, "PRAGMA journal_mode = TRUNCATE");
    if (rc == 0) rc = load_definition(h);
    if (rc != 0) {
      close_database(h);
      return rc;
    }
    h.key_stmts.assign(h.def.keys.size(), {});
    h.new_keys.assign(h.def.keys.size(), std::string());
    return 0;
  } catch (...) {
    close_database(h);
    return kIoError;
  }
}

void close_database(Handle& h) noexcept {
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
  if (h.db != nullptr) sqlite3_close(h.db);
  h.db = nullptr;
}

sqlite3_stmt* key_stmt(Handle& h, int key_no, int which, bool key_only) noexcept {
  try {
    const int slot = which + (key_only ? kStKeyCount : 0);
    sqlite3_stmt*& st = h.key_stmts[static_cast<size_t>(key_no)][static_cast<size_t>(slot)];
    if (st == nullptr) {
      st = prepare(h.db, key_sql(h.def.keys[static_cast<size_t>(key_no)], key_no, which, key_only));
    }
    return st;
  } catch (...) {
    return nullptr;
  }
}

sqlite3_stmt* file_stmt(Handle& h, int which) noexcept {
  try {
    sqlite3_stmt*& st = h.file_stmts[static_cast<size_t>(which)];
    if (st == nullptr) st = prepare(h.db, file_sql(h.def, which));
    return st;
  } catch (...) {
    return nullptr;
  }
}

int exec_simple(Handle& h, int which) noexcept {
  sqlite3_stmt* st = file_stmt(h, which);
  if (st == nullptr) return kIoError;
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return status_from_sqlite(rc);
}

int record_count(Handle& h, uint32_t& count) noexcept {
  count = 0;
  sqlite3_stmt* st = file_stmt(h, kStCount);
  if (st == nullptr) return kIoError;
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) count = static_cast<uint32_t>(sqlite3_column_int64(st, 0));
  sqlite3_reset(st);
  return rc == SQLITE_ROW ? 0 : status_from_sqlite(rc);
}

}  // namespace platform::btrieve::detail
