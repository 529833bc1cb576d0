// record_file_fuzz.cpp: a record-manager file damaged on a network drive
// or by another program, opened and used through the record manager.
// The first input byte chooses the damage:
//   0  the whole file is the rest of the input (random pages, anything)
//   1  a sound file (one of two templates, byte 1) with patches laid over
//      it: each patch is an offset (3 bytes), a length (1 byte; 0 cuts the
//      file there) and that many bytes
//   2  a sound file with a wrong schema: each edit is an opcode byte and
//      its operands, run as a fixed statement with bound values (the
//      input never becomes SQL text)
// Byte 1 also chooses the open mode (bits 1 and up). The file is then
// opened and read along every key, read directly,
// stepped through, written and closed. Every call answers one of the
// record manager's statuses and never fills more than the buffer.
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"
#include "tests/fuzz/fuzz_support.h"

namespace bt = platform::btrieve;
namespace fs = std::filesystem;

namespace {

// Open modes: accelerated, read-only, exclusive. The modes that flush
// every write to the disk read the file the same way, only slower.
constexpr int kAccelerated = -1;
constexpr int kOpenModes[] = {kAccelerated, -2, -4};

const std::set<int> kStatuses = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 18, 20,
                                 21, 22, 23, 26, 27, 28, 29, 30, 43, 46, 59, 84, 85, 94};

struct Call {
  std::string pos = std::string(bt::kPosBlockBytes, ' ');

  int op(int code, std::string& data, std::string& key, int key_no) {
    uint16_t len = static_cast<uint16_t>(data.size());
    const int rc = bt::call(code, pos, reinterpret_cast<uint8_t*>(data.data()), len, key, key_no);
    FUZZ_CHECK(kStatuses.count(rc) == 1);
    FUZZ_CHECK(len <= data.size());
    if (rc == 0) data.resize(len);
    return rc;
  }
};

void put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

// Key description: position, length, flags, extended type.
std::string key_spec(uint16_t pos, uint16_t len, uint16_t flags, uint8_t type) {
  std::string k(16, '\0');
  put16(k, 0, pos);
  put16(k, 2, len);
  put16(k, 4, static_cast<uint16_t>(flags | (type != 0 ? 0x100 : 0)));
  k[10] = static_cast<char>(type);
  return k;
}

std::string file_spec(uint16_t rec_len, uint16_t keys, uint16_t flags) {
  std::string b(16, '\0');
  put16(b, 0, rec_len);
  put16(b, 2, 512);
  put16(b, 4, keys);
  put16(b, 10, flags);
  return b;
}

const fs::path& drive() {
  static const fs::path dir = [] {
    fs::path d = fuzz::scratch_dir() / "rm";
    fs::create_directories(d);
    FUZZ_CHECK(platform::dos::set_drive_map("C=" + d.string()) == 0);
    return d;
  }();
  return dir;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void remove_file(const std::string& name) {
  for (const char* side : {"", "-journal", "-lock"}) fs::remove(drive() / (name + side));
}

// Template 0: fixed records of 40 bytes; key 0 a unique string, key 1 a
// modifiable integer with duplicates, key 2 a string and a float.
// Template 1: variable-length records; key 0 auto-increment, key 1 a
// string with duplicates.
std::string make_template(int which) {
  const std::string name = "TMPL" + std::to_string(which) + ".BTV";
  remove_file(name);
  std::string block;
  if (which == 0) {
    block = file_spec(40, 3, 8) + key_spec(1, 10, 0, 0) + key_spec(11, 2, 3, 1) +
            key_spec(13, 4, 0x11, 0) + key_spec(17, 4, 1, 2);
  } else {
    block = file_spec(20, 2, 9) + key_spec(1, 4, 0, 15) + key_spec(5, 8, 1, 0);
  }
  Call c;
  std::string key = name + " ";
  FUZZ_CHECK(c.op(bt::kCreate, block, key, 0) == 0);
  key = name + " ";
  std::string none;
  FUZZ_CHECK(c.op(bt::kOpen, none, key, kAccelerated) == 0);
  for (int i = 0; i < 24; ++i) {
    std::string rec(which == 0 ? 40 : 20 + i * 7, static_cast<char>('a' + i % 26));
    if (which == 0) {
      rec.replace(0, 10, "KEY" + std::to_string(1000 + i * 37) + "   ");
      put16(rec, 10, static_cast<uint16_t>(i % 5 - 2));
    } else {
      rec.replace(0, 4, std::string(4, '\0'));
    }
    std::string k(64, '\0');
    FUZZ_CHECK(c.op(bt::kInsert, rec, k, 0) == 0);
  }
  FUZZ_CHECK(c.op(bt::kClose, none, key, 0) == 0);
  bt::reset_all();
  std::string bytes = read_bytes(drive() / name);
  remove_file(name);
  return bytes;
}

const std::string& template_file(int which) {
  static const std::string t0 = make_template(0);
  static const std::string t1 = make_template(1);
  return which == 0 ? t0 : t1;
}

std::string patched(std::string file, std::string_view patches) {
  while (patches.size() >= 4 && !file.empty()) {
    const size_t off = (static_cast<uint8_t>(patches[0]) | (static_cast<uint8_t>(patches[1]) << 8) |
                        (static_cast<uint8_t>(patches[2]) << 16)) %
                       file.size();
    const size_t len = static_cast<uint8_t>(patches[3]);
    patches.remove_prefix(4);
    if (len == 0) {
      file.resize(off);
      continue;
    }
    const std::string_view bytes = patches.substr(0, len);
    patches.remove_prefix(bytes.size());
    file.replace(off, std::min(bytes.size(), file.size() - off), bytes);
  }
  return file;
}

// The schema edits: fixed statements, the input's values bound.
constexpr const char* kEdits[] = {
    "UPDATE btrieve_file SET record_length = ?1",
    "UPDATE btrieve_file SET key_count = ?1",
    "UPDATE btrieve_file SET file_flags = ?1, page_size = ?2",
    "UPDATE btrieve_key SET position = ?2 WHERE rowid = ?1",
    "UPDATE btrieve_key SET length = ?2 WHERE rowid = ?1",
    "UPDATE btrieve_key SET flags = ?2, ext_type = ?3 WHERE rowid = ?1",
    "UPDATE btrieve_key SET key_no = ?2, segment_no = ?3 WHERE rowid = ?1",
    "DELETE FROM btrieve_key WHERE rowid = ?1",
    "INSERT OR REPLACE INTO btrieve_key VALUES (?1, ?2, ?3, ?1 + ?2, ?3, 0)",
    "DELETE FROM btrieve_file",
    "INSERT INTO btrieve_file VALUES (?1, ?2, 0, ?3, 0)",
    "UPDATE records SET rec = zeroblob(?2) WHERE id = ?1",
    "UPDATE records SET rec = substr(rec, 1, ?2) WHERE id = ?1",
    "UPDATE records SET k0 = zeroblob(?2) WHERE id = ?1",
    "UPDATE records SET k1 = NULL WHERE id = ?1",
    "UPDATE records SET rec = 'text', k0 = 12 WHERE id = ?1",
    "UPDATE records SET id = ?2 WHERE id = ?1",
    "DELETE FROM records WHERE id = ?1",
    "DROP INDEX IF EXISTS records_k1",
    "DROP TABLE IF EXISTS btrieve_key",
    "DROP TABLE IF EXISTS records",
    "ALTER TABLE records ADD COLUMN k9 BLOB",
    "ALTER TABLE records RENAME COLUMN k0 TO kx",
    "CREATE TABLE IF NOT EXISTS btrieve_extra (x)",
    "PRAGMA user_version = 7",
    "PRAGMA application_id = 0",
};

void edit_schema(const fs::path& path, std::string_view edits) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  // One transaction, never flushed: the edits are damage, not data.
  sqlite3_exec(db, "PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
  while (edits.size() >= 4) {
    const size_t which = static_cast<uint8_t>(edits[0]) % std::size(kEdits);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kEdits[which], -1, &st, nullptr) == SQLITE_OK && st != nullptr) {
      for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
        sqlite3_bind_int(st, i, static_cast<int8_t>(edits[static_cast<size_t>(i)]) * 3);
      while (sqlite3_step(st) == SQLITE_ROW) {
      }
    }
    sqlite3_finalize(st);
    edits.remove_prefix(4);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Reads along a key from both ends; a damaged file may end a walk early.
void walk(Call& c, int key_no, bool key_only) {
  const int bias = key_only ? 50 : 0;
  for (int start : {bt::kGetFirst, bt::kGetLast}) {
    std::string key(255, '\0');
    std::string rec(300, '\0');
    int rc = c.op(start + bias, rec, key, key_no);
    for (int n = 0; rc == 0 && n < 40; ++n) {
      rec.assign(300, '\0');
      rc =
          c.op((start == bt::kGetFirst ? bt::kGetNext : bt::kGetPrevious) + bias, rec, key, key_no);
    }
  }
}

void use_file(const std::string& name, int mode) {
  Call c;
  std::string key = name + " ";
  std::string none;
  if (c.op(bt::kOpen, none, key, mode) != 0) return;
  std::string stat(400, '\0');
  std::string stat_key(80, '\0');
  (void)c.op(bt::kStat, stat, stat_key, 0);
  for (int k = -1; k <= 4; ++k) walk(c, k, k == 1);
  for (const char* wanted : {"KEY1037   ", "KEY", "", "\xff\xff"}) {
    std::string k(wanted, std::strlen(wanted));
    k.resize(10, ' ');
    std::string rec(300, '\0');
    (void)c.op(bt::kGetEqual, rec, k, 0);
    rec.assign(300, '\0');
    (void)c.op(bt::kGetGreaterOrEqual, rec, k, 0);
  }
  std::string rec(300, '\0');
  for (int n = 0; n < 40 && c.op(bt::kStepNext, rec, key, 0) == 0; ++n) rec.assign(300, '\0');
  std::string address(4, '\0');
  address[0] = 3;
  rec.assign(300, '\0');
  rec.replace(0, 4, address);
  (void)c.op(bt::kGetDirect, rec, key, 0);
  std::string fresh(40, 'z');
  std::string k(64, '\0');
  if (c.op(bt::kInsert, fresh, k, 0) == 0) {
    fresh.assign(40, 'y');
    (void)c.op(bt::kUpdate, fresh, k, 0);
    (void)c.op(bt::kDelete, none, k, 0);
  }
  (void)c.op(bt::kClose, none, key, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const fs::path& dir = drive();
  const std::string name = "DAMAGED.BTV";
  const std::string_view rest = fuzz::as_text(data + 2, size - 2);
  const fs::path path = dir / name;
  switch (data[0] % 3) {
    case 0:
      write_bytes(path, rest);
      break;
    case 1:
      write_bytes(path, patched(template_file(data[1] % 2), rest));
      break;
    default:
      write_bytes(path, template_file(data[1] % 2));
      edit_schema(path, rest);
      break;
  }
  use_file(name, kOpenModes[(data[1] >> 1) % std::size(kOpenModes)]);
  bt::reset_all();
  remove_file(name);
  return 0;
}
