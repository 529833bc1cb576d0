// Tests of the shared block as bytes (member by member, binary-safe), the
// refusal of damaged blocks, taking over at start, and a transfer that
// cannot start its program.

#include "lib/system/chain_common.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/chain/chain.h"
#include "system_fixture.h"

namespace lib::system {
namespace {

using namespace std::string_literals;

// Each value here breaks a careless copy: NULs at the start, middle and end of strings, a 0xFF
// byte, negative numbers. In both tables a low and a high index are filled, so an encoder that
// skips or shifts entries shows up in the comparison.
ChainCommonBlock sample_block() {
  ChainCommonBlock b;
  b.SysCtlRecord = testing::sample_record();
  b.SysCtlRecord[0] = '\0';
  b.SysCtlFileNo = -2;
  b.SysCtlName = "PTFDSC01";
  // The s suffix keeps all three bytes; as a plain literal the value would end at its first NUL
  // and be empty.
  b.Unused1 = "\0x\0"s;
  b.ReturnProgram = "C:\\VELTAX\\TXSYMENU.EXE";
  b.Unused2 = "\xFF";
  b.DOSFileTable[1] = {"C:\\TAX\\PTFDDC92", 1, 0x4120, 128};
  b.DOSFileTable[20] = {"LPT1:BIN", 20, -1, 0};
  b.BtrieveFileTable[0] = {"SCRATCH", std::string(128, '\0')};
  // 1 + 126 + 1 = 128 bytes, the length of a full position block, with a NUL as the last byte so
  // that trimming would be noticed.
  b.BtrieveFileTable[20] = {"F:\\BE\\PTBE.BTV", "\x01" + std::string(126, 'p') + "\0"s};
  return b;
}

// Uses EXPECT throughout, so one run reports every member that differs, and the trace gives the
// table index.
void expect_same(const ChainCommonBlock& a, const ChainCommonBlock& b) {
  EXPECT_EQ(a.SysCtlRecord, b.SysCtlRecord);
  EXPECT_EQ(a.SysCtlFileNo, b.SysCtlFileNo);
  EXPECT_EQ(a.SysCtlName, b.SysCtlName);
  EXPECT_EQ(a.Unused1, b.Unused1);
  EXPECT_EQ(a.ReturnProgram, b.ReturnProgram);
  EXPECT_EQ(a.Unused2, b.Unused2);
  // The DOS table is compared from entry 1 up to and including kDOSFileEntries; entry 0 is not
  // looked at. The record-manager table below starts at slot 0.
  for (int i = 1; i <= kDOSFileEntries; ++i) {
    SCOPED_TRACE(i);
    const auto& x = a.DOSFileTable[static_cast<size_t>(i)];
    const auto& y = b.DOSFileTable[static_cast<size_t>(i)];
    EXPECT_EQ(x.FileName, y.FileName);
    EXPECT_EQ(x.FileNo, y.FileNo);
    EXPECT_EQ(x.Mode, y.Mode);
    EXPECT_EQ(x.RecLen, y.RecLen);
  }
  for (int i = 0; i < kBtrieveSlots; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.BtrieveFileTable[static_cast<size_t>(i)].FileName,
              b.BtrieveFileTable[static_cast<size_t>(i)].FileName);
    EXPECT_EQ(a.BtrieveFileTable[static_cast<size_t>(i)].PosBlock,
              b.BtrieveFileTable[static_cast<size_t>(i)].PosBlock);
  }
}

// The raw members are checked before decoding, because an encoder and a decoder with the same
// mistake would still agree with each other. The two tables, members 6 and 7, are checked only
// through the decoded block.
TEST(ChainCommonBytes, RoundTripIsBinarySafe) {
  const ChainCommonBlock block = sample_block();
  const std::vector<std::string> members = EncodeChainCommon(block);
  ASSERT_EQ(members.size(), 8u);  // the eight members, in order
  EXPECT_EQ(members[0], block.SysCtlRecord);
  EXPECT_EQ(members[1], "\xFE\xFF"s);  // -2, 16-bit little-endian
  EXPECT_EQ(members[2], "PTFDSC01");
  EXPECT_EQ(members[3], "\0x\0"s);
  EXPECT_EQ(members[4], "C:\\VELTAX\\TXSYMENU.EXE");
  EXPECT_EQ(members[5], "\xFF");
  ChainCommonBlock back;
  ASSERT_EQ(DecodeChainCommon(members, back), 0);
  expect_same(back, block);
}

TEST(ChainCommonBytes, DamagedBlocksAreRefusedAndLeaveTheBlockAlone) {
  const std::vector<std::string> good = EncodeChainCommon(sample_block());
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*damage)(std::vector<std::string>&);
  };
  const Case cases[] = {
      {"seven members", [](std::vector<std::string>& m) { m.pop_back(); }},
      {"short record", [](std::vector<std::string>& m) { m[0].pop_back(); }},
      {"file number of 3 bytes", [](std::vector<std::string>& m) { m[1] += 'x'; }},
      {"DOS table cut", [](std::vector<std::string>& m) { m[6].pop_back(); }},
      {"DOS table too long", [](std::vector<std::string>& m) { m[6] += 'x'; }},
      {"position block of 127 bytes",
       [](std::vector<std::string>& m) {
         // Encodes a second block whose slot 3 holds 127 bytes and takes only its member 7. The
         // table is otherwise well formed, so the wrong length itself has to be noticed.
         m[7] = EncodeChainCommon([] {
           ChainCommonBlock b;
           b.BtrieveFileTable[3].PosBlock = std::string(127, 'p');
           return b;
         }())[7];
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that only one fault is present at a time.
    std::vector<std::string> members = good;
    c.damage(members);
    ChainCommonBlock block;
    // A marker that differs from the sample's name. The name is member 2, so a decoder that stored
    // members as it went would already have overwritten it when it met a fault in member 6 or 7.
    block.SysCtlName = "KEPT";
    EXPECT_EQ(DecodeChainCommon(members, block), -1);
    EXPECT_EQ(block.SysCtlName, "KEPT");
  }
}

class ChainCommonTest : public testing::SystemFixture {};

TEST_F(ChainCommonTest, StartedFromDosReceivesNothing) {
  ChainCommon.SysCtlName = "UNCHANGED";
  // The result is 0 here and also after a block has been taken over, so only the marker name shows
  // that nothing was received.
  EXPECT_EQ(ReceiveChainCommon(), 0);
  EXPECT_EQ(ChainCommon.SysCtlName, "UNCHANGED");
}

// Hands members on as the previous program would: a sealed memory file
// named by TXCHAINFD.
void hand_on(const std::vector<std::string>& members) {
  // Without MFD_ALLOW_SEALING the F_ADD_SEALS call below would fail. The descriptor stays open,
  // because the receiver finds the block by its number.
  const int fd = memfd_create("chain-test", MFD_ALLOW_SEALING);
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_GE(fd, 0);
  const std::string bytes = platform::chain::encode(members);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // Sealing has to follow the write, since a write seal refuses any later change to the contents.
  ASSERT_EQ(fcntl(fd, F_ADD_SEALS, platform::chain::kBlockSeals), 0);
  setenv("TXCHAINFD", std::to_string(fd).c_str(), 1);
}

// The block as a transfer hands it on: both file tables emptied.
ChainCommonBlock handed_on_block() {
  // The other six members keep the sample's values, including the file number -2, which marks the
  // record as loaded and so makes a name compulsory.
  ChainCommonBlock b = sample_block();
  for (DOSFileEntry& e : b.DOSFileTable) e = DOSFileEntry{};
  for (BtrieveSlot& slot : b.BtrieveFileTable) slot = BtrieveSlot{};
  return b;
}

TEST_F(ChainCommonTest, ReceiveTakesTheHandedOnBlock) {
  const ChainCommonBlock block = handed_on_block();
  hand_on(EncodeChainCommon(block));
  EXPECT_EQ(ReceiveChainCommon(), 0);
  expect_same(ChainCommon, block);
}

// No transfer hands on open files or a control-file name that is more
// than a DOS file name of the current directory: such a block is refused
// and nothing of it is taken over.
TEST_F(ChainCommonTest, ReceiveRefusesWhatNoTransferHandsOn) {
  struct Case {
    const char* what;
    void (*change)(ChainCommonBlock&);
    // A part of the expected error text. It ties each refusal to its own rule, so a block refused
    // for some other reason fails the case.
    const char* message;
  };
  const Case cases[] = {
      {"an open DOS file",
       [](ChainCommonBlock& b) {
         b.DOSFileTable[1] = {"C:\\X", 1, 2, 3};
       },
       "table of DOS files"},
      {"only a file number", [](ChainCommonBlock& b) { b.DOSFileTable[20].FileNo = 20; },
       "table of DOS files"},
      {"an open record-manager file",
       [](ChainCommonBlock& b) {
         // 128 bytes is a length that decoding accepts, so the refusal must come from the rule
         // about open files and not from a damaged block.
         b.BtrieveFileTable[20] = {"F:\\BE.BTV", std::string(128, 'p')};
       },
       "record-manager files"},
      {"a scratch slot name", [](ChainCommonBlock& b) { b.BtrieveFileTable[0].FileName = "S"; },
       "record-manager files"},
      {"a path", [](ChainCommonBlock& b) { b.SysCtlName = "..\\..\\PTFDSC01"; },
       "control-file name"},
      {"a drive", [](ChainCommonBlock& b) { b.SysCtlName = "C:PTFDSC01"; }, "control-file name"},
      {"a host path", [](ChainCommonBlock& b) { b.SysCtlName = "/etc/passwd"; },
       "control-file name"},
      {"a wildcard", [](ChainCommonBlock& b) { b.SysCtlName = "??FDSC01"; }, "control-file name"},
      {"a long name", [](ChainCommonBlock& b) { b.SysCtlName = "PTFDSC0123"; },
       "control-file name"},
      {"a NUL", [](ChainCommonBlock& b) { b.SysCtlName = "PT\0FDSC"s; }, "control-file name"},
      {"no name for a loaded record", [](ChainCommonBlock& b) { b.SysCtlName.clear(); },
       "control-file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChainCommonBlock block = handed_on_block();
    c.change(block);
    hand_on(EncodeChainCommon(block));
    // ChainCommon is shared by all passes of the loop, so it is reset before the marker is set.
    ChainCommon = ChainCommonBlock{};
    ChainCommon.SysCtlName = "UNCHANGED";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReceiveChainCommon(), 1);
    // This also ends the capture; it must happen in each pass before the next capture can begin.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_EQ(ChainCommon.SysCtlName, "UNCHANGED");
  }
  // A record never loaded goes on without a name; a name with an
  // extension is a plain DOS file name too.
  for (const char* name : {"", "PTFDSC01.OLD"}) {
    SCOPED_TRACE(name);
    ChainCommonBlock block = handed_on_block();
    block.SysCtlName = name;
    // An empty name passes only together with file number 0. With the sample's -2 it would be the
    // refused case "no name for a loaded record".
    if (block.SysCtlName.empty()) block.SysCtlFileNo = 0;
    hand_on(EncodeChainCommon(block));
    EXPECT_EQ(ReceiveChainCommon(), 0);
    EXPECT_EQ(ChainCommon.SysCtlName, name);
  }
}

TEST_F(ChainCommonTest, ReceiveRefusesADamagedBlock) {
  std::vector<std::string> members = EncodeChainCommon(sample_block());
  // One byte short of the 3000-byte record. The block also lists open files, but the message
  // expected is the one for damage, so decoding fails before those rules count.
  members[0].resize(2999);
  hand_on(members);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ReceiveChainCommon(), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("shared block"), std::string::npos);
  EXPECT_EQ(ChainCommon.SysCtlName, "");  // nothing taken over
}

TEST_F(ChainCommonTest, FailedTransferClosesFilesEmptiesTablesAndReturnsTheError) {
  ChainCommon = sample_block();
  write_host("DATA", "x");
  // Channel 3 has no entry in the sample's table, which fills only 1 and 20, so the transfer
  // cannot rely on the table to find what to close.
  ASSERT_EQ(platform::dos::open_file(3, "DATA", 0x4120, 0), 0);
  // Only the first pass meets an open file and filled tables; the later ones must return the same
  // error with everything already closed.
  for (const char* program : {"C:\\MISSING.EXE", "", "1"}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(TransferControl(program), 53);
  }
  EXPECT_FALSE(platform::dos::is_open(3));
  for (const auto& e : ChainCommon.DOSFileTable) EXPECT_TRUE(e.FileName.empty());
  for (const auto& s : ChainCommon.BtrieveFileTable) EXPECT_TRUE(s.PosBlock.empty());
  EXPECT_EQ(ChainCommon.SysCtlName, "PTFDSC01");  // the rest of the block is kept
}

}  // namespace
}  // namespace lib::system
