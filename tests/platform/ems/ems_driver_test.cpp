// The expanded-memory driver: state shared by programs that follow one
// another, the driver's status codes, and state files that are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/ems/ems.h"
#include "platform/memory/memory.h"

namespace {

namespace fs = std::filesystem;
namespace ems = platform::ems;
namespace memory = platform::memory;
using namespace std::string_literals;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Each test has its own state directory, an 8-page driver and
// workstation T1; the process's view of the driver is dropped around it.
class EmsDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TX_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    dir_ = fs::path(tmp) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("TXEMSDIR", dir_.c_str(), 1);
    setenv("TXEMSPAGES", "8", 1);
    setenv("WSID", "t1", 1);
    ems::shutdown();
  }
  void TearDown() override { ems::shutdown(); }

  fs::path state_file() const { return dir_ / "ws-T1.ems"; }

  fs::path dir_;
};

TEST_F(EmsDriver, ANamedPageOutlivesTheProgramThatWroteIt) {
  // The first program: allocate, name, map logical page 1, write a word.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    uint16_t h = 0;
    int rc = ems::allocate(2, h);
    if (rc == 0) rc = ems::set_handle_name(h, "TXSDFT1\0"s);
    if (rc == 0) rc = ems::map(0, 1, h);
    memory::PokeWord(ems::kFrameSegment, 0x0802, 0xBEEF);
    _exit(rc);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  // The next program: the frame still shows the page, as a resident
  // driver would leave it; the handle is found by its name.
  ASSERT_TRUE(ems::present());
  EXPECT_EQ(memory::PeekWord(ems::kFrameSegment, 0x0802), 0xBEEF);
  uint16_t h = 0;
  ASSERT_EQ(ems::search_handle_name("TXSDFT1\0"s, h), ems::kOk);
  ASSERT_EQ(ems::map(0, 0, h), ems::kOk);
  EXPECT_EQ(memory::PeekWord(ems::kFrameSegment, 0x0802), 0);
  ASSERT_EQ(ems::map(3, 1, h), ems::kOk);  // E000h + 3 * 400h
  EXPECT_EQ(memory::PeekWord(0xEC00, 0x0802), 0xBEEF);
  uint16_t free_count = 0;
  uint16_t total = 0;
  ASSERT_EQ(ems::page_counts(free_count, total), ems::kOk);
  EXPECT_EQ(free_count, 6);
  EXPECT_EQ(total, 8);

  ASSERT_EQ(ems::deallocate(h), ems::kOk);
  ASSERT_EQ(ems::page_counts(free_count, total), ems::kOk);
  EXPECT_EQ(free_count, 8);
  EXPECT_EQ(ems::search_handle_name("TXSDFT1\0"s, h), ems::kNameNotFound);
  EXPECT_EQ(memory::PeekWord(0xEC00, 0x0802), 0);  // the freed page is no longer shown
}

TEST_F(EmsDriver, AReusedPageReadsAsZeros) {
  uint16_t h = 0;
  ASSERT_EQ(ems::allocate(8, h), ems::kOk);
  for (uint16_t page = 0; page < 8; ++page) {
    ASSERT_EQ(ems::map(0, page, h), ems::kOk);
    memory::PokeWord(ems::kFrameSegment, 0x3FFE, 0x1234);
  }
  ASSERT_EQ(ems::deallocate(h), ems::kOk);
  ASSERT_EQ(ems::allocate(1, h), ems::kOk);
  ASSERT_EQ(ems::map(0, 0, h), ems::kOk);
  EXPECT_EQ(memory::PeekWord(ems::kFrameSegment, 0x3FFE), 0);
}

// One driver, calls in order; each line the status the driver answers.
TEST_F(EmsDriver, StatusCodes) {
  uint16_t a = 0;
  uint16_t b = 0;
  uint16_t found = 0;
  uint16_t seg = 0;
  uint8_t bcd = 0;
  struct Step {
    const char* what;
    std::function<int()> call;
    int status;
  };
  const Step steps[] = {
      {"frame at E000h", [&] { return ems::page_frame(seg); }, ems::kOk},
      {"version 4.0", [&] { return ems::version(bcd); }, ems::kOk},
      {"no pages", [&] { return ems::allocate(0, a); }, ems::kZeroPages},
      {"more than the total", [&] { return ems::allocate(9, a); }, ems::kMorePagesThanTotal},
      {"six pages", [&] { return ems::allocate(6, a); }, ems::kOk},
      {"more than are free", [&] { return ems::allocate(3, b); }, ems::kMorePagesThanFree},
      {"two more", [&] { return ems::allocate(2, b); }, ems::kOk},
      {"physical page 4", [&] { return ems::map(4, 0, a); }, ems::kPhysicalPageOutOfRange},
      {"logical page 6 of 6", [&] { return ems::map(0, 6, a); }, ems::kLogicalPageOutOfRange},
      {"unknown handle", [&] { return ems::map(0, 0, 99); }, ems::kInvalidHandle},
      {"unmap", [&] { return ems::map(0, 0xFFFF, a); }, ems::kOk},
      {"name", [&] { return ems::set_handle_name(a, "TXBEWT1\x01"s); }, ems::kOk},
      {"same name elsewhere", [&] { return ems::set_handle_name(b, "TXBEWT1\x01"s); },
       ems::kNameExists},
      {"same name again", [&] { return ems::set_handle_name(a, "TXBEWT1\x01"s); }, ems::kOk},
      {"last byte differs", [&] { return ems::search_handle_name("TXBEWT1\x02"s, found); },
       ems::kNameNotFound},
      {"the null name", [&] { return ems::search_handle_name(std::string(8, '\0'), found); },
       ems::kNameExists},
      {"found", [&] { return ems::search_handle_name("TXBEWT1\x01"s, found); }, ems::kOk},
      {"free", [&] { return ems::deallocate(a); }, ems::kOk},
      {"free twice", [&] { return ems::deallocate(a); }, ems::kInvalidHandle},
      {"name gone", [&] { return ems::search_handle_name("TXBEWT1\x01"s, found); },
       ems::kNameNotFound},
      {"system handle", [&] { return ems::deallocate(0); }, ems::kOk},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.call(), s.status);
  }
  EXPECT_EQ(seg, 0xE000);
  EXPECT_EQ(bcd, 0x40);
  EXPECT_EQ(found, a);
}

TEST_F(EmsDriver, AllHandlesInUse) {
  setenv("TXEMSPAGES", "300", 1);
  uint16_t h = 0;
  for (int i = 1; i <= 254; ++i) ASSERT_EQ(ems::allocate(1, h), ems::kOk) << i;
  EXPECT_EQ(ems::allocate(1, h), ems::kNoMoreHandles);
  EXPECT_EQ(h, 254);
}

// Settings that give no driver, and the one that changes the pool's size.
TEST_F(EmsDriver, Settings) {
  struct Case {
    const char* pages;  // nullptr: unset
    const char* wsid;
    bool present;
    bool message;
  };
  const Case cases[] = {
      {nullptr, "T1", false, false}, {"", "T1", false, false},    {"0", "T1", false, false},
      {"12x", "T1", false, true},    {"2049", "T1", false, true}, {"8", "T!", false, true},
      {"8", "ABC", false, true},     {"2048", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pages ? c.pages : "(unset)") + " / " + c.wsid);
    ems::shutdown();
    if (c.pages)
      setenv("TXEMSPAGES", c.pages, 1);
    else
      unsetenv("TXEMSPAGES");
    setenv("WSID", c.wsid, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ems::present(), c.present);
    EXPECT_EQ(!::testing::internal::GetCapturedStderr().empty(), c.message);
  }
  uint16_t h = 0;
  ASSERT_EQ(ems::allocate(2048, h), ems::kOk);

  // The same file loaded with another size starts afresh.
  ems::shutdown();
  setenv("TXEMSPAGES", "16", 1);
  uint16_t free_count = 0;
  uint16_t total = 0;
  ASSERT_EQ(ems::page_counts(free_count, total), ems::kOk);
  EXPECT_EQ(free_count, 16);
  EXPECT_EQ(total, 16);
}

// A second program of the workstation asks for another size while the
// first has the state file open: the file keeps its size under the
// first one's frame, and the second is told and runs with the file's
// pages. Once nobody has it open, the new size starts it afresh.
TEST_F(EmsDriver, AnotherSizeNeverChangesAFileThatIsOpen) {
  uint16_t h = 0;
  ASSERT_EQ(ems::allocate(2, h), ems::kOk);
  ASSERT_EQ(ems::set_handle_name(h, "TXSDFT1\0"s), ems::kOk);
  ASSERT_EQ(ems::map(0, 1, h), ems::kOk);
  memory::PokeWord(ems::kFrameSegment, 0x0100, 0xBEEF);
  const auto size_before = fs::file_size(state_file());
  const fs::path err = dir_ / "second.err";

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The second program: its own view of the driver, another setting.
    ems::shutdown();
    FILE* to = std::freopen(err.c_str(), "w", stderr);
    auto finish = [](int code) {
      std::fflush(stderr);
      _exit(code);
    };
    setenv("TXEMSPAGES", "16", 1);
    uint16_t free_count = 0;
    uint16_t total = 0;
    uint16_t found = 0;
    if (to == nullptr || !ems::present()) finish(10);
    if (ems::page_counts(free_count, total) != ems::kOk || total != 8 || free_count != 6)
      finish(11);
    if (ems::search_handle_name("TXSDFT1\0"s, found) != ems::kOk || found != h) finish(12);
    if (memory::PeekWord(ems::kFrameSegment, 0x0100) != 0xBEEF) finish(13);
    memory::PokeWord(ems::kFrameSegment, 0x0102, 0x1234);  // the same page as the first's
    uint16_t more = 0;
    if (ems::allocate(9, more) != ems::kMorePagesThanTotal) finish(14);
    finish(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string said = read_bytes(err);
  EXPECT_NE(said.find("TXEMSPAGES asks for 16 pages"), std::string::npos) << said;
  EXPECT_NE(said.find("with 8 pages"), std::string::npos) << said;

  // The first program goes on with its frame and its bookkeeping intact.
  EXPECT_EQ(fs::file_size(state_file()), size_before);
  EXPECT_EQ(memory::PeekWord(ems::kFrameSegment, 0x0100), 0xBEEF);
  EXPECT_EQ(memory::PeekWord(ems::kFrameSegment, 0x0102), 0x1234);
  uint16_t free_count = 0;
  uint16_t total = 0;
  ASSERT_EQ(ems::page_counts(free_count, total), ems::kOk);
  EXPECT_EQ(total, 8);
  EXPECT_EQ(free_count, 6);

  // Nobody has it open any more: the other size is taken, afresh.
  ems::shutdown();
  setenv("TXEMSPAGES", "16", 1);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(ems::page_counts(free_count, total), ems::kOk);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(total, 16);
  EXPECT_EQ(free_count, 16);
}

// The default directory must be the user's own: one that others can
// enter is refused and nothing is written into it.
TEST_F(EmsDriver, DefaultDirectoryMustBePrivate) {
  unsetenv("TXEMSDIR");
  setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  fs::create_directory(dir_ / "txems");
  chmod((dir_ / "txems").c_str(), 0755);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ems::present());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("0700"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir_ / "txems"));

  ems::shutdown();
  chmod((dir_ / "txems").c_str(), 0700);
  EXPECT_TRUE(ems::present());
  EXPECT_EQ(ems::state_path(), (dir_ / "txems" / "ws-T1.ems").string());
}

// A damaged or foreign state file is refused with a message, the driver
// is absent, and the file is left as it was for whoever looks into it.
TEST_F(EmsDriver, DamagedStateFileIsRefused) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"foreign file", [](std::string& b) { b = "C:\\TAX\\PT92\r\n"; }},
      {"wrong magic", [](std::string& b) { b[0] = 'X'; }},
      {"other version", [](std::string& b) { b[8] = 9; }},
      {"pool size 0",
       [](std::string& b) {
         b[10] = 0;
         b[11] = 0;
       }},
      {"handle table byte", [](std::string& b) { b[40 + 12 + 2] ^= 0x01; }},
      {"page owner byte", [](std::string& b) { b[3100] ^= 0x40; }},
      {"checksum byte", [](std::string& b) { b[21] ^= 0x01; }},
      {"cut in the bookkeeping", [](std::string& b) { b.resize(200); }},
      {"cut in the pages", [](std::string& b) { b.resize(b.size() - 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ems::shutdown();
    fs::remove(state_file());
    uint16_t h = 0;
    ASSERT_EQ(ems::allocate(1, h), ems::kOk);
    ASSERT_EQ(ems::set_handle_name(h, "TXSDFT1\0"s), ems::kOk);
    ems::shutdown();
    std::string bytes = read_bytes(state_file());
    c.damage(bytes);
    write_bytes(state_file(), bytes);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ems::present());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
    uint16_t free_count = 0;
    uint16_t total = 0;
    EXPECT_EQ(ems::page_counts(free_count, total), ems::kSoftwareFault);
    EXPECT_EQ(ems::search_handle_name("TXSDFT1\0"s, h), ems::kSoftwareFault);
    EXPECT_EQ(read_bytes(state_file()), bytes);
  }
}

// A state file damaged while a program runs: that call and the rest of
// the run answer as without a driver.
TEST_F(EmsDriver, DamageWhileRunningUnloadsTheDriver) {
  uint16_t h = 0;
  ASSERT_EQ(ems::allocate(1, h), ems::kOk);
  std::string bytes = read_bytes(state_file());
  bytes[3100] ^= 0x40;
  write_bytes(state_file(), bytes);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ems::map(0, 0, h), ems::kSoftwareFault);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
  EXPECT_FALSE(ems::present());
  EXPECT_EQ(memory::PeekWord(ems::kFrameSegment, 0), 0);
}

}  // namespace
