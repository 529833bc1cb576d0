// bench_btrieve.cpp: the record manager against SQLite used directly with
// the same schema, statements and settings. Per open mode: N inserts of
// 204-byte records with one 10-byte string key (in random key order, each
// its own transaction), get first + get next over all of them, and get
// equal in random order, N or at least 100,000 (every record found again
// and again). Prints the times and the ratios; a benchmark,
// not a test.
//
// The two sides take turns run by run; the medians of the runs count.
//
//   bench_btrieve [records] [normal-mode records] [scratch directory] [runs]
// Defaults: 100000, 5000 (every normal-mode insert waits for the disk),
// $TMPDIR, 5.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/platform/btrieve/bench_records.h"
#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"

namespace {

using namespace bench_records;

constexpr size_t kMinProbes = 100000;

// Main builds one shuffled insert order and one shuffled probe order per open mode and hands both
// to the two runners, so each side does the same work on the same records. Each runner times
// insert, scan and equal lookups in that order, since the reads need the records that the inserts
// stored, and returns a Times. The report then sets the two side by side and compares their
// checksums, which agree when both sides read the same records.
struct Times {
  double insert_s = 0;
  double scan_s = 0;
  double equal_s = 0;
  long checked = 0;  // records seen, so nothing is optimised away
};

// ------------------------------------------------------ record manager
Times run_record_manager(const std::vector<uint32_t>& order, const std::vector<uint32_t>& probes,
                         int mode) {
  Times t;
  std::string pos(bt::kPosBlockBytes, ' ');
  std::string key = "BENCH.BTV ";
  uint16_t len = 0;
  if (!create_and_open(pos, key, len, mode)) {
    std::fprintf(stderr, "bench_btrieve: cannot create or open BENCH.BTV\n");
    std::exit(1);
  }
  std::string rec(kRecordBytes, '\0');
  std::string k(kKeyBytes, '\0');
  double start = now_s();
  for (const uint32_t n : order) {
    // Building the record is inside the timed span here and in the raw run, so its cost falls on
    // both sides alike.
    rec = record_for(n);
    // The length goes in by reference and may come back changed, so it is set again before each
    // call.
    len = kRecordBytes;
    if (bt::call(bt::kInsert, pos, reinterpret_cast<uint8_t*>(rec.data()), len, k, 0) != 0)
      std::exit(1);
  }
  t.insert_s = now_s() - start;
  start = now_s();
  len = kRecordBytes;
  // Any non-zero status ends the scan, not just the end of the file; a scan cut short shows up
  // later as a checksum difference.
  for (int rc = bt::call(bt::kGetFirst, pos, reinterpret_cast<uint8_t*>(rec.data()), len, k, 0);
       rc == 0;
       rc = bt::call(bt::kGetNext, pos, reinterpret_cast<uint8_t*>(rec.data()), len, k, 0)) {
    // Adds the first byte after the key, a filler letter derived from the number: record 3 adds
    // 'd', which is 100.
    t.checked += rec[kKeyBytes];
    len = kRecordBytes;
  }
  t.scan_s = now_s() - start;
  start = now_s();
  for (const uint32_t n : probes) {
    k = key_text(n);
    len = kRecordBytes;
    if (bt::call(bt::kGetEqual, pos, reinterpret_cast<uint8_t*>(rec.data()), len, k, 0) != 0)
      std::exit(1);
    t.checked += rec[kKeyBytes];
  }
  t.equal_s = now_s() - start;
  (void)bt::call(bt::kClose, pos, nullptr, len, k, 0);
  return t;
}

// --------------------------------------------------------- raw SQLite
sqlite3_stmt* prep(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  // The persistent flag tells SQLite that the statement will be kept and reused many times.
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "bench_btrieve: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
  return st;
}

Times run_raw(const std::string& path, const std::vector<uint32_t>& order,
              const std::vector<uint32_t>& probes, const char* sync) {
  Times t;
  // A database left in the directory would still hold its keys, and the unique index would refuse
  // them.
  fs::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_busy_timeout(db, 1000);
  // No explicit transaction is opened later, so SQLite commits each insert by itself, under the
  // synchronous setting chosen here.
  const std::string pragmas =
      std::string("PRAGMA synchronous = ") + sync +
      "; PRAGMA journal_mode = TRUNCATE;"
      "CREATE TABLE records (id INTEGER PRIMARY KEY, rec BLOB NOT NULL, k0 BLOB NOT NULL);"
      "CREATE UNIQUE INDEX records_k0 ON records (k0);";
  sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = prep(db, "INSERT INTO records (rec, k0) VALUES (?1, ?2)");
  sqlite3_stmt* first = prep(db, "SELECT id, rec, k0 FROM records ORDER BY k0, id LIMIT 1");
  // Continues just after the row last read, by key and then id, so each step is a fresh index
  // search and not one long open cursor.
  sqlite3_stmt* next =
      prep(db, "SELECT id, rec, k0 FROM records WHERE (k0, id) > (?1, ?2) ORDER BY k0, id LIMIT 1");
  sqlite3_stmt* equal =
      prep(db, "SELECT id, rec, k0 FROM records WHERE k0 = ?1 ORDER BY k0, id LIMIT 1");
  std::string rec(kRecordBytes, '\0');
  std::string k(kKeyBytes, '\0');
  double start = now_s();
  for (const uint32_t n : order) {
    rec = record_for(n);
    // SQLITE_STATIC makes SQLite use the buffer in place, so rec must stay unchanged until the
    // step is done. The key is bound from the same buffer because a record begins with its key.
    sqlite3_bind_blob(ins, 1, rec.data(), kRecordBytes, SQLITE_STATIC);
    sqlite3_bind_blob(ins, 2, rec.data(), kKeyBytes, SQLITE_STATIC);
    if (sqlite3_step(ins) != SQLITE_DONE) std::exit(1);
    // A statement must be reset before new values can be bound to it.
    sqlite3_reset(ins);
  }
  t.insert_s = now_s() - start;
  start = now_s();
  sqlite3_stmt* st = first;
  int64_t id = 0;
  // The first pass runs the get-first statement; after that st stays on the get-next one, bound to
  // the key and id just read, until no row is left.
  while (sqlite3_step(st) == SQLITE_ROW) {
    id = sqlite3_column_int64(st, 0);
    // Column pointers end with the reset below, so record and key are copied out first.
    std::copy_n(static_cast<const char*>(sqlite3_column_blob(st, 1)), kRecordBytes, rec.data());
    k.assign(static_cast<const char*>(sqlite3_column_blob(st, 2)), kKeyBytes);
    t.checked += rec[kKeyBytes];
    sqlite3_reset(st);
    st = next;
    sqlite3_bind_blob(st, 1, k.data(), kKeyBytes, SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, id);
  }
  sqlite3_reset(st);
  t.scan_s = now_s() - start;
  start = now_s();
  for (const uint32_t n : probes) {
    k = key_text(n);
    sqlite3_bind_blob(equal, 1, k.data(), kKeyBytes, SQLITE_STATIC);
    if (sqlite3_step(equal) != SQLITE_ROW) std::exit(1);
    std::copy_n(static_cast<const char*>(sqlite3_column_blob(equal, 1)), kRecordBytes, rec.data());
    t.checked += rec[kKeyBytes];
    sqlite3_reset(equal);
  }
  t.equal_s = now_s() - start;
  // sqlite3_close refuses to close a connection that still has unfinalized statements.
  for (sqlite3_stmt* s : {ins, first, next, equal}) sqlite3_finalize(s);
  sqlite3_close(db);
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The medians of the runs, figure by figure.
Times medians(const std::vector<Times>& runs) {
  std::vector<double> ins, scan, equal;
  for (const Times& t : runs) {
    ins.push_back(t.insert_s);
    scan.push_back(t.scan_s);
    equal.push_back(t.equal_s);
  }
  Times m;
  m.insert_s = median(ins);
  m.scan_s = median(scan);
  m.equal_s = median(equal);
  m.checked = runs.front().checked;
  return m;
}

void report(const char* mode, long n, long probes, int rounds, const Times& rm, const Times& raw) {
  auto line = [](const char* what, long ops, double a, double b) {
    std::printf("  %-22s %9.3f s %8.2f us/op   raw %9.3f s %8.2f us/op   ratio %5.2f\n", what, a,
                a * 1e6 / static_cast<double>(ops), b, b * 1e6 / static_cast<double>(ops), a / b);
  };
  std::printf("%s, %ld records of %u bytes, %ld get equals, medians of %d runs each:\n", mode, n,
              unsigned{kRecordBytes}, probes, rounds);
  line("insert", n, rm.insert_s, raw.insert_s);
  line("get first + get next", n, rm.scan_s, raw.scan_s);
  line("get equal (random)", probes, rm.equal_s, raw.equal_s);
  if (rm.checked != raw.checked)
    std::printf("  (checksums differ: %ld %ld)\n", rm.checked, raw.checked);
}

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 100000;
  const long n_normal = argc > 2 ? std::atol(argv[2]) : 5000;
  const fs::path dir = scratch_dir(argc, argv, 3, "bench_btrieve");
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
  fs::create_directories(dir);
  if (n <= 0 || n_normal < 0 || rounds <= 0 ||
      platform::dos::set_drive_map("C=" + dir.string()) != 0) {
    std::fprintf(stderr,
                 "usage: bench_btrieve [records] [normal-mode records] [scratch directory] "
                 "[runs]\n");
    return 2;
  }
  struct Mode {
    const char* name;
    int open_mode;
    const char* sync;
    long records;
  };
  const Mode modes[] = {{"accelerated (synchronous=OFF)", -1, "OFF", n},
                        {"normal (synchronous=NORMAL)", 0, "NORMAL", n_normal}};
  for (const Mode& m : modes) {
    if (m.records == 0) continue;
    std::vector<uint32_t> order(static_cast<size_t>(m.records));
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i * 7 + 3);
    std::mt19937 rng(1992);
    std::shuffle(order.begin(), order.end(), rng);
    // At least kMinProbes get equals, so the few records of the normal mode
    // still make a sample that the clock can tell apart.
    std::vector<uint32_t> probes;
    while (probes.size() < kMinProbes) {
      std::vector<uint32_t> round = order;
      std::shuffle(round.begin(), round.end(), rng);
      probes.insert(probes.end(), round.begin(), round.end());
    }
    // Run by run, the record manager and raw SQLite take turns, each going
    // first in every other round, so the page cache and the clock speed
    // favour neither side; the medians count.
    std::vector<Times> rm, raw;
    for (int i = 0; i < rounds; ++i) {
      for (int half = 0; half < 2; ++half) {
        if ((half == 0) == (i % 2 == 0)) {
          rm.push_back(run_record_manager(order, probes, m.open_mode));
        } else {
          raw.push_back(run_raw((dir / "raw.db").string(), order, probes, m.sync));
        }
      }
    }
    report(m.name, m.records, static_cast<long>(probes.size()), rounds, medians(rm), medians(raw));
  }
  fs::remove_all(dir);
  return 0;
}
