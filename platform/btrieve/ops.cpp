// ops.cpp: the operations on an open record-manager file: the keyed gets
// and their key-only forms, step next, get position and get direct,
// insert, update, delete and stat. Each read is one indexed query from
// the position (key number, key bytes, record id); each write is its own
// transaction. Statements come from store.cpp, record locks from locks.cpp.
//
// Divisions: reading a row (locks, delivery) / gets / writes / stat.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "platform/btrieve/btrieve_internal.h"

namespace platform::btrieve::detail {
namespace {

// ---------------------------------------------------------- reading a row
// Steps st as a read. 0: the statement stands on a row; otherwise it is
// reset and the result is not_found (no row) or the failure's status.
int step_row(Handle& h, sqlite3_stmt* st, int not_found) {
  const int rc = step_read(h, st);
  if (rc == SQLITE_ROW) return 0;
  sqlite3_reset(st);
  return rc == SQLITE_DONE ? not_found : status_from_sqlite(rc);
}

// Runs st with the lock the call asks for (column 0 is the record id). A
// locked read gives up the lock the position block held unless it reaches
// the same record. A record newly locked is read again under the lock, so
// what is delivered is what the lock protects. A wait lock never waits for
// another open of this process: that could never be granted.
int run_read(Call& c, sqlite3_stmt* st, int not_found) {
  Handle& h = *c.h;
  if (c.lock == 0) return step_row(h, st, not_found);
  int64_t old = h.locked_id;
  int64_t got = 0;
  int64_t held = 0;
  int rc = 0;
  for (;;) {
    rc = step_row(h, st, not_found);
    if (rc != 0) break;
    const int64_t id = sqlite3_column_int64(st, 0);
    if (id == old || id == got) {
      held = id;
      break;
    }
    sqlite3_reset(st);  // never wait while holding the database's read lock
    if (got != 0) unlock_record(h, got);
    got = 0;
    rc = lock_record(h, id, false);
    if (rc != 0 && c.lock == 1 && !held_in_process(h, id)) {
      // The lock held before is given up before the wait, so that two
      // opens that each hold one and want the other's both get theirs.
      if (old != 0) unlock_record(h, old);
      old = 0;
      h.locked_id = 0;
      // Nor is the read's turn kept while waiting: the holder of the
      // record may need a writer's turn to let it go.
      end_turn(h);
      rc = lock_record(h, id, true);
      if (const int turn = begin_turn(h, false); turn != 0 && rc == 0) {
        unlock_record(h, id);
        rc = turn;
      }
    }
    if (rc != 0) break;
    got = id;
  }
  if (old != 0 && old != held) unlock_record(h, old);
  if (got != 0 && got != held) unlock_record(h, got);
  h.locked_id = held;
  return rc;
}

// Delivers the row st stands on (id; the record unless key-only; the key
// of key_no unless physical) and makes it the position. A record longer
// than the data buffer fills the buffer and answers 22.
int deliver(Call& c, sqlite3_stmt* st, bool physical) {
  Handle& h = *c.h;
  int status = 0;
  int col = 1;
  if (!c.key_only) {
    const auto* rec = static_cast<const uint8_t*>(sqlite3_column_blob(st, col));
    const auto len = static_cast<size_t>(sqlite3_column_bytes(st, col));
    const size_t cap = c.data != nullptr ? *c.data_len : 0;
    if (std::min(len, cap) > 0) std::memcpy(c.data, rec, std::min(len, cap));
    if (len > cap) {
      status = kDataBufferTooShort;
    } else {
      *c.data_len = static_cast<uint16_t>(len);
    }
    ++col;
  }
  h.pos.valid = true;
  h.pos.on_record = true;
  h.pos.id = sqlite3_column_int64(st, 0);
  h.pos.key_no = -1;
  if (!physical) {
    const KeyDef& kd = h.def.keys[static_cast<size_t>(c.key_no)];
    const auto* key = static_cast<const uint8_t*>(sqlite3_column_blob(st, col));
    const auto len = static_cast<size_t>(sqlite3_column_bytes(st, col));
    h.pos.key_no = c.key_no;
    h.pos.key.assign(reinterpret_cast<const char*>(key), len);
    if (len == kd.length) decode_to_buffer(kd, key, c.key->data());
  }
  sqlite3_reset(st);
  return status;
}

// The sortable bytes of key key_no of record id, into out. 0 or 43.
int key_of_record(Handle& h, int64_t id, int key_no, std::string& out) {
  sqlite3_stmt* st = nullptr;
  int rc = file_stmt(h, kStKeysOf, st);
  if (rc == 0) rc = bind_id(st, 1, id);
  if (rc == 0) rc = step_row(h, st, kInvalidRecordAddress);
  if (rc != 0) return rc;
  const auto* key = static_cast<const char*>(sqlite3_column_blob(st, key_no + 1));
  out.assign(key, static_cast<size_t>(sqlite3_column_bytes(st, key_no + 1)));
  sqlite3_reset(st);
  return 0;
}

// Writes key key_no of the position back into the caller's key buffer
// after a write, when the buffer holds it.
void return_key(Call& c) {
  Handle& h = *c.h;
  if (h.def.keys.empty()) return;
  const KeyDef& kd = h.def.keys[static_cast<size_t>(c.key_no)];
  if (c.key->size() >= kd.length && h.pos.key.size() == kd.length) {
    decode_to_buffer(kd, reinterpret_cast<const uint8_t*>(h.pos.key.data()), c.key->data());
  }
}

bool valid_key(const Handle& h, int key_no) {
  return key_no >= 0 && static_cast<size_t>(key_no) < h.def.keys.size();
}

// A write returns key key_no into the caller's key buffer: 21 when the
// buffer is shorter than that key (checked before anything changes).
int check_key_buffer(const Call& c) {
  const Handle& h = *c.h;
  if (h.def.keys.empty()) return 0;
  return c.key->size() < h.def.keys[static_cast<size_t>(c.key_no)].length ? kKeyBufferTooShort : 0;
}

// Before a write to record id: 84 when another open holds its lock. A
// record this open does not hold is locked for the write (temp = true).
int guard_record(Handle& h, int64_t id, bool& temp) {
  temp = false;
  if (h.locked_id == id) return 0;
  const int rc = lock_record(h, id, false);
  temp = rc == 0;
  return rc;
}

void release_after_write(Handle& h, int64_t id, bool temp, bool done) {
  if (temp) unlock_record(h, id);
  if (done && h.locked_id != 0) {
    unlock_record(h, h.locked_id);
    h.locked_id = 0;
  }
}

// Runs the read operation op in a read's turn. A read-only open that meets
// the journal of a writer that died in its transaction plays it back where
// the file can be written, and reads again; where it cannot, 46 stays.
template <class Op>
int reading(Call& c, Op op) {
  Handle& h = *c.h;
  int rc = 0;
  {
    const TurnScope turn(h, false);
    rc = turn.status != 0 ? turn.status : op(c);
  }
  if (rc == kAccessDenied && met_hot_journal(h) && roll_back_hot_journal(h) == 0) {
    const TurnScope turn(h, false);
    rc = turn.status != 0 ? turn.status : op(c);
  }
  return rc;
}

int get_in_turn(Call& c) {
  Handle& h = *c.h;
  if (!valid_key(h, c.key_no)) return kInvalidKeyNumber;
  const KeyDef& kd = h.def.keys[static_cast<size_t>(c.key_no)];
  if (c.key->size() < kd.length) return kKeyBufferTooShort;
  static constexpr int kWhich[] = {kStEqual,       kStNext,           kStPrevious,
                                   kStGreater,     kStGreaterOrEqual, kStLess,
                                   kStLessOrEqual, kStFirst,          kStLast};
  const int which = kWhich[c.base - 5];
  sqlite3_stmt* st = nullptr;
  int rc = key_stmt(h, c.key_no, which, c.key_only, st);
  if (rc != 0) return rc;
  try {
    if (which == kStNext || which == kStPrevious) {
      if (!h.pos.valid) return kInvalidPositioning;
      if (h.pos.key_no == -1) {
        // After a step: continue along the key from the record reached
        // (gone since: no position on the key).
        rc = key_of_record(h, h.pos.id, c.key_no, h.scratch_key);
        if (rc != 0) return rc == kInvalidRecordAddress ? kInvalidPositioning : rc;
      } else if (h.pos.key_no != c.key_no) {
        return kDifferentKeyNumber;
      } else {
        h.scratch_key = h.pos.key;
      }
      rc = bind_bytes(st, 1, h.scratch_key.data(), h.scratch_key.size());
      if (rc == 0) rc = bind_id(st, 2, h.pos.id);
    } else if (which != kStFirst && which != kStLast) {
      encode_from_buffer(kd, c.key->data(), h.scratch_key);
      rc = bind_bytes(st, 1, h.scratch_key.data(), h.scratch_key.size());
    }
  } catch (...) {
    return kIoError;
  }
  if (rc == 0) rc = run_read(c, st, which == kStEqual ? kKeyNotFound : kEndOfFile);
  return rc != 0 ? rc : deliver(c, st, false);
}

int step_next_in_turn(Call& c) {
  Handle& h = *c.h;
  sqlite3_stmt* st = nullptr;
  int rc = file_stmt(h, kStStepNext, st);
  // Without a position the walk starts at the first record.
  if (rc == 0) rc = bind_id(st, 1, h.pos.valid ? h.pos.id : 0);
  if (rc == 0) rc = run_read(c, st, kEndOfFile);
  return rc != 0 ? rc : deliver(c, st, true);
}

int get_direct_in_turn(Call& c) {
  Handle& h = *c.h;
  if (!valid_key(h, c.key_no)) return kInvalidKeyNumber;
  if (c.key->size() < h.def.keys[static_cast<size_t>(c.key_no)].length) return kKeyBufferTooShort;
  if (c.data == nullptr || *c.data_len < 4) return kDataBufferTooShort;
  const int64_t id = static_cast<int64_t>(static_cast<uint32_t>(read_int_le(c.data, 4)));
  sqlite3_stmt* st = nullptr;
  int rc = key_stmt(h, c.key_no, kStDirect, false, st);
  if (rc == 0) rc = bind_id(st, 1, id);
  if (rc == 0) rc = run_read(c, st, kInvalidRecordAddress);
  return rc != 0 ? rc : deliver(c, st, false);
}

}  // namespace

// ------------------------------------------------------------------ gets
int op_get(Call& c) noexcept {
  return reading(c, get_in_turn);
}

int op_step_next(Call& c) noexcept {
  return reading(c, step_next_in_turn);
}

// Unlock: gives up the single-record lock of this open; 81 when it holds
// none.
int op_unlock(Call& c) noexcept {
  Handle& h = *c.h;
  if (h.locked_id == 0) return kLockError;
  unlock_record(h, h.locked_id);
  h.locked_id = 0;
  return 0;
}

// Get position: the record's address, 4 bytes little-endian.
int op_get_position(Call& c) noexcept {
  Handle& h = *c.h;
  if (!h.pos.valid || !h.pos.on_record) return kInvalidPositioning;
  if (c.data == nullptr || *c.data_len < 4) return kDataBufferTooShort;
  write_int_le(c.data, 4, h.pos.id);
  *c.data_len = 4;
  return 0;
}

// Get direct: the record at the address in the first 4 bytes of the data
// buffer, positioned on key key_no.
int op_get_direct(Call& c) noexcept {
  return reading(c, get_direct_in_turn);
}

// ----------------------------------------------------------------- writes
namespace {

// Auto-increment keys whose value is 0 get the highest value + 1, written
// into h.record. Needs the write transaction to be open already.
int fill_auto_increment(Handle& h) {
  for (size_t k = 0; k < h.def.keys.size(); ++k) {
    const Segment& s = h.def.keys[k].segments.front();
    auto* field = reinterpret_cast<uint8_t*>(h.record.data()) + s.position - 1;
    if (s.type != KeyType::kAutoIncrement || read_int_le(field, s.length) != 0) continue;
    sqlite3_stmt* st = nullptr;
    int rc = key_stmt(h, static_cast<int>(k), kStLast, true, st);
    if (rc != 0) return rc;
    int64_t highest = 0;
    rc = step_row(h, st, kEndOfFile);
    if (rc == 0) {
      uint8_t raw[8] = {0};
      if (sqlite3_column_bytes(st, 1) == s.length) {
        decode_to_buffer(h.def.keys[k], static_cast<const uint8_t*>(sqlite3_column_blob(st, 1)),
                         reinterpret_cast<char*>(raw));
      }
      highest = read_int_le(raw, s.length);
      sqlite3_reset(st);
    } else if (rc != kEndOfFile) {
      return rc;
    }
    const int64_t top = s.length == 8 ? INT64_MAX : (int64_t{1} << (8 * s.length - 1)) - 1;
    if (highest >= top) return kDuplicateKey;  // no higher value left
    write_int_le(field, s.length, std::max<int64_t>(highest, 0) + 1);
  }
  return 0;
}

bool needs_auto_increment(const Handle& h) {
  for (const KeyDef& kd : h.def.keys) {
    const Segment& s = kd.segments.front();
    if (s.type == KeyType::kAutoIncrement &&
        read_int_le(reinterpret_cast<const uint8_t*>(h.record.data()) + s.position - 1, s.length) ==
            0) {
      return true;
    }
  }
  return false;
}

// Binds record and keys to an insert or update and steps it.
int write_row(Handle& h, sqlite3_stmt* st, const uint8_t* rec, size_t len, int64_t id) {
  int rc = bind_bytes(st, 1, rec, len);
  for (size_t k = 0; k < h.def.keys.size() && rc == 0; ++k) {
    encode_from_record(h.def.keys[k], rec, h.new_keys[k]);
    rc = bind_bytes(st, static_cast<int>(k) + 2, h.new_keys[k].data(), h.new_keys[k].size());
  }
  if (rc == 0 && id != 0) rc = bind_id(st, static_cast<int>(h.def.keys.size()) + 2, id);
  if (rc != 0) return rc;
  rc = sqlite3_step(st);
  sqlite3_reset(st);
  return status_from_sqlite(rc);
}

int finish(Handle& h, bool began, int rc) {
  if (!began) return rc;
  if (rc == 0) rc = exec_simple(h, kStCommit);
  if (rc != 0) (void)exec_simple(h, kStRollback);
  return rc;
}

// The length of the record a write stores, or 0 when the buffer is short.
size_t write_length(const Call& c) {
  const size_t cap = c.data != nullptr ? *c.data_len : 0;
  if (cap < c.h->def.record_length) return 0;
  return c.h->def.variable ? cap : c.h->def.record_length;
}

void set_written_position(Call& c, int64_t id) {
  Handle& h = *c.h;
  h.pos.valid = true;
  h.pos.on_record = true;
  h.pos.id = id;
  h.pos.key_no = h.def.keys.empty() ? -1 : c.key_no;
  if (h.pos.key_no >= 0) h.pos.key = h.new_keys[static_cast<size_t>(c.key_no)];
  return_key(c);
}

// Inside the write transaction of an update: 43 when record id is gone,
// 10 when a key that may not change would change.
int check_fixed_keys(Handle& h, int64_t id, const uint8_t* rec) {
  sqlite3_stmt* old = nullptr;
  int rc = file_stmt(h, kStKeysOf, old);
  if (rc == 0) rc = bind_id(old, 1, id);
  if (rc == 0) rc = step_row(h, old, kInvalidRecordAddress);
  if (rc != 0) return rc;
  try {
    for (size_t k = 0; k < h.def.keys.size() && rc == 0; ++k) {
      const KeyDef& kd = h.def.keys[k];
      if (kd.modifiable) continue;
      encode_from_record(kd, rec, h.new_keys[k]);
      const int col = static_cast<int>(k) + 1;
      const auto* was = static_cast<const char*>(sqlite3_column_blob(old, col));
      if (static_cast<size_t>(sqlite3_column_bytes(old, col)) != kd.length ||
          std::memcmp(was, h.new_keys[k].data(), kd.length) != 0) {
        rc = kNotModifiable;
      }
    }
  } catch (...) {
    rc = kIoError;
  }
  sqlite3_reset(old);
  return rc;
}

}  // namespace

int op_insert(Call& c) noexcept {
  Handle& h = *c.h;
  if (h.read_only) return kAccessDenied;
  if (!h.def.keys.empty() && !valid_key(h, c.key_no)) return kInvalidKeyNumber;
  const size_t len = write_length(c);
  if (len == 0) return kDataBufferTooShort;
  int rc = check_key_buffer(c);
  sqlite3_stmt* st = nullptr;
  if (rc == 0) rc = file_stmt(h, kStInsert, st);
  if (rc != 0) return rc;
  try {
    h.record.assign(reinterpret_cast<const char*>(c.data), len);
    const bool auto_increment = needs_auto_increment(h);
    int64_t id = 0;
    {
      // A write's turn, from before its transaction to after it.
      const TurnScope turn(h, true);
      rc = turn.status;
      if (rc == 0) {
        rc = auto_increment ? exec_simple(h, kStBegin) : 0;
        const bool began = auto_increment && rc == 0;
        if (began) rc = fill_auto_increment(h);
        if (rc == 0)
          rc = write_row(h, st, reinterpret_cast<const uint8_t*>(h.record.data()), len, 0);
        id = sqlite3_last_insert_rowid(h.db);
        rc = finish(h, began, rc);
      }
    }
    if (rc != 0) return rc;
    // The auto-increment values go back into the caller's record.
    if (auto_increment) std::memcpy(c.data, h.record.data(), len);
    set_written_position(c, id);
    return 0;
  } catch (...) {
    return kIoError;
  }
}

int op_update(Call& c) noexcept {
  Handle& h = *c.h;
  if (h.read_only) return kAccessDenied;
  if (!h.pos.valid || !h.pos.on_record) return kInvalidPositioning;
  if (!h.def.keys.empty() && !valid_key(h, c.key_no)) return kInvalidKeyNumber;
  const size_t len = write_length(c);
  if (len == 0) return kDataBufferTooShort;
  int rc = check_key_buffer(c);
  if (rc != 0) return rc;
  const int64_t id = h.pos.id;
  bool temp = false;
  rc = guard_record(h, id, temp);
  if (rc != 0) return rc;
  {
    const TurnScope turn(h, true);
    rc = turn.status;
    if (rc == 0) rc = exec_simple(h, kStBegin);
    const bool began = rc == 0;
    if (rc == 0) rc = check_fixed_keys(h, id, c.data);
    sqlite3_stmt* st = nullptr;
    if (rc == 0) rc = file_stmt(h, kStUpdate, st);
    try {
      if (rc == 0) rc = write_row(h, st, c.data, len, id);
    } catch (...) {
      rc = kIoError;
    }
    rc = finish(h, began, rc);
  }
  release_after_write(h, id, temp, rc == 0);
  if (rc == 0) set_written_position(c, id);
  return rc;
}

int op_delete(Call& c) noexcept {
  Handle& h = *c.h;
  if (h.read_only) return kAccessDenied;
  if (!h.pos.valid || !h.pos.on_record) return kInvalidPositioning;
  if (!h.def.keys.empty() && !valid_key(h, c.key_no)) return kInvalidKeyNumber;
  const int64_t id = h.pos.id;
  bool temp = false;
  int rc = guard_record(h, id, temp);
  if (rc != 0) return rc;
  try {
    const TurnScope turn(h, true);
    rc = turn.status;
    // Next and previous continue from the deleted record's place on the
    // key named here.
    if (rc == 0 && !h.def.keys.empty() && h.pos.key_no != c.key_no) {
      rc = key_of_record(h, id, c.key_no, h.scratch_key);
      if (rc == 0) h.pos.key = h.scratch_key;
    }
    sqlite3_stmt* st = nullptr;
    if (rc == 0) rc = file_stmt(h, kStDelete, st);
    if (rc == 0) rc = bind_id(st, 1, id);
    if (rc == 0) {
      rc = status_from_sqlite(sqlite3_step(st));
      sqlite3_reset(st);
      if (rc == 0 && sqlite3_changes(h.db) == 0) rc = kInvalidRecordAddress;
    }
  } catch (...) {
    rc = kIoError;
  }
  release_after_write(h, id, temp, rc == 0);
  if (rc == 0) {
    h.pos.on_record = false;
    h.pos.key_no = h.def.keys.empty() ? -1 : c.key_no;
  }
  return rc;
}

// ------------------------------------------------------------------- stat
// Stat block, 16-bit little-endian unless said:
//   OFFSET       CONTENT
//   0            record length
//   2            page size
//   4            number of keys
//   6            number of records (32-bit)
//   10           file flags
//   12-15        0
//   16 + 16 s    per key segment s: +0 position, +2 length, +4 flags,
//                +10 extended key type, the rest 0
int op_stat(Call& c) noexcept {
  Handle& h = *c.h;
  uint32_t count = 0;
  int rc = reading(c, [&count](Call& in) { return record_count(*in.h, count); });
  if (rc != 0) return rc;
  try {
    std::string block(16, '\0');
    auto put16 = [&block](size_t at, uint16_t v) {
      block[at] = static_cast<char>(v & 0xFFu);
      block[at + 1] = static_cast<char>(v >> 8);
    };
    put16(0, h.def.record_length);
    put16(2, h.def.page_size);
    put16(4, static_cast<uint16_t>(h.def.keys.size()));
    put16(6, static_cast<uint16_t>(count & 0xFFFFu));
    put16(8, static_cast<uint16_t>(count >> 16));
    put16(10, h.def.file_flags);
    for (const KeyDef& kd : h.def.keys) {
      for (const Segment& s : kd.segments) {
        const size_t at = block.size();
        block.resize(at + 16, '\0');
        put16(at, s.position);
        put16(at + 2, s.length);
        put16(at + 4, s.flags);
        block[at + 10] = static_cast<char>(s.ext_type);
      }
    }
    const size_t cap = c.data != nullptr ? *c.data_len : 0;
    if (cap > 0) std::memcpy(c.data, block.data(), std::min(cap, block.size()));
    if (block.size() > cap) return kDataBufferTooShort;
    *c.data_len = static_cast<uint16_t>(block.size());
    // The key buffer receives the file's name, NUL-ended where room allows.
    std::string name = h.dos_path + '\0';
    name.resize(std::min(name.size(), c.key->size()));
    c.key->replace(0, name.size(), name);
    return 0;
  } catch (...) {
    return kIoError;
  }
}

}  // namespace platform::btrieve::detail
