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

const std::vector<std::string> kMembers = {
    std::string(3000, '\0'),  // an unloaded control record: all NULs
    "\x05\x00"s,              // a 16-bit number as two bytes
    "PTFDSC01",
    "",  // empty members keep their place
    "C:\\VELTAX\\TXPG92\\TXSYMENU.EXE",
    "a\0b\0"s,
    std::string(1, '\xFF') + "\x80\x7F"s,  // bytes above 127
};

TEST(ChainBlock, RoundTripKeepsEveryByte) {
  const std::vector<std::vector<std::string>> cases = {kMembers, {}, {""}, {"\0"s}};
  for (const auto& members : cases) {
    SCOPED_TRACE(members.size());
    std::vector<std::string> back{"stale"};
    std::string error;
    ASSERT_EQ(decode(encode(members), back, error), 0) << error;
    EXPECT_EQ(back, members);
  }
}

TEST(ChainBlock, LayoutIsMagicVersionCountThenLengthPrefixedMembers) {
  EXPECT_EQ(encode({"AB", ""}),
            "TXCHAIN\0"s
            "\x01\x00"s
            "\x02\x00\x00\x00"s
            "\x02\x00\x00\x00"s
            "AB"
            "\0\0\0\0"s);
}

TEST(ChainBlock, DamagedBlocksAreRefusedAndLeaveMembersAlone) {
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
  std::string length_past_end = good;
  length_past_end[14] = 100;
  std::string huge_length = good;
  huge_length[17] = '\xFF';
  const Case cases[] = {
      {"empty", ""},
      {"header cut", good.substr(0, 10)},
      {"bad magic", bad_magic},
      {"unknown version", bad_version},
      {"more members announced than present", count_too_big},
      {"member length past the end", length_past_end},
      {"member length near 4 GB", huge_length},
      {"last member cut", good.substr(0, good.size() - 1)},
      {"bytes after the last member", good + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> members{"kept"};
    std::string error;
    EXPECT_EQ(decode(c.bytes, members, error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(members, std::vector<std::string>{"kept"});
  }
}

// A memory file holding bytes, announced in TXCHAINFD as a transfer does.
int announce_block(const std::string& bytes) {
  int fd = memfd_create("test", MFD_ALLOW_SEALING);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  setenv(kFdSetting, std::to_string(fd).c_str(), 1);
  return fd;
}

bool fd_open(int fd) {
  return fcntl(fd, F_GETFD) >= 0;
}

TEST(ChainReceive, TakesTheBlockClosesItAndClearsTheSetting) {
  int fd = announce_block(encode(kMembers));
  std::vector<std::string> members;
  std::string error;
  EXPECT_EQ(receive(members, error), 0) << error;
  EXPECT_EQ(members, kMembers);
  EXPECT_EQ(std::getenv(kFdSetting), nullptr);
  EXPECT_FALSE(fd_open(fd));
}

TEST(ChainReceive, NoSettingMeansStartedFromDos) {
  unsetenv(kFdSetting);
  std::vector<std::string> members{"kept"};
  std::string error;
  EXPECT_EQ(receive(members, error), 1);
  EXPECT_EQ(members, std::vector<std::string>{"kept"});
}

TEST(ChainReceive, DamagedBlockIsRefusedWithAReason) {
  std::string bytes = encode(kMembers);
  bytes[9] = 7;  // version
  int fd = announce_block(bytes);
  std::vector<std::string> members;
  std::string error;
  EXPECT_EQ(receive(members, error), -1);
  EXPECT_NE(error.find("version"), std::string::npos) << error;
  EXPECT_TRUE(members.empty());
  EXPECT_EQ(std::getenv(kFdSetting), nullptr);
  EXPECT_FALSE(fd_open(fd));
}

TEST(ChainReceive, SettingThatNamesNoBlockIsRefusedAndTheDescriptorLeftAlone) {
  int pipe_fds[2] = {-1, -1};
  ASSERT_EQ(pipe(pipe_fds), 0);
  const std::string cases[] = {
      "", "abc", "-1", "12x", "99999999999", "987", std::to_string(pipe_fds[0])};
  for (const std::string& value : cases) {
    SCOPED_TRACE(value);
    setenv(kFdSetting, value.c_str(), 1);
    std::vector<std::string> members;
    std::string error;
    EXPECT_EQ(receive(members, error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(std::getenv(kFdSetting), nullptr);
  }
  EXPECT_TRUE(fd_open(pipe_fds[0]));
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
