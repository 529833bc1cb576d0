// journal.cpp: whether the rollback journal beside a record-manager file is
// live, the judge platform/dos asks before a DOS delete, rename, copy or
// replace of the file (each refuses a file whose journal a rollback would
// still play back: it would part the file from its journal or copy it half
// written).
#include <sqlite3.h>

#include <string>

#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"

namespace platform::btrieve {
namespace {

// SQLite's own test, made as any reader makes it: the first read of a
// read-only connection looks at the journal under the database's shared
// lock. A hot journal (synced by a writer that is gone, none holding the
// database) cannot be played back read-only and answers READONLY_ROLLBACK;
// a journal SQLite ignores (its header never synced, so still zero, as a
// writer killed before its commit's sync leaves it, or beside an empty
// database) lets the read through, and so does a file that turns out to be
// no database once the journal was passed over. A lock held elsewhere (a
// writer at work) and a look that fails count as live. Nothing is changed:
// a hot journal stays for the record manager's next open to play back.
bool journal_live(const std::string& host_path) noexcept {
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(host_path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  (void)sqlite3_close(db);
  const int primary = rc & 0xFF;
  return primary != SQLITE_OK && primary != SQLITE_NOTADB;
}

}  // namespace

void attach_to_dos() noexcept {
  dos::set_journal_judge(journal_live);
}

}  // namespace platform::btrieve
