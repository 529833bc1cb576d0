// The workstation's expanded-memory handle names, the freeing of a
// series, and field 99: the pages left to the tax programs.
#include "lib/system/ems_handles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/screen_memory.h"
#include "lib/system/text_helpers.h"
#include "platform/ems/ems.h"

namespace {

namespace fs = std::filesystem;
namespace ems = platform::ems;
using namespace std::string_literals;
using lib::system::ChainCommon;

// A control record already in memory (as the shared block brings it), a
// state directory of the test's own, workstation T1.
class EmsHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TX_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    dir_ = fs::path(tmp) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    setenv("TXEMSDIR", dir_.c_str(), 1);
    setenv("WSID", "T1", 1);
    unsetenv("RTOVEXP");
    ChainCommon.SysCtlRecord = std::string(lib::system::kSysCtlBytes, ' ');
    ChainCommon.SysCtlFileNo = 1;
    driver(0);
  }
  void TearDown() override {
    ems::shutdown();
    ChainCommon.SysCtlFileNo = 0;
  }

  // A fresh driver of total pages (0: none), used of them allocated.
  void driver(int total, int used = 0) {
    ems::shutdown();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (total == 0) {
      unsetenv("TXEMSPAGES");
      return;
    }
    setenv("TXEMSPAGES", std::to_string(total).c_str(), 1);
    uint16_t h = 0;
    if (used > 0) {
      ASSERT_EQ(ems::allocate(static_cast<uint16_t>(used), h), ems::kOk);
    }
  }

  // A named handle of one page; its number.
  uint16_t named(const std::string& name) {
    uint16_t h = 0;
    EXPECT_EQ(ems::allocate(1, h), ems::kOk);
    EXPECT_EQ(ems::set_handle_name(h, name), ems::kOk);
    return h;
  }

  fs::path dir_;
};

TEST_F(EmsHandles, Names) {
  struct Case {
    const char* wsid;
    int16_t n;
    std::string sdf;
    std::string bew;
  };
  const Case cases[] = {
      {"T1", 0, "TXSDFT1\0"s, "TXBEWT1\0"s},
      {"t1", 2, "TXSDFT1\x02"s, "TXBEWT1\x02"s},  // the id as the system reads it
      {"7", 1, "TXSDF7 \x01"s, "TXBEW7 \x01"s},   // one character: a blank in 7
      {"", 65, "TXSDF  A"s, "TXBEW  A"s},         // none: two blanks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wsid);
    setenv("WSID", c.wsid, 1);
    EXPECT_EQ(lib::system::SDFHandleName(c.n), c.sdf);
    EXPECT_EQ(lib::system::BEWHandleName(c.n), c.bew);
  }
}

TEST_F(EmsHandles, DriverCalls) {
  EXPECT_EQ(lib::system::EmsVersion(), -32768);  // no driver: status 80h * 256
  EXPECT_EQ(lib::system::EmsFindHandle("TXSDFT1\0"s), -1);
  EXPECT_EQ(lib::system::EmsFreeHandle(1), -1);

  driver(8);
  EXPECT_EQ(lib::system::EmsVersion(), 400);
  const uint16_t h = named("TXSDFT1\0"s);
  EXPECT_EQ(lib::system::EmsFindHandle("TXSDFT1\0"s), h);
  EXPECT_EQ(lib::system::EmsFindHandle("TXSDFT2\0"s), -1);
  EXPECT_EQ(lib::system::EmsFreeHandle(static_cast<int16_t>(h)), 0);
  EXPECT_EQ(lib::system::EmsFreeHandle(static_cast<int16_t>(h)), -1);
}

// A series is freed from 0 up to its first gap; the other series, and
// other workstations, keep theirs.
TEST_F(EmsHandles, FreeingASeriesStopsAtAGap) {
  driver(16);
  for (const char* n : {"TXBEWT1\0", "TXBEWT1\1", "TXBEWT1\3", "TXBEWT2\0"})
    named(std::string(n, 8));
  for (const char* n : {"TXSDFT1\0", "TXSDFT1\1", "TXSDFT1\2"}) named(std::string(n, 8));

  EXPECT_EQ(lib::system::FreeBEWHandles(), 2);
  EXPECT_EQ(lib::system::EmsFindHandle("TXBEWT1\3"s), 3);  // allocated third, left
  EXPECT_NE(lib::system::EmsFindHandle("TXBEWT2\0"s), -1);
  EXPECT_EQ(lib::system::FreeSDFHandles(), 3);
  EXPECT_EQ(lib::system::FreeSDFHandles(), 0);
  uint16_t free_count = 0;
  uint16_t total = 0;
  ASSERT_EQ(ems::page_counts(free_count, total), ems::kOk);
  EXPECT_EQ(free_count, 14);  // "TXBEWT1\3" and "TXBEWT2\0" keep theirs
}

TEST_F(EmsHandles, CalcEmsPages) {
  struct Case {
    const char* what;
    int total;  // pages of the driver; 0: no driver
    int used;   // of them allocated already
    const char* rtovexp;
    const char* field99;
    int16_t result;
    const char* field99_after;
  };
  const Case cases[] = {
      {"12 held back", 100, 0, nullptr, "", 88, " 88"},
      {"reserve does not fit", 10, 0, nullptr, "", 0, " 0"},
      {"pages in use count", 40, 30, nullptr, "99", 0, " 0"},
      {"least given instead", 12, 0, "64,160", "", 10, " 10"},
      {"reserve rounded up", 100, 0, "20", "", 98, " 98"},
      {"least rounded down", 100, 0, "16,170", "", 99, " 99"},
      {"at most 256", 300, 0, nullptr, "", 256, " 256"},
      {"empty setting: defaults", 100, 0, "", "", 88, " 88"},
      {"negative reserve as 0", 100, 0, "-64", "", 100, " 100"},
      {"not to be used", 100, 0, nullptr, "-1", 0, "-1"},
      {"no driver: from field 99", 0, 0, nullptr, "40", 28, " 28"},
      {"no driver: at most 256", 0, 0, nullptr, "1000", 256, " 256"},
      {"no driver: least given", 0, 0, "64,160", "12", 10, " 10"},
      {"no driver: reserve does not fit", 0, 0, nullptr, "4", 0, " 0"},
      {"no driver, empty", 0, 0, nullptr, "", 0, " 0"},
      {"no driver, not to be used", 0, 0, nullptr, "-1", 0, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver(c.total, c.used);
    if (c.rtovexp)
      setenv("RTOVEXP", c.rtovexp, 1);
    else
      unsetenv("RTOVEXP");
    lib::system::PutSysField(99, c.field99, "");
    EXPECT_EQ(lib::system::CalcEmsPages(), c.result);
    EXPECT_EQ(lib::system::GetSysField(99), c.field99_after);
  }
}

// Without a driver each sign-on takes the reserve off field 99 again,
// until it no longer fits; then the field rests at 0.
TEST_F(EmsHandles, NoDriverLowersTheFieldAtEachSignOn) {
  lib::system::PutSysField(99, "40", "");
  for (const int16_t expected : {28, 16, 4, 0, 0}) {
    EXPECT_EQ(lib::system::CalcEmsPages(), expected);
    EXPECT_EQ(lib::system::NumericValue16(lib::system::GetSysField(99)), expected);
  }
}

}  // namespace

// The machine-level probes of lib/system answer from the driver.
namespace {

TEST_F(EmsHandles, ProbesAnswerFromTheDriver) {
  EXPECT_EQ(lib::system::EmsPresent(), 0);
  driver(40, 6);
  EXPECT_EQ(lib::system::EmsPresent(), -1);
  EXPECT_EQ(lib::system::EmsFreePages(), 34);
}

}  // namespace
