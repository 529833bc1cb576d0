// The shared block's bytes and taking it over from TXCHAINFD.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/chain/chain.h"

namespace {

using platform::chain::decode;
using platform::chain::encode;
using platform::chain::kFdSetting;
using platform::chain::receive;

using namespace std::string_literals;

// Checks the shared block at two levels: encode and decode on plain strings, then receive, which
// finds the block through the descriptor number in the kFdSetting environment variable. The decode
// tests alter single bytes of a good block and expect -1, a reason, and the caller's members
// untouched. The receive tests put bytes in a memory file through announce_block, then look at the
// result, the setting and whether the descriptor is still open. The setting and the descriptors
// belong to the whole process, so each test sets up its own. The members below serve both levels.
const std::vector<std::string> kMembers = {
    std::string(3000, '\0'),  // an unloaded control record: all NULs
    "\x05\x00"s,              // a 16-bit number as two bytes
    "PTFDSC01",
    "",  // empty members keep their place
    "C:\\VELTAX\\TXPG92\\TXSYMENU.EXE",
    "a\0b\0"s,
    std::string(1, '\xFF') + "\x80\x7F"s,  // bytes above 127
};

// An empty list and a list of one empty member are separate cases, because only the count tells
// them apart. The members with NULs are built with the s suffix, as a plain literal would end at
// its first NUL.
TEST(ChainBlock, RoundTripKeepsEveryByte) {
  const std::vector<std::vector<std::string>> cases = {kMembers, {}, {""}, {"\0"s}};
  for (const auto& members : cases) {
    SCOPED_TRACE(members.size());
    // The stale entry shows that a successful decode replaces what the caller had, even when the
    // block holds no members.
    std::vector<std::string> back{"stale"};
    std::string error;
    ASSERT_EQ(decode(encode(members), members.size(), back, error), 0) << error;
    EXPECT_EQ(back, members);
  }
}

TEST(ChainBlock, LayoutIsMagicVersionCountThenLengthPrefixedMembers) {
  // The header takes 14 bytes: magic at 0, a two-byte version at 8 and a four-byte count at 10,
  // low byte first. Each member then has a four-byte length before its bytes, so this block is 14
  // + 4 + 2 + 4 = 24 bytes long and ends with the zero length of the empty member.
  EXPECT_EQ(encode({"AB", ""}),
            "TXCHAIN\0"s
            "\x01\x00"s
            "\x02\x00\x00\x00"s
            "\x02\x00\x00\x00"s
            "AB"
            "\0\0\0\0"s);
}

TEST(ChainBlock, DamagedBlocksAreRefusedAndLeaveMembersAlone) {
  // The offsets changed below follow from this block: the first length is at 14, "AB" at 18, the
  // second length at 20 and "CDE" at 24, 27 bytes in all.
  const std::string good = encode({"AB", "CDE"});
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string bad_magic = good;
  bad_magic[0] = 'X';
  std::string bad_version = good;
  bad_version[8] = 2;
  std::string count_too_big = good;
  count_too_big[10] = 3;
  std::string count_too_small = good;
  count_too_small[10] = 1;
  // A length of 100 is announced where only 9 bytes follow it.
  std::string length_past_end = good;
  length_past_end[14] = 100;
  // Setting the top byte turns length 2 into 0xFF000002, which would be negative if it were held
  // as a signed 32-bit number.
  std::string huge_length = good;
  huge_length[17] = '\xFF';
  const Case cases[] = {
      {"empty", ""},
      {"header cut", good.substr(0, 10)},
      {"bad magic", bad_magic},
      {"unknown version", bad_version},
      {"more members announced than expected", count_too_big},
      {"fewer members announced than expected", count_too_small},
      {"member length past the end", length_past_end},
      {"member length near 4 GB", huge_length},
      {"last member cut", good.substr(0, good.size() - 1)},
      {"bytes after the last member", good + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> members{"kept"};
    std::string error;
    EXPECT_EQ(decode(c.bytes, 2, members, error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(members, std::vector<std::string>{"kept"});
  }
}

// The member count is known before any member is taken: 64 MiB of empty
// members (16 million four-byte lengths) is refused at its header, as is
// a well-formed block of another count.
TEST(ChainBlock, TheCountIsCheckedBeforeAnyMember) {
  std::string many = encode({});
  // This is 16777216, or 0x01000000, so only the byte at 13 ends up non-zero.
  const uint32_t count = (64u << 20) / 4;
  many[10] = static_cast<char>(count & 0xFF);
  many[11] = static_cast<char>((count >> 8) & 0xFF);
  many[12] = static_cast<char>((count >> 16) & 0xFF);
  many[13] = static_cast<char>(count >> 24);
  // Each group of four zero bytes is a complete empty member. The size agrees with the count,
  // which leaves the expected count as the only ground for refusal.
  many.resize(many.size() + size_t{count} * 4, '\0');
  std::vector<std::string> members{"kept"};
  std::string error;
  EXPECT_EQ(decode(many, 8, members, error), -1);
  EXPECT_EQ(error, "shared block: 16777216 members where 8 are expected");
  EXPECT_EQ(decode(encode(kMembers), 8, members, error), -1);  // seven
  EXPECT_EQ(members, std::vector<std::string>{"kept"});
  // The same block passes once seven are expected, so the refusal above came from the count and
  // not from its bytes.
  EXPECT_EQ(decode(encode(kMembers), 7, members, error), 0) << error;
}

// A memory file holding bytes, sealed as a transfer seals it (seals 0:
// none added), announced in TXCHAINFD.
int announce_block(const std::string& bytes, int seals = platform::chain::kBlockSeals) {
  // Without MFD_ALLOW_SEALING the file could take no seals later.
  int fd = memfd_create("test", MFD_ALLOW_SEALING);
  EXPECT_GE(fd, 0);
  // The bytes go in before the seals, because F_SEAL_GROW makes a write that lengthens the file
  // fail. The file offset is left at the end, so receive can't count on finding it at the start.
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  if (seals != 0) {
    EXPECT_EQ(fcntl(fd, F_ADD_SEALS, seals), 0);
  }
  setenv(kFdSetting, std::to_string(fd).c_str(), 1);
  return fd;
}

bool fd_open(int fd) {
  // F_GETFD fails on a closed number. The answer holds only until that number is given out again,
  // so the tests ask before opening anything else.
  return fcntl(fd, F_GETFD) >= 0;
}

TEST(ChainReceive, TakesTheBlockClosesItAndClearsTheSetting) {
  int fd = announce_block(encode(kMembers));
  std::vector<std::string> members;
  std::string error;
  EXPECT_EQ(receive(kMembers.size(), members, error), 0) << error;
  EXPECT_EQ(members, kMembers);
  EXPECT_EQ(std::getenv(kFdSetting), nullptr);
  EXPECT_FALSE(fd_open(fd));
}

TEST(ChainReceive, NoSettingMeansStartedFromDos) {
  // An earlier test could have left the setting behind, as the environment outlives a test.
  unsetenv(kFdSetting);
  std::vector<std::string> members{"kept"};
  std::string error;
  EXPECT_EQ(receive(kMembers.size(), members, error), 1);
  EXPECT_EQ(members, std::vector<std::string>{"kept"});
}

TEST(ChainReceive, DamagedBlockIsRefusedWithAReason) {
  std::string bytes = encode(kMembers);
  // This is the high byte of the version, so 1 becomes 0x0701. A reader that looked at the low
  // byte alone would accept it.
  bytes[9] = 7;  // version
  // The seals are right, so receive takes the descriptor as its own and closes it even though the
  // contents are then refused.
  int fd = announce_block(bytes);
  std::vector<std::string> members;
  std::string error;
  EXPECT_EQ(receive(kMembers.size(), members, error), -1);
  EXPECT_NE(error.find("version"), std::string::npos) << error;
  EXPECT_TRUE(members.empty());
  EXPECT_EQ(std::getenv(kFdSetting), nullptr);
  EXPECT_FALSE(fd_open(fd));
}

TEST(ChainReceive, SettingThatNamesNoBlockIsRefusedAndTheDescriptorLeftAlone) {
  // The pipe gives a number that is open but is no memory file, and it must survive the refusal.
  int pipe_fds[2] = {-1, -1};
  ASSERT_EQ(pipe(pipe_fds), 0);
  const std::string cases[] = {
      "", "abc", "-1", "12x", "99999999999", "987", std::to_string(pipe_fds[0])};
  for (const std::string& value : cases) {
    SCOPED_TRACE(value);
    setenv(kFdSetting, value.c_str(), 1);
    std::vector<std::string> members;
    std::string error;
    EXPECT_EQ(receive(kMembers.size(), members, error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(std::getenv(kFdSetting), nullptr);
  }
  EXPECT_TRUE(fd_open(pipe_fds[0]));
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

// Only a memory file sealed as the sender seals it is read and closed. A
// plain file on tmpfs answers the seal query too (with F_SEAL_SEAL
// alone), as does a memory file without those seals; each is refused and
// left open, even on descriptor 0.
TEST(ChainReceive, OnlyABlockWithTheSendersSealsIsTaken) {
  // The contents are valid in each case, so only the kind of file and its seals can cause the
  // refusal.
  const std::string bytes = encode(kMembers);
  struct Case {
    const char* what;
    int fd;
  };
  std::vector<Case> cases = {
      {"no seals added", announce_block(bytes, 0)},
      {"size sealed, bytes not", announce_block(bytes, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL)},
      {"sealing not allowed", memfd_create("plain", 0)},
  };
  // The plain memory file is still the last case here, so this has to come before the tmpfs case
  // is added.
  ASSERT_EQ(write(cases.back().fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  const std::string shm = "/dev/shm/txchain-test-" + std::to_string(getpid());
  int shm_fd = open(shm.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (shm_fd >= 0) {
    // The open descriptor keeps the file alive, and removing the name now leaves nothing behind if
    // an assertion ends the test. Where /dev/shm can't be used, the case is left out.
    unlink(shm.c_str());
    ASSERT_EQ(write(shm_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(lseek(shm_fd, 0, SEEK_SET), 0);
    cases.push_back({"a tmpfs file", shm_fd});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GE(c.fd, 0);
    // On descriptor 0, where a program's standard input would be.
    const int saved = dup(0);
    // dup2 closes whatever was on 0, which is why a copy was saved first. It goes back at the end
    // of each round.
    ASSERT_EQ(dup2(c.fd, 0), 0);
    setenv(kFdSetting, "0", 1);
    std::vector<std::string> members;
    std::string error;
    EXPECT_EQ(receive(kMembers.size(), members, error), -1);
    EXPECT_NE(error.find("does not name a shared-block memory file"), std::string::npos) << error;
    EXPECT_TRUE(members.empty());
    EXPECT_TRUE(fd_open(0));
    ASSERT_EQ(dup2(saved, 0), 0);
    close(saved);
    close(c.fd);
  }
}

}  // namespace
