// The registry of open DOS files over real channels on a scratch drive:
// the same number for a name opened again, flags, close and delete, the
// look-up, close-all, the last-error record and the traces.

#include "lib/data/dos_file_registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data_fixture.h"
#include "lib/system/chain_common.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"

namespace {

namespace sys = lib::system;
namespace dos = platform::dos;
using lib::data::OpenCloseDOSFile;

// DataFixture::SetUp resets ChainCommon before each test, so every test starts with an empty
// DOSFileTable. The helpers keep the updated name, mode and length to themselves; a test that
// checks those values calls OpenCloseDOSFile directly.
class DOSRegistryTest : public data_test::DataFixture {
 protected:
  // Action 0; returns the status, the number in file_no.
  int16_t open(std::string name, int16_t& file_no, int16_t mode = 0x4320, int16_t rec_len = 0,
               int16_t flags = 0) {
    // name, mode and rec_len are this helper's own copies. The call writes the registered values
    // into them and they are dropped here; only file_no reaches the caller.
    return OpenCloseDOSFile(0, file_no, name, mode, rec_len, flags);
  }
  // Passes an empty name, so the entry can be found by file number alone. The tests use action 1
  // to close, 2 to close and delete, and 3 to close everything.
  int16_t act(int16_t action, int16_t& file_no) {
    std::string name;
    int16_t mode = 0, rec_len = 0;
    return OpenCloseDOSFile(action, file_no, name, mode, rec_len, 0);
  }
  // Writes through the host file system, past the DOS layer and the registry. The temporary stream
  // closes at the end of the statement, so the bytes are in the file before the test opens it.
  void write_host(const char* rel, const std::string& bytes) {
    std::ofstream(host(rel), std::ios::binary) << bytes;
  }
};

TEST_F(DOSRegistryTest, ARegisteredNameComesBackWithItsNumberModeAndLength) {
  int16_t first = 0;
  ASSERT_EQ(open("C:\\DATA\\DC.DAT", first, 0x4320, 512), 0);
  ASSERT_NE(first, 0);
  EXPECT_TRUE(dos::is_open(first));
  // The next free channel number serves as a probe: had the second open below taken a channel,
  // this number would no longer be the free one.
  const int free_after_first = dos::free_file();

  std::string name = "C:\\DATA\\DC.DAT";
  // Mode and length differ from the registered ones on purpose. The values read back can then only
  // come from the table entry, not from what the caller passed in.
  int16_t again = 0, mode = 0x4120, rec_len = 99;
  ASSERT_EQ(OpenCloseDOSFile(0, again, name, mode, rec_len, 0), 0);
  EXPECT_EQ(again, first);
  EXPECT_EQ(mode, 0x4320);
  EXPECT_EQ(rec_len, -1) << "a binary file's length is registered as -1";
  EXPECT_EQ(dos::free_file(), free_after_first) << "no second channel";

  // Another spelling is another file name: opened a second time.
  int16_t other = 0;
  // Names are compared as spelled, without folding case, so one file on disk can hold two entries
  // and two channels.
  ASSERT_EQ(open("c:\\data\\dc.dat", other), 0);
  EXPECT_NE(other, first);
}

TEST_F(DOSRegistryTest, RecordLengthsAsRegistered) {
  struct Case {
    const char* name;
    int16_t mode, rec_len, registered;
  };
  const Case cases[] = {
      {"C:\\DATA\\R1.DAT", 0x4304, 64, 64},    // random: its record size
      {"C:\\DATA\\R2.DAT", 0x4304, 0, -1},     // 0 is the default
      {"C:\\DATA\\B1.DAT", 0x1320, 300, -1},   // binary: ignored
      {"C:\\DATA\\S1.DAT", 0x0008, 128, 128},  // append: its buffer size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call overwrites mode and rec_len, so each round works on copies and the case keeps its
    // input values. R2.DAT, for example, goes in with 0 and comes back with -1.
    int16_t f = 0, mode = c.mode, rec_len = c.rec_len;
    std::string name = c.name;
    ASSERT_EQ(OpenCloseDOSFile(0, f, name, mode, rec_len, 0), 0);
    EXPECT_EQ(rec_len, c.registered);
    std::string looked_up;
    int16_t m = 0, r = 0;
    // Action 4 looks an entry up by number and fills in name, mode and length. They start empty or
    // zero here, so the matches below show what the table holds.
    ASSERT_EQ(OpenCloseDOSFile(4, f, looked_up, m, r, 0), 0);
    EXPECT_EQ(looked_up, c.name);
    EXPECT_EQ(m, c.mode);
    EXPECT_EQ(r, c.registered);
  }
}

TEST_F(DOSRegistryTest, RewindAndAppendFlags) {
  write_host("c/DATA/LOG.DAT", "12345");
  int16_t f = 0;
  ASSERT_EQ(open("C:\\DATA\\LOG.DAT", f, 0x4320, 0, 4), 0);
  EXPECT_EQ(dos::position(f), 5) << "flag 4 moves after the last byte";

  int16_t again = 0;
  // The name is registered, so no new channel is opened, yet the flag still acts on the existing
  // one: its position goes from 5 back to 0.
  ASSERT_EQ(open("C:\\DATA\\LOG.DAT", again, 0x4320, 0, 2), 0);
  EXPECT_EQ(again, f);
  EXPECT_EQ(dos::position(f), 0) << "flag 2 rewinds a file already open";

  write_host("c/DATA/EMPTY.DAT", "");
  int16_t e = 0;
  // In an empty file the place after the last byte is also the start, so flag 4 must succeed and
  // leave the position at 0.
  ASSERT_EQ(open("C:\\DATA\\EMPTY.DAT", e, 0x4320, 0, 4), 0);
  EXPECT_EQ(dos::position(e), 0);
}

TEST_F(DOSRegistryTest, AMissingFileThatMustExist) {
  sys::TraceBlock.TraceLevel = 1000;
  // A value that is neither 0 nor a likely channel number, so the 0 checked below shows that a
  // failed open clears the caller's number.
  int16_t f = 77;
  // Flag 1 demands an existing file. Without it the open creates a missing one, as the other tests
  // rely on when they open new names with flags 0.
  EXPECT_EQ(open("C:\\DATA\\NONE.DAT", f, 0x4320, 0, 1), 53);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(sys::LastErrorBlock.LastDOSError, 53);
  EXPECT_EQ(sys::LastErrorBlock.LastDOSFile, "C:\\DATA\\NONE.DAT");
  EXPECT_FALSE(std::filesystem::exists(host("c/DATA/NONE.DAT")));
  EXPECT_EQ(sys::TraceBlock.ErrProcName, "TXDBXXOC/OpenCloseDOSFile%");
  ASSERT_EQ(data_test::messages().size(), 1u);
  const std::string& text = data_test::messages()[0].text;
  // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
  // The status is checked separately at the end of the text.
  EXPECT_EQ(text.rfind("Error Trace, proc:TXDBXXOC/OpenCloseDOSFile% ", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 3), " 53");

  // Below 1000 the failure is recorded but not traced.
  sys::TraceBlock = sys::TraceBlockRecord{};
  data_test::messages().clear();
  EXPECT_EQ(open("C:\\DATA\\NONE2.DAT", f, 0x4320, 0, 1), 53);
  EXPECT_EQ(sys::LastErrorBlock.LastDOSFile, "C:\\DATA\\NONE2.DAT");
  EXPECT_TRUE(sys::TraceBlock.ErrProcName.empty());
  EXPECT_TRUE(data_test::messages().empty());
}

TEST_F(DOSRegistryTest, TheTwentyFirstOpenIsOpenedButNotRegistered) {
  // Fills entries 1 to 20, the whole table. The next new name still gets a working channel but no
  // entry, so its caller holds the only record of that number.
  for (int i = 1; i <= 20; ++i) {
    int16_t f = 0;
    ASSERT_EQ(open("C:\\DATA\\F" + std::to_string(i) + ".DAT", f), 0);
  }
  int16_t extra = 0, twice = 0;
  ASSERT_EQ(open("C:\\DATA\\F21.DAT", extra), 0);
  EXPECT_NE(extra, 0);
  EXPECT_TRUE(dos::is_open(extra));
  ASSERT_EQ(open("C:\\DATA\\F21.DAT", twice), 0);
  EXPECT_NE(twice, extra) << "an unregistered name is opened again";
  for (int n = 1; n <= 20; ++n)
    EXPECT_NE(sys::ChainCommon.DOSFileTable[n].FileName, "C:\\DATA\\F21.DAT");
}

TEST_F(DOSRegistryTest, CloseAndDeleteOnlyWhatIsRegistered) {
  int16_t f = 0;
  ASSERT_EQ(open("C:\\DATA\\SPILL.TMP", f, 0x1320), 0);
  // Kept aside because a successful close of a registered file sets f to 0, and the checks below
  // still need the old number.
  const int16_t number = f;
  ASSERT_EQ(act(2, f), 0);
  EXPECT_EQ(f, 0);
  EXPECT_FALSE(dos::is_open(number));
  EXPECT_FALSE(std::filesystem::exists(host("c/DATA/SPILL.TMP")));
  std::string name = "x";
  int16_t mode = 0, rec_len = 0, n = number;
  // Looking up a number without an entry gives -1 and also empties the name, which is why name
  // starts as "x".
  EXPECT_EQ(OpenCloseDOSFile(4, n, name, mode, rec_len, 0), -1);
  EXPECT_EQ(name, "");

  // A channel opened directly is closed, never deleted, number kept.
  write_host("c/DATA/KEEP.DAT", "k");
  // Opened in the DOS layer alone, so the registry has no entry and therefore no name to delete
  // by. Action 2 then just closes the channel and leaves d unchanged, unlike the registered case
  // above.
  const int16_t direct = static_cast<int16_t>(dos::free_file());
  ASSERT_EQ(dos::open_file(direct, "C:\\DATA\\KEEP.DAT", 0x4320, 0), 0);
  int16_t d = direct;
  ASSERT_EQ(act(2, d), 0);
  EXPECT_EQ(d, direct);
  EXPECT_FALSE(dos::is_open(direct));
  EXPECT_TRUE(std::filesystem::exists(host("c/DATA/KEEP.DAT")));

  // Number 0 matches no free entry: nothing to delete, no error.
  int16_t zero = 0;
  EXPECT_EQ(act(2, zero), 0);
}

TEST_F(DOSRegistryTest, AClosedChannelNeverStaysRegistered) {
  // The delete fails (the file became read-only), but the channel is
  // closed: its entry goes, so the number is never handed out again.
  int16_t f = 0;
  ASSERT_EQ(open("C:\\DATA\\RO.DAT", f), 0);
  // The attribute is set after the open, so the open and the close succeed and only the delete is
  // refused with 70.
  ASSERT_EQ(dos::set_attr("C:\\DATA\\RO.DAT", dos::kAttrReadOnly), 0);
  EXPECT_EQ(act(2, f), 70);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(sys::LastErrorBlock.LastDOSError, 70);
  EXPECT_TRUE(std::filesystem::exists(host("c/DATA/RO.DAT")));
  int16_t again = 0;
  ASSERT_EQ(open("C:\\DATA\\RO.DAT", again, 0x4120), 0);
  EXPECT_TRUE(dos::is_open(again)) << "opened anew, not a stale number";

  // A channel closed behind the registry's back: the close still frees it.
  int16_t g = 0;
  ASSERT_EQ(open("C:\\DATA\\GONE.DAT", g), 0);
  // The entry now names a channel that is already closed. Action 1 must treat that as success and
  // clear the entry, or the next open of the name would return a dead number.
  ASSERT_EQ(dos::close_file(g), 0);
  EXPECT_EQ(act(1, g), 0);
  EXPECT_EQ(g, 0);
  for (int n = 1; n <= 20; ++n)
    EXPECT_NE(sys::ChainCommon.DOSFileTable[n].FileName, "C:\\DATA\\GONE.DAT");
}

// The host descriptor of the channel that has path open (-1 when none).
int host_descriptor_of(const std::string& path) {
  // On Linux each entry here is a link named after a descriptor and pointing to the open file's
  // full path, so the caller must pass a canonical path. The error_code overload yields an empty
  // path instead of throwing when a link cannot be read.
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec) == path) return std::stoi(e.path().filename());
  }
  return -1;
}

TEST_F(DOSRegistryTest, AFailedHostCloseLeavesNoEntryNamingAFreedNumber) {
  for (const int16_t action : {int16_t{1}, int16_t{2}}) {
    SCOPED_TRACE(action);
    write_host("c/DATA/EIO.DAT", "e");
    int16_t f = 0;
    ASSERT_EQ(open("C:\\DATA\\EIO.DAT", f), 0);
    const int16_t number = f;
    // The host close fails (its descriptor is gone); the channel is freed all
    // the same, as a failed close(2) frees the descriptor.
    const int fd = host_descriptor_of(std::filesystem::canonical(host("c/DATA/EIO.DAT")));
    ASSERT_GE(fd, 0);
    // Takes the descriptor away beneath the channel, so the close made by the DOS layer fails.
    // Nothing may open a file between this line and that close: the host hands out the lowest free
    // descriptor, and the close would then hit the new file and succeed.
    ASSERT_EQ(::close(fd), 0);
    EXPECT_NE(act(action, f), 0);
    EXPECT_EQ(f, 0);
    EXPECT_FALSE(dos::is_open(number));
    std::string name = "x";
    int16_t mode = 0, rec_len = 0, n = number;
    EXPECT_EQ(OpenCloseDOSFile(4, n, name, mode, rec_len, 0), -1) << "still registered as " << name;
    for (int e = 1; e <= 20; ++e)
      EXPECT_NE(sys::ChainCommon.DOSFileTable[e].FileName, "C:\\DATA\\EIO.DAT");
    // The name opens anew, on a channel that is really open.
    int16_t again = 0;
    ASSERT_EQ(open("C:\\DATA\\EIO.DAT", again), 0);
    EXPECT_TRUE(dos::is_open(again));
    // Ends the round with the name unregistered. Otherwise the second round's open would return
    // this channel instead of opening the file anew.
    ASSERT_EQ(act(1, again), 0);
  }
}

TEST_F(DOSRegistryTest, CloseAllClosesUnregisteredFilesToo) {
  int16_t a = 0;
  ASSERT_EQ(open("C:\\DATA\\A.DAT", a), 0);
  write_host("c/DATA/B.DAT", "b");
  const int16_t direct = static_cast<int16_t>(dos::free_file());
  ASSERT_EQ(dos::open_file(direct, "C:\\DATA\\B.DAT", 0x4320, 0), 0);
  int16_t none = 0;
  // Action 3 ignores the registry's limits: it closes the directly opened channel as well and
  // empties all twenty entries. The number passed in is 0 and selects nothing.
  ASSERT_EQ(act(3, none), 0);
  EXPECT_FALSE(dos::is_open(a));
  EXPECT_FALSE(dos::is_open(direct));
  for (int n = 1; n <= 20; ++n) EXPECT_TRUE(sys::ChainCommon.DOSFileTable[n].FileName.empty());
}

TEST_F(DOSRegistryTest, OpensAndClosesAreTracedFrom1500ExceptTheTestTrace) {
  sys::TraceBlock.TraceLevel = 1500;
  int16_t f = 0;
  ASSERT_EQ(open("C:\\DATA\\DC.DAT", f, 0x4320, 0), 0);
  std::string name = "C:\\DATA\\DC.DAT";
  int16_t mode = 0x4320, rec_len = -1;
  const int16_t number = f;
  // Called directly so that name, mode and length are given. The expected trace ends in 0;4320;-1:
  // the line shows the file number after the close has cleared it, and the mode in hexadecimal.
  ASSERT_EQ(OpenCloseDOSFile(1, f, name, mode, rec_len, 0), 0);
  int16_t t = 0;
  // This third operation must add no message, so the count below stays at two. TearDown closes the
  // channel.
  ASSERT_EQ(open("C:\\DATA\\WKDSPM01.TMP", t, 8, 128), 0);
  ASSERT_EQ(data_test::messages().size(), 2u);
  const std::string n = std::to_string(number);
  EXPECT_EQ(data_test::messages()[0].text,
            "OCDOSFile:( 0)file=C:\\DATA\\DC.DAT; " + n + ";4320;-1");
  EXPECT_EQ(data_test::messages()[1].text, "OCDOSFile:( 1)file=C:\\DATA\\DC.DAT; 0;4320;-1");
}

}  // namespace
