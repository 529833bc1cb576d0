// The NetWare shell's connection services: the connections a setting
// gives, what the set requests change, DOS's answer without a shell, and
// the journal of calls.
#include "platform/netware/netware.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace nw = platform::netware;

struct Call {
  uint8_t sub_function;
  uint8_t connection;
  uint8_t answer;
};

TEST(NetWare, ConnectionServices) {
  struct Case {
    const char* setting;  // nullptr: no shell
    std::vector<Call> calls;
  };
  const Case cases[] = {
      {"primary=0,default=3",
       {{nw::kGetPrimary, 0, 0},
        {nw::kGetDefault, 0, 3},
        {nw::kSetPrimary, 3, 0},
        {nw::kGetPrimary, 0, 3}}},
      {"default=2,preferred=5,primary=1",
       {{nw::kGetPrimary, 0, 1},
        {nw::kGetPreferred, 0, 5},
        {nw::kSetPreferred, 4, 0},
        {nw::kGetPreferred, 0, 4}}},
      // Connections are 1 to 8 (0 = none); another number changes nothing.
      {"primary=2",
       {{nw::kSetPrimary, 9, 0},
        {nw::kGetPrimary, 0, 2},
        {nw::kGetDefault, 0, 0},
        {nw::kSetPrimary, 0, 0},
        {nw::kGetPrimary, 0, 0}}},
      {"primary=2", {{0x03, 7, 0}, {0xF1, 1, 0}, {nw::kGetPrimary, 0, 2}}},
      // No shell: DOS answers 0 to a function it does not know.
      {nullptr, {{nw::kGetDefault, 0, 0}, {nw::kSetPrimary, 3, 0}, {nw::kGetPrimary, 0, 0}}},
      {"", {{nw::kSetPrimary, 3, 0}, {nw::kGetPrimary, 0, 0}}},
      // A setting that cannot be read is taken as no shell.
      {"primary=9,default=3", {{nw::kGetDefault, 0, 0}}},
      {"primary=1;default=3", {{nw::kGetPrimary, 0, 0}}},
      {"primary=1,server=3", {{nw::kGetPrimary, 0, 0}}},
      {"primary=,default=3", {{nw::kGetDefault, 0, 0}}},
  };
  unsetenv("TXNETJOURNAL");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    if (c.setting)
      setenv("TXNETWARE", c.setting, 1);
    else
      unsetenv("TXNETWARE");
    nw::reset();
    ::testing::internal::CaptureStderr();
    for (const Call& call : c.calls) {
      SCOPED_TRACE(int{call.sub_function});
      EXPECT_EQ(nw::connection_service(call.sub_function, call.connection), call.answer);
    }
    ::testing::internal::GetCapturedStderr();
  }
}

TEST(NetWare, JournalLinePerCall) {
  const char* tmp = std::getenv("TX_TEST_TMP");
  ASSERT_NE(tmp, nullptr);
  const fs::path journal = fs::path(tmp) / "netware.journal";
  fs::remove(journal);
  setenv("TXNETJOURNAL", journal.c_str(), 1);
  unsetenv("TXNETWARE");  // journalled with or without a shell
  nw::reset();
  (void)nw::connection_service(nw::kGetPrimary, 0);
  (void)nw::connection_service(nw::kGetDefault, 0);
  (void)nw::connection_service(nw::kSetPrimary, 3);
  (void)nw::connection_service(nw::kSetPreferred, 0);
  (void)nw::connection_service(0xAB, 5);
  unsetenv("TXNETJOURNAL");
  std::ifstream in(journal);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text, "F005\nF002\nF004 3\nF000 0\nF0AB\n");
}

}  // namespace
