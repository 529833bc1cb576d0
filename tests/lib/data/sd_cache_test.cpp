// The format cache in expanded memory: the directory page a first "FD"
// read creates, a later program run (another process) taking the format
// from there, a format that needs a page of its own, the page limit of
// field 99, formats of another file, damaged pages, and no driver.
#include "lib/data/sd_cache.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/ems_handles.h"
#include "platform/memory/memory.h"
#include "sd_fixture.h"

namespace {

namespace ems = platform::ems;
namespace sys = lib::system;
using lib::data::ReadSDFormat;
using lib::data::SDFCache;
using lib::data::SDFormat;
using lib::data::SDHeader;

class SDCache : public data_test::SDFixture {
 protected:
  void SetUp() override {
    SDFixture::SetUp();
    setenv("TXEMSDIR", host("ems").c_str(), 1);
    setenv("TXEMSPAGES", "64", 1);
    setenv("WSID", "T1", 1);
    sys::PutSysField(99, "4", "");
  }
  void TearDown() override {
    unsetenv("TXEMSPAGES");
    SDFixture::TearDown();
  }

  // A new program run of this workstation: the driver and the reader as
  // a program finds them at its start.
  static void new_run() {
    ems::shutdown();
    lib::data::ResetSDFCache();
    lib::data::ResetSDFormat();
  }

  // Runs reads of "FD" formats in another process (another program run);
  // true when each read gave 0.
  bool in_another_run(std::vector<int16_t> numbers, int16_t mode = 3) {
    const pid_t pid = fork();
    if (pid == 0) {
      // The parent's open files are not this run's: a program starts
      // with empty file tables.
      for (auto& slot : sys::ChainCommon.BtrieveFileTable) slot = {};
      new_run();
      int rc = 0;
      std::string name = data_test::kSDFile;
      int16_t file = 0;
      rc |= lib::data::OpenSDFile(0, file, name, 0);
      for (int16_t n : numbers) {
        SDHeader h = wanted("FD", n);
        rc |= ReadSDFormat(h, file, 0, mode);
      }
      _exit(rc == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Bytes of page 0 of the workstation's handle sequence n (the mapping
  // is changed, so the cache maps again before its next access).
  static std::string page(int16_t n, uint16_t offset, size_t len) {
    const int16_t handle = sys::EmsFindHandle(sys::SDFHandleName(n));
    if (handle < 0 || ems::map(0, 0, static_cast<uint16_t>(handle)) != ems::kOk) return {};
    SDFCache.SDFMappedPage = 0;
    size_t size = 0;
    const uint8_t* p = platform::memory::far_pointer(ems::kFrameSegment, offset, size);
    return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p), len);
  }
  static void poke(int16_t n, uint16_t offset, const std::string& bytes) {
    const int16_t handle = sys::EmsFindHandle(sys::SDFHandleName(n));
    ASSERT_GE(handle, 0);
    ASSERT_EQ(ems::map(0, 0, static_cast<uint16_t>(handle)), ems::kOk);
    SDFCache.SDFMappedPage = 0;
    size_t size = 0;
    uint8_t* p = platform::memory::far_pointer(ems::kFrameSegment, offset, size);
    ASSERT_NE(p, nullptr);
    std::copy(bytes.begin(), bytes.end(), p);
  }
  static lib::data::SDFDirEntry entry(int16_t number) {
    int16_t free = 0;
    std::array<lib::data::SDFDirEntry, lib::data::kSDFDirEntries> dir{};
    lib::data::UnpackSDFDirectory(page(0, 0, 802), free, dir);
    return dir[static_cast<size_t>(number - 1)];
  }
  static int16_t free_word(int16_t n) {
    const std::string b = page(n, 0, 2);
    return b.size() == 2 ? static_cast<int16_t>(static_cast<uint8_t>(b[0]) | (b[1] << 8)) : -1;
  }
  // Reads an "FD" format in this process; the Get Direct calls it made:
  // 1 when header and descriptors came from the file, 0 when they came
  // from the cache. equals_ receives its Get Equal calls (the cache's
  // check reads the record once by key).
  int read_here(int16_t number, int16_t mode, SDHeader& h, std::string file = data_test::kSDFile) {
    const int16_t slot = open_sd(file);
    h = wanted("FD", number);
    const int equals = count(5);
    const int before = count(23);
    EXPECT_EQ(ReadSDFormat(h, slot, 0, mode), 0);
    equals_ = count(5) - equals;
    return count(23) - before;
  }
  int equals_ = 0;
  // The "F" record of an "FD" format as the file holds it, whole.
  std::string f_record(int16_t number, size_t total) {
    int16_t slot = open_sd();
    std::string record(total, '\0');
    std::string key = std::string("FD") + static_cast<char>(number) + "F ";
    auto len = static_cast<int16_t>(total);
    EXPECT_EQ(lib::data::BtrieveFar(5, slot, record.data(), len, key, 0), 0);
    return record;
  }
  // Closes every file, so a format file can be written afresh.
  static void close_files() {
    int16_t none = 0, len = 0;
    std::string key;
    (void)lib::data::BtrieveFar(28, none, nullptr, len, key, 0);
  }
  static std::string packed_fields() {
    std::string out;
    for (const auto& f : SDFormat.Fields) out += lib::data::PackSDDescriptor(f);
    return out;
  }
};

TEST_F(SDCache, FirstReadMakesTheDirectoryPage) {
  SDHeader h;
  EXPECT_EQ(read_here(1, 2, h), 1);
  EXPECT_TRUE(SDFCache.DirectoryLoaded);
  ASSERT_GE(sys::EmsFindHandle(sys::SDFHandleName(0)), 0);
  EXPECT_EQ(free_word(0), 15582 - (106 + 27 * 6));
  EXPECT_EQ(entry(1).HandleNo, 0);
  EXPECT_EQ(entry(1).Offset, 802);
  const SDHeader stored = lib::data::UnpackSDHeader(page(0, 802, 106));
  EXPECT_EQ(stored.Type, "FD");
  EXPECT_EQ(stored.Count1 + stored.Count2, 6);
  EXPECT_EQ(stored.Spare,
            lib::data::SDFFileTag(data_test::kSDFile,
                                  f_record(1, static_cast<uint16_t>(stored.TotalLength))));
  EXPECT_EQ(h.Spare, std::string(20, '\0'));  // the tag stays in the cache
}

TEST_F(SDCache, AnotherRunTakesTheFormatFromTheCache) {
  ASSERT_TRUE(in_another_run({1}));
  SDHeader h;
  EXPECT_EQ(read_here(1, 2, h), 0);  // the record only checked, by key
  EXPECT_EQ(equals_, 1);
  EXPECT_EQ(h.Title.substr(0, 15), "Return Defaults");
  const std::string cached = packed_fields();
  EXPECT_EQ(cached.size(), 6 * 27u);

  new_run();
  EXPECT_EQ(read_here(1, 3, h), 0);
  EXPECT_EQ(equals_, 1);  // the layout and lists come from the record the check read
  EXPECT_EQ(SDFormat.Layout.size(), 6u);
  EXPECT_EQ(SDFormat.ListTexts, std::vector<std::string>{"1,2,3,4,5"});

  unsetenv("TXEMSPAGES");  // the same format from the file alone
  new_run();
  EXPECT_EQ(read_here(1, 2, h), 1);
  EXPECT_EQ(packed_fields(), cached);
}

TEST_F(SDCache, APageSpanningFormatTakesAPageOfItsOwn) {
  ASSERT_TRUE(in_another_run({1, 2}, 2));
  EXPECT_EQ(entry(2).HandleNo, 1);
  EXPECT_EQ(entry(2).Offset, 2);
  EXPECT_EQ(free_word(1), 16382 - (106 + 27 * 585));
  SDHeader h;
  EXPECT_EQ(read_here(2, 2, h), 0);
  EXPECT_EQ(SDFormat.Fields.size(), 585u);
  EXPECT_EQ(SDFormat.Fields[584].RecordPos, 1 + 584 * 8);
}

TEST_F(SDCache, TheWorkstationsPageLimit) {
  sys::PutSysField(99, "1", "");
  ASSERT_TRUE(in_another_run({1, 2}, 2));
  EXPECT_EQ(entry(1).Offset, 802);
  EXPECT_EQ(entry(2).Offset, 0);  // no second page allowed
  EXPECT_LT(sys::EmsFindHandle(sys::SDFHandleName(1)), 0);

  // One handle of the tax programs' series already uses the one page.
  new_run();
  ems::shutdown();
  std::filesystem::remove_all(host("ems"));
  uint16_t h = 0;
  ASSERT_EQ(ems::allocate(1, h), ems::kOk);
  ASSERT_EQ(ems::set_handle_name(h, sys::BEWHandleName(0)), ems::kOk);
  SDHeader got;
  EXPECT_EQ(read_here(1, 2, got), 1);
  EXPECT_FALSE(SDFCache.DirectoryLoaded);
  EXPECT_LT(sys::EmsFindHandle(sys::SDFHandleName(0)), 0);
}

TEST_F(SDCache, StoreSizes) {
  SDHeader h;
  read_here(1, 2, h);
  ASSERT_TRUE(SDFCache.DirectoryLoaded);
  struct Case {
    size_t fields;
    int16_t handle, offset;
  };
  const Case cases[] = {{600, 1, 2}, {604, -1, 0}};  // 16306 and 16414 bytes
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    SDFormat.Fields.assign(c.fields, {});
    int16_t handle = -1, offset = -1;
    EXPECT_EQ(lib::data::StoreSDFToEMS(h, handle, offset), 0);
    EXPECT_EQ(offset, c.offset);
    if (c.offset != 0) {
      EXPECT_EQ(handle, c.handle);
    }
  }
  EXPECT_EQ(free_word(1), 16382 - 16306);
}

TEST_F(SDCache, AnotherFilesFormatIsNeverHandedBack) {
  ASSERT_TRUE(in_another_run({1}));
  std::string table(tools::mkinstall::sd_format_table());
  table.replace(table.find("Return Defaults\""), 15, "Other Defaults ");
  const std::string other = "C:\\VELTAX\\TXPG92\\OTHER.BTV";
  ASSERT_EQ(data_test::write_sd_file(other, table), "");
  SDHeader h;
  EXPECT_EQ(read_here(1, 2, h, other), 1);
  EXPECT_EQ(h.Title.substr(0, 14), "Other Defaults");
  new_run();
  EXPECT_EQ(read_here(1, 2, h, other), 0);  // its own copy now
  EXPECT_EQ(h.Title.substr(0, 14), "Other Defaults");
  new_run();
  EXPECT_EQ(read_here(1, 2, h), 1);
  EXPECT_EQ(h.Title.substr(0, 15), "Return Defaults");
}

// A format changed in the file after its copy was stored is read from the
// file again, whether the change is in the fixed part (the title), in a
// descriptor only (a field longer, the record as long as before) or in the
// record's length (a longer edit list); the next run takes the new copy.
TEST_F(SDCache, AFormatChangedInTheFileIsReadAgain) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"title", "title \"Return Defaults\"", "title \"Return Settings\""},
      {"a field longer", "field  255  3   0   +   5   24", "field  255  4   0   +   5   24"},
      {"a longer list", "\"1,2,3,4,5\"", "\"1,2,3,4,5,6\""},
  };
  const std::string original(tools::mkinstall::sd_format_table());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string changed = original;
    ASSERT_NE(changed.find(c.from), std::string::npos);
    changed.replace(changed.find(c.from), std::string(c.from).size(), c.to);
    close_files();
    ASSERT_EQ(data_test::write_sd_file(data_test::kSDFile, original), "");
    ASSERT_TRUE(in_another_run({1}));
    SDHeader h;
    new_run();
    EXPECT_EQ(read_here(1, 2, h), 0);  // the copy of the original is in use
    // The format as the changed file alone gives it.
    close_files();
    ASSERT_EQ(data_test::write_sd_file(data_test::kSDFile, changed), "");
    unsetenv("TXEMSPAGES");
    new_run();
    SDHeader fresh;
    EXPECT_EQ(read_here(1, 2, fresh), 1);
    const std::string fresh_fields = packed_fields();
    setenv("TXEMSPAGES", "64", 1);
    for (int run = 0; run < 2; ++run) {
      new_run();
      EXPECT_EQ(read_here(1, 2, h), run == 0 ? 1 : 0);  // from the file, then the new copy
      EXPECT_EQ(h.Title, fresh.Title);
      EXPECT_EQ(h.TotalLength, fresh.TotalLength);
      EXPECT_EQ(packed_fields(), fresh_fields);
    }
    new_run();
    EXPECT_EQ(read_here(1, 3, h), 0);
    EXPECT_EQ(SDFormat.ListTexts.size(), 1u);
  }
}

TEST_F(SDCache, DamagedPagesSendTheReaderToTheFile) {
  ASSERT_TRUE(in_another_run({1}));
  SDHeader big = wanted("FD", 1);
  big.Count1 = 30000;
  struct Case {
    const char* what;
    uint16_t at;
    std::string bytes;
  };
  const Case cases[] = {
      {"offset at the page's end", 2, std::string("\0\0\xf0\x3f", 4)},
      {"header crossing the end", 2, std::string("\0\0\xe0\x3f", 4)},
      {"no such handle", 2, std::string("\x05\0\x22\x03", 4)},
      {"handle beyond the series", 2, std::string("\x2c\x01\x22\x03", 4)},
      {"another format there", 2, std::string("\0\0\x03\0", 4)},
      {"descriptors past the end", 0, lib::data::PackSDHeader(big)},  // at the entry's copy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(in_another_run({1}));  // a sound entry first
    poke(0, c.at != 0 ? c.at : static_cast<uint16_t>(entry(1).Offset), c.bytes);
    new_run();
    SDHeader h;
    EXPECT_EQ(read_here(1, 2, h), 1);
    EXPECT_EQ(h.Title.substr(0, 15), "Return Defaults");
    EXPECT_EQ(SDFormat.Fields.size(), 6u);
  }
  EXPECT_EQ(lib::data::GetSDFFromEMS(big, 0, 0, 2), lib::data::kSDFBadOffset);
  EXPECT_EQ(lib::data::GetSDFFromEMS(big, 0, 16369, 2), lib::data::kSDFBadOffset);
  EXPECT_EQ(lib::data::GetSDFFromEMS(big, 9, 802, 2), lib::data::kSDFNoHandleMap);
}

TEST_F(SDCache, ADamagedFreeWordCountsAsAFullPage) {
  ASSERT_TRUE(in_another_run({1}));
  poke(0, 0, std::string("\xff\x7f", 2));
  new_run();
  SDHeader h;
  // Another file's format 1, so the read stores a copy.
  const std::string other = "C:\\VELTAX\\TXPG92\\OTHER.BTV";
  ASSERT_EQ(data_test::write_sd_file(other, tools::mkinstall::sd_format_table()), "");
  EXPECT_EQ(read_here(1, 2, h, other), 1);
  EXPECT_EQ(entry(1).HandleNo, 1);
  EXPECT_EQ(entry(1).Offset, 2);
}

TEST_F(SDCache, WithoutADriverFormatsComeFromTheFile) {
  for (const char* pages : {"", "0"}) {
    SCOPED_TRACE(pages);
    if (*pages == '\0')
      unsetenv("TXEMSPAGES");
    else
      setenv("TXEMSPAGES", pages, 1);
    new_run();
    SDHeader h;
    EXPECT_EQ(read_here(1, 3, h), 1);
    EXPECT_FALSE(SDFCache.DirectoryLoaded);
    EXPECT_EQ(SDFormat.Fields.size(), 6u);
    EXPECT_EQ(lib::data::CountEMSHandles(), 0);
  }
  // A driver, but field 99 allows no pages.
  setenv("TXEMSPAGES", "64", 1);
  for (const char* f99 : {"", "0", "-3"}) {
    SCOPED_TRACE(f99);
    sys::PutSysField(99, f99, "");
    new_run();
    SDHeader h;
    EXPECT_EQ(read_here(1, 2, h), 1);
    EXPECT_LT(sys::EmsFindHandle(sys::SDFHandleName(0)), 0);
  }
}

}  // namespace
