// The numbered file channels: sequential input and output, random
// records, binary bytes, the open errors, read-only files, sharing
// between processes, and whole-file replacement under an open channel.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "tests/platform/dos/dos_test_support.h"

namespace {

using namespace platform::dos;
namespace fs = std::filesystem;

// The tests open numbered channels on files of the mapped drives, work on them through the channel
// calls, and compare status numbers and the bytes on the host. Where a mode is written as a hex
// number, the sharing table below shows its parts: the first digit is the sharing rule, the second
// the access (1 read, 2 write, 3 both), and the last two the kind of file.
class Channels : public dos_test::DosDrives {};

TEST_F(Channels, LineInputSplitsOnCrLfAndLf) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // "\r\n\n" holds two empty lines, one ended by CR LF and one by LF alone. The NUL row gives its
  // length explicitly, since a plain literal would end at the NUL.
  const Case cases[] = {
      {"ONE\r\nTWO\r\n", {"ONE", "TWO"}},
      {"ONE\nTWO\n", {"ONE", "TWO"}},
      {"ONE\r\nTWO", {"ONE", "TWO"}},  // a final line without terminator
      {"\r\n\n", {"", ""}},
      {"A\rB\n", {"A\rB"}},  // a lone CR stays in the line
      {std::string("N\0L\n", 4), {std::string("N\0L", 3)}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    put("IN.TXT", c.bytes);
    ASSERT_EQ(open_file(1, "C:\\IN.TXT", 0x4001, 4096), 0);
    std::string line;
    for (const std::string& want : c.lines) {
      // The end must not be reported while a line is still to come, even an empty one or a last
      // one without terminator.
      EXPECT_FALSE(at_end(1));
      ASSERT_EQ(line_input(1, line), 0);
      EXPECT_EQ(line, want);
    }
    EXPECT_TRUE(at_end(1));
    EXPECT_EQ(line_input(1, line), 62);  // input past end of file
    ASSERT_EQ(close_file(1), 0);
  }
}

TEST_F(Channels, LongLineCrossesReadChunks) {
  // The line is far longer than the 16 given at the open, so it must be joined from pieces;
  // reading END afterwards shows that no byte was lost or read twice.
  const std::string longline(3000, 'x');
  put("IN.TXT", longline + "\r\nEND\r\n");
  ASSERT_EQ(open_file(1, "C:\\IN.TXT", kModeInput, 16), 0);
  std::string line;
  ASSERT_EQ(line_input(1, line), 0);
  EXPECT_EQ(line, longline);
  ASSERT_EQ(line_input(1, line), 0);
  EXPECT_EQ(line, "END");
}

TEST_F(Channels, OutputAndAppend) {
  // The last argument of print_text decides about the line end: "A" goes out bare and "B" with CR
  // LF, giving one line.
  ASSERT_EQ(open_file(2, "c:\\log.txt", kModeOutput, 0), 0);
  ASSERT_EQ(print_text(2, "A", false), 0);
  ASSERT_EQ(print_text(2, "B", true), 0);
  ASSERT_EQ(close_file(2), 0);
  EXPECT_EQ(get("LOG.TXT"), "AB\r\n");  // created in upper case
  ASSERT_EQ(open_file(2, "C:\\LOG.TXT", kModeAppend, 0), 0);
  ASSERT_EQ(print_text(2, "C", true), 0);
  ASSERT_EQ(close_file(2), 0);
  EXPECT_EQ(get("LOG.TXT"), "AB\r\nC\r\n");
  ASSERT_EQ(open_file(2, "C:\\LOG.TXT", kModeOutput, 0), 0);  // output empties it
  ASSERT_EQ(close_file(2), 0);
  EXPECT_EQ(get("LOG.TXT"), "");
}

TEST_F(Channels, RandomRecordsByNumber) {
  // With a record length of 10, record n starts at byte (n - 1) * 10, and records count from 1.
  ASSERT_EQ(open_file(3, "C:\\REC.DAT", 0x4304, 10), 0);
  ASSERT_EQ(write_at(3, 3, "THIRD"), 0);
  ASSERT_EQ(write_at(3, 1, "FIRST....."), 0);
  // The last one is the record used last, here 1, and not the last in the file, so this fills the
  // gap at record 2.
  ASSERT_EQ(write_at(3, -1, "SECOND...."), 0);  // the record after the last one
  int64_t size = 0;
  ASSERT_EQ(file_size(3, size), 0);
  // Record 3 starts at byte 20 and only its 5 bytes were written, so the size is 25: a short
  // record is not padded in the file. Reading it back below fills it up with NULs.
  EXPECT_EQ(size, 25);
  std::string rec;
  ASSERT_EQ(read_at(3, 2, 10, rec), 0);
  EXPECT_EQ(rec, "SECOND....");
  ASSERT_EQ(read_at(3, 3, 10, rec), 0);
  EXPECT_EQ(rec, std::string("THIRD") + std::string(5, '\0'));
  ASSERT_EQ(read_at(3, 9, 10, rec), 0);
  EXPECT_EQ(rec, std::string(10, '\0'));  // GET past the end gives NULs
  EXPECT_EQ(read_at(3, 0, 10, rec), 63);
  EXPECT_EQ(seek(3, 0), 63);
  // Multiplied by the record length of 10 this passes the int64_t range, so the limit must be
  // checked before the offset is computed; a wrapped offset would reach some other record.
  const int64_t too_far = INT64_MAX / 4;  // its byte offset does not fit
  EXPECT_EQ(read_at(3, too_far, 10, rec), 63);
  EXPECT_EQ(write_at(3, too_far, "X"), 63);
  EXPECT_EQ(seek(3, INT64_MAX), 63);
  EXPECT_EQ(write_at(3, 1, "ELEVEN....."), 59);  // longer than the record
  ASSERT_EQ(seek(3, 2), 0);
  // position counts bytes, not records: record 2 starts at (2 - 1) * 10 = 10.
  EXPECT_EQ(position(3), 10);
  EXPECT_EQ(print_text(3, "x", true), 54);
}

TEST_F(Channels, BinaryBytesAtPositions) {
  ASSERT_EQ(open_file(4, "C:\\BIN.DAT", 0x4320, 0), 0);
  // Binary positions are byte offsets from 0, unlike record numbers, where 0 is refused with 63.
  ASSERT_EQ(write_at(4, 0, "0123456789"), 0);
  std::string got;
  ASSERT_EQ(read_at(4, 3, 4, got), 0);
  EXPECT_EQ(got, "3456");
  EXPECT_EQ(position(4), 7);
  // -1 goes on at the current position 7, where only three of the ten bytes asked for are left. A
  // binary read returns them without NUL padding.
  ASSERT_EQ(read_at(4, -1, 10, got), 0);
  EXPECT_EQ(got, "789");  // short at the end
  EXPECT_TRUE(at_end(4));
  std::string line;
  EXPECT_EQ(line_input(4, line), 54);
}

TEST_F(Channels, WholeFileReplacedUnderAnOpenChannel) {
  put("DC.DAT", "old bytes");
  ::chmod((c_ / "DC.DAT").c_str(), 0664);
  ASSERT_EQ(open_file(4, "C:\\DC.DAT", 0x2320, 0), 0);  // read/write, deny write
  // This descriptor stays on the old file, which shows that the replacement is a new file put
  // under the name and not new bytes written into the old one.
  const int reader = ::open((c_ / "DC.DAT").c_str(), O_RDONLY);
  // The last argument masks the permissions of the old file: 0664 & 0770 = 0660.
  ASSERT_EQ(replace_contents(4, "new", 0770), 0);
  EXPECT_EQ(get("DC.DAT"), "new");
  struct stat st {};
  ASSERT_EQ(::stat((c_ / "DC.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);  // others' bits dropped
  char old[9] = {};
  EXPECT_EQ(::pread(reader, old, sizeof old, 0), 9);  // a reader of the old file reads it whole
  ::close(reader);
  std::string got;
  ASSERT_EQ(read_at(4, 0, 10, got), 0);
  EXPECT_EQ(got, "new");
  // The new file holds the channel's deny-write: another writer is refused.
  EXPECT_EQ(open_file(5, "C:\\DC.DAT", 0x4320, 0), 70);
  ASSERT_EQ(open_file(5, "C:\\DC.DAT", 0x4120, 0), 0);  // a reader gets in
  // An update that gives a status, or asks no write, leaves the file.
  EXPECT_EQ(update_contents(4, [](std::string&, bool&) { return 61; }), 61);
  // The callback changes the image in memory, but with write set to false the change is dropped
  // and the status is still 0.
  EXPECT_EQ(update_contents(4,
                            [](std::string& image, bool& write) {
                              image += "x";
                              write = false;
                              return 0;
                            }),
            0);
  EXPECT_EQ(get("DC.DAT"), "new");
  // Channel 5 has read access only, so the update is refused although the callback itself would
  // return 0.
  EXPECT_EQ(update_contents(5, [](std::string&, bool&) { return 0; }), 70);  // read-only channel
  EXPECT_EQ(replace_contents(9, "x"), 52);
  ASSERT_EQ(close_file(5), 0);
  ASSERT_EQ(close_file(4), 0);

  // Replaced by another open: refresh_channel and update_contents move the
  // channel onto the file as it is now.
  ASSERT_EQ(open_file(4, "C:\\DC.DAT", 0x4320, 0), 0);
  // Both channels deny nothing, so channel 5 may replace the file while channel 4 has it open.
  ASSERT_EQ(open_file(5, "C:\\DC.DAT", 0x4320, 0), 0);
  ASSERT_EQ(replace_contents(5, "fifth"), 0);
  // Until this call channel 4 is still on the file that was replaced.
  ASSERT_EQ(refresh_channel(4), 0);
  ASSERT_EQ(read_at(4, 0, 10, got), 0);
  EXPECT_EQ(got, "fifth");
  ASSERT_EQ(replace_contents(5, "again"), 0);
  // No refresh comes first, so the update itself must start from "again" and not from the "fifth"
  // that channel 4 last saw. The callback leaves write alone, and the image is written.
  ASSERT_EQ(update_contents(4,
                            [](std::string& image, bool&) {
                              image += "+4";
                              return 0;
                            }),
            0);
  EXPECT_EQ(get("DC.DAT"), "again+4");
}

TEST_F(Channels, OpenErrors) {
  put("EXISTS.DAT", "x");
  fs::create_directories(c_ / "ADIR");
  struct Case {
    int file_no;
    const char* path;
    uint16_t mode;
    int result;
  };
  const Case cases[] = {
      {0, "C:\\EXISTS.DAT", kModeInput, 52},
      {256, "C:\\EXISTS.DAT", kModeInput, 52},
      {1, "C:\\EXISTS.DAT", 0x03, 54},    // no such file mode
      {1, "C:\\EXISTS.DAT", 0x7020, 54},  // no such sharing mode
      {1, "C:\\MISSING.DAT", kModeInput, 53},
      {1, "C:\\MISSING.DAT", 0x4120, 53},  // binary read access needs the file
      {1, "C:\\ADIR", kModeBinary, 75},
      {1, "C:\\NOSUCH\\X.DAT", kModeOutput, 76},
      {1, "E:\\X.DAT", kModeOutput, 68},
      {1, "N:\\X.DAT", kModeOutput, 71},
      {1, "C:\\BAD|NAME", kModeOutput, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(open_file(c.file_no, c.path, c.mode, 0), c.result);
    // A failed open must leave the channel free, or the next row would meet 55 instead of its own
    // error.
    EXPECT_FALSE(is_open(1));
  }
  EXPECT_EQ(free_file(), 1);
  ASSERT_EQ(open_file(1, "C:\\EXISTS.DAT", kModeInput, 0), 0);
  EXPECT_EQ(free_file(), 2);
  EXPECT_EQ(open_file(1, "C:\\EXISTS.DAT", kModeInput, 0), 55);
  EXPECT_EQ(close_file(1), 0);
  EXPECT_EQ(close_file(1), 52);
}

// Root passes the host's permission bits, so the refusal has to come from a check of the DOS
// attribute before the file is touched.
TEST_F(Channels, ReadOnlyFileIsNotWrittenEvenByRoot) {
  put("RO.DAT", "keep");
  ASSERT_EQ(set_attr("C:\\RO.DAT", kAttrReadOnly), 0);
  EXPECT_EQ(open_file(1, "C:\\RO.DAT", kModeOutput, 0), 70);
  EXPECT_EQ(open_file(1, "C:\\RO.DAT", kModeAppend, 0), 70);
  EXPECT_EQ(open_file(1, "C:\\RO.DAT", 0x4320, 0), 70);  // write access asked for
  EXPECT_EQ(get("RO.DAT"), "keep");
  // Without an access clause the run time falls back to reading it.
  ASSERT_EQ(open_file(1, "C:\\RO.DAT", 0x4020, 0), 0);
  std::string got;
  ASSERT_EQ(read_at(1, 0, 4, got), 0);
  EXPECT_EQ(got, "keep");
  // The fallback gave a channel for reading only; the write is refused there and not silently
  // dropped.
  EXPECT_EQ(write_at(1, 0, "lost"), 70);
  EXPECT_EQ(get("RO.DAT"), "keep");
}

// ENOSPC becomes status 61, disk full.
long failing_write(int, const void*, unsigned long) {
  errno = ENOSPC;
  return -1;
}

TEST_F(Channels, DiskFullIsReported) {
  ASSERT_EQ(open_file(1, "C:\\OUT.TXT", kModeOutput, 0), 0);
  ASSERT_EQ(open_file(2, "C:\\OUT.BIN", kModeBinary, 0), 0);
  // Set only after both opens, so that the failure falls on the writes. print_text must report it
  // at once and not leave it to the close.
  host_calls().write = failing_write;
  EXPECT_EQ(print_text(1, "x", true), 61);
  EXPECT_EQ(write_at(2, 0, "x"), 61);
}

// Runs action while another process holds path open in holder_mode.
int while_other_process_holds(const std::string& path, uint16_t holder_mode,
                              const std::function<int()>& action) {
  // One pipe tells the parent that the child has tried its open, the other tells the child to end.
  // The file is thus held for the whole time the action runs.
  int ready[2] = {-1, -1};
  int done[2] = {-1, -1};
  if (::pipe(ready) != 0 || ::pipe(done) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child keeps the file on channel 9, and its open is made after the fork, so the hold
    // belongs to the other process.
    char c = open_file(9, path, holder_mode, 0) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  (void)!::read(ready[0], &c, 1);
  // -2 means that the holder could not open the file, and -1 above that there was no pipe. Neither
  // is an expected result in the tables, so such a row fails.
  const int rc = c == 'y' ? action() : -2;
  (void)!::write(done[1], "x", 1);
  // Waiting for the child to end makes sure that its hold on the file is gone before the next row
  // starts.
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  return rc;
}

int open_while_other_process_holds(const std::string& path, uint16_t holder_mode,
                                   uint16_t other_mode) {
  return while_other_process_holds(path, holder_mode, [&]() {
    const int rc = open_file(1, path, other_mode, 0);
    // Channel 1 is used again by the next row, which would otherwise get 55.
    if (rc == 0) (void)close_file(1);
    return rc;
  });
}

TEST_F(Channels, SharingBetweenProcesses) {
  put("SHARED.DAT", "data");
  struct Case {
    uint16_t holder;
    uint16_t other;
    int result;
    const char* rule;
  };
  // The rules work both ways. The newcomer's access must be allowed by the holder, as when 0x2320
  // refuses 0x4220, and the newcomer's own denial must fit the access the holder already has, as
  // when 0x4320 refuses 0x2320. With sharing digit 0 the denial depends on the access: a writer
  // keeps other writers out, a reader lets readers in.
  const Case cases[] = {
      {0x4120, 0x4120, 0, "two deny-none readers"},
      {0x4320, 0x4320, 0, "two deny-none writers"},
      {0x2320, 0x4220, 70, "deny write refuses a writer"},
      {0x2320, 0x4320, 70, "deny write refuses a reader-writer"},
      {0x2320, 0x4120, 0, "deny write lets a reader in"},
      {0x4320, 0x2320, 70, "deny write cannot start while another writes"},
      {0x4120, 0x2320, 0, "deny write may start while another reads"},
      {0x1320, 0x4120, 70, "deny read/write refuses everything"},
      {0x1320, 0x4220, 70, "deny read/write refuses everything"},
      {0x4120, 0x1320, 70, "deny read/write cannot start while another reads"},
      {0x3320, 0x4120, 70, "deny read refuses a reader"},
      {0x3320, 0x4220, 0, "deny read lets a writer in"},
      {0x0320, 0x4220, 70, "compatibility: a writer denies writing"},
      {0x0001, 0x4001, 0, "compatibility: readers share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(open_while_other_process_holds("C:\\SHARED.DAT", c.holder, c.other), c.result);
  }
  EXPECT_EQ(get("SHARED.DAT"), "data");
}

// Opening for output empties a file, so the sharing check has to come before the truncation;
// otherwise a refused open would still destroy the data.
TEST_F(Channels, RefusedOutputOpenDoesNotEmptyTheFile) {
  put("SHARED.DAT", "data");
  EXPECT_EQ(open_while_other_process_holds("C:\\SHARED.DAT", 0x2320, 0x4002), 70);
  EXPECT_EQ(get("SHARED.DAT"), "data");
}

}  // namespace

namespace {

TEST_F(Channels, WholeFileOperationsRespectOtherOpens) {
  put("SHARED.DAT", "data");
  put("OTHER.DAT", "other");
  struct Case {
    uint16_t holder;
    std::function<int()> action;
    int result;
    const char* rule;
  };
  // Delete and rename are refused even when the holder only reads and denies nothing, while
  // replace and COPY depend on what the holder denies. The one replace that succeeds writes the
  // same "data", so the check after the loop holds for all rows.
  const Case cases[] = {
      {0x4120, [] { return delete_file("C:\\SHARED.DAT"); }, 70, "no delete while open elsewhere"},
      {0x4120, [] { return rename_file("C:\\SHARED.DAT", "C:\\NEW.DAT"); }, 70,
       "no rename while open"},
      {0x2320, [] { return replace_file("C:\\SHARED.DAT", "x"); }, 70,
       "deny write stops a replace"},
      {0x4320, [] { return replace_file("C:\\SHARED.DAT", "data"); }, 0,
       "deny none lets it replace"},
      {0x2320, [] { return copy_command("COPY C:\\OTHER.DAT C:\\SHARED.DAT"); }, 70,
       "deny write stops COPY onto it"},
      {0x1320, [] { return copy_command("COPY C:\\SHARED.DAT C:\\COPY.DAT"); }, 70,
       "deny read stops COPY from it"},
      {0x2320, [] { return copy_command("COPY C:\\SHARED.DAT C:\\COPY.DAT"); }, 0,
       "deny write lets COPY read it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(while_other_process_holds("C:\\SHARED.DAT", c.holder, c.action), c.result);
  }
  EXPECT_EQ(get("SHARED.DAT"), "data");
  // Only the last row may have made this file, because the COPY before it was refused.
  EXPECT_EQ(get("COPY.DAT"), "data");
}

}  // namespace
