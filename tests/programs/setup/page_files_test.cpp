// Tests of the page and position files: P pages narrow and wide and the
// end of the file, the PX file created from the signature pages, read in
// order and by page in both search modes, a record rewritten without
// touching the rest, the empty PX file deleted at close, and a change
// that readers meet whole.
#include "programs/setup/page_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/memory/byte_layout.h"
#include "tests/programs/setup/screens_fixture.h"
#include "tools/mkinstall/page_files.h"

namespace {

using namespace programs::setup;
using screens_test::ScreensTest;
using tools::mkinstall::DemoPage;
using tools::mkinstall::FirmDefault;
using tools::mkinstall::page_record;

DemoPage demo(const std::string& desc, bool signature, uint8_t line = 0) {
  DemoPage p;
  p.description = desc;
  p.signature = signature;
  for (uint8_t k = 1; k <= 20; ++k) p.firm.push_back({static_cast<uint8_t>(line + k), k, 10});
  return p;
}

class PageFilesTest : public ScreensTest {
 protected:
  // Writes a P file of these pages as C:\...\PTXXP<kind>32 and opens it.
  int16_t open_p(const std::vector<DemoPage>& pages, const std::string& kind = "5") {
    std::string bytes;
    for (const DemoPage& p : pages) bytes += page_record(p, kind == "1");
    write_system("PTXXP" + kind + "32", bytes);
    return open_p_file(kind);
  }
  int16_t open_p_file(const std::string& kind) {
    std::string path;
    int16_t no = 0;
    EXPECT_EQ(OpenClosePFile(kind, "XX", kPFileOpen, path, no), 0);
    EXPECT_EQ(path, layout_.system_dir() + "\\PTXXP" + kind + "32");
    return no;
  }
  int16_t open_px(int16_t& created) {
    std::string path;
    int16_t no = 0;
    EXPECT_EQ(OpenClosePXFile(kPXOpenCreate, "XX", path, no, created), 0);
    EXPECT_EQ(path, layout_.system_dir() + "\\PTXXPX32");
    return no;
  }
  void close_px(int16_t no) {
    std::string path;
    int16_t created = 0;
    EXPECT_EQ(OpenClosePXFile(kPXClose, "XX", path, no, created), 0);
  }
  // A PX image of records for these pages, pair k = (page, k).
  static std::string px_image(const std::vector<int16_t>& pages) {
    std::string bytes;
    for (int16_t page : pages) {
      std::string r(82, '\0');
      platform::memory::put_u16_le(r, 0, static_cast<uint16_t>(page));
      for (int k = 1; k <= 20; ++k) {
        r[42 + 2 * (k - 1)] = static_cast<char>(page);
        r[43 + 2 * (k - 1)] = static_cast<char>(k);
      }
      bytes += r;
    }
    return bytes;
  }
};

TEST_F(PageFilesTest, NarrowPagesAndTheEndOfTheFile) {
  DemoPage third = demo("THIRD PAGE", true, 30);
  third.line_code = 132;
  third.page_width = 96;
  const int16_t no = open_p({demo("ONE", false), demo("TWO", false), third});
  PFileHeader h;
  std::vector<PFileEntry> entries;
  std::vector<int16_t> values = {7};
  ASSERT_EQ(GetPFileInfo(no, 3, h, entries, values, 2), 0);
  EXPECT_EQ(h.Description, "THIRD PAGE          ");
  EXPECT_EQ(h.LineCode, 132);
  EXPECT_EQ(h.PageWidth, 96);
  EXPECT_EQ(h.Flags & 1, 1);
  ASSERT_EQ(entries.size(), 201u);
  EXPECT_EQ(entries[181].DefaultLine(), 31);
  EXPECT_EQ(entries[181].DefaultColumn(), 1);
  EXPECT_EQ(entries[200].Width(), 10);
  EXPECT_EQ(values, std::vector<int16_t>{7});  // untouched on a narrow page
  EXPECT_EQ(GetPFileInfo(no, 4, h, entries, values, 2), -1);
  EXPECT_EQ(GetPFileInfo(no, 0, h, entries, values, 2), 63);
  // Any other mode reads the header alone.
  entries.clear();
  ASSERT_EQ(GetPFileInfo(no, 2, h, entries, values, 0), 0);
  EXPECT_EQ(h.Description.substr(0, 3), "TWO");
  EXPECT_TRUE(entries.empty());
  std::string path;
  int16_t n = no;
  EXPECT_EQ(OpenClosePFile("5", "XX", kPFileClose, path, n), 0);
  // A missing P file: 53.
  path.clear();
  n = 0;
  EXPECT_EQ(OpenClosePFile("5", "ZZ", kPFileOpen, path, n), 53);
}

TEST_F(PageFilesTest, WidePagesAreHandedOverNarrow) {
  std::string page = page_record(demo("WIDE", true), true);
  ASSERT_EQ(page.size(), 1240u);
  const std::string entry = {'\x01', '\x10', '\x00', '\x02', '\x03', '\x04'};
  page.replace(40 + 6 * 4, 6, entry);  // entry 5
  write_system("PTXXP132", page + page);
  const int16_t no = open_p_file("1");
  PFileHeader h;
  std::vector<PFileEntry> entries;
  std::vector<int16_t> values;
  ASSERT_EQ(GetPFileInfo(no, 2, h, entries, values, 2), 0);  // pages 1240 bytes apart
  EXPECT_EQ(entries[5].Bytes, (std::array<uint8_t, 5>{1, 0, 2, 3, 4}));
  ASSERT_EQ(values.size(), 201u);
  EXPECT_EQ(values[5], 16);
  EXPECT_EQ(entries[181].DefaultLine(), 0);  // a wide page has no default line
  EXPECT_EQ(GetPFileInfo(no, 3, h, entries, values, 2), -1);
  std::string path;
  int16_t n = no;
  ASSERT_EQ(OpenClosePFile("1", "XX", kPFileClose, path, n), 0);
  // The close ends the wide pages: the same bytes as kind 5 are 1040 apart.
  write_system("PTXXP532", page + page);
  const int16_t narrow = open_p_file("5");
  ASSERT_EQ(GetPFileInfo(narrow, 3, h, entries, values, 0), 0);
}

TEST_F(PageFilesTest, CreatedFromTheSignaturePages) {
  const int16_t p = open_p({demo("ONE", false), demo("TWO", true, 10), demo("THREE", false),
                            demo("FOUR", false), demo("FIVE", true, 40)});
  int16_t created = 0;
  const int16_t px = open_px(created);
  EXPECT_EQ(created, 1);
  ASSERT_EQ(CreatePXFromPFile(px, p), 0);
  const std::string image = read_system("PTXXPX32");
  ASSERT_EQ(image.size(), 164u);
  EXPECT_EQ(platform::memory::get_u16_le(image, 0), 2);
  EXPECT_EQ(platform::memory::get_u16_le(image, 82), 5);
  EXPECT_EQ(image.substr(2, 40), std::string(40, '\0'));
  EXPECT_EQ(image[42], 11);  // entry 181: line 11, column 1
  EXPECT_EQ(image[43], 1);
  EXPECT_EQ(image[82 + 42 + 38], 60);  // entry 200 of page 5: line 60
  EXPECT_EQ(image[82 + 43 + 38], 20);
  close_px(px);
  EXPECT_TRUE(screens_test::fs::exists(system_dir() / "PTXXPX32"));
  // Opened again: not created.
  const int16_t again = open_px(created);
  EXPECT_EQ(created, 0);
  close_px(again);
}

TEST_F(PageFilesTest, NoSignaturePagesLeaveNoFile) {
  const int16_t p = open_p({demo("ONE", false), demo("TWO", false)});
  int16_t created = 0;
  const int16_t px = open_px(created);
  ASSERT_EQ(CreatePXFromPFile(px, p), 0);
  EXPECT_EQ(read_system("PTXXPX32").size(), 0u);
  close_px(px);
  EXPECT_FALSE(screens_test::fs::exists(system_dir() / "PTXXPX32"));
  // Mode 2 refuses a missing file.
  std::string path;
  int16_t no = 0;
  EXPECT_EQ(OpenClosePXFile(kPXOpenExisting, "XX", path, no, created), 53);
  EXPECT_EQ(created, 1);
  // The organizers' name.
  path = "OR";
  ASSERT_EQ(OpenClosePXFile(kPXOpenCreate, "FD", path, no, created), 0);
  EXPECT_EQ(path, layout_.system_dir() + "\\ORFDPX32");
  EXPECT_EQ(OpenClosePXFile(kPXClose, "FD", path, no, created), 0);
}

TEST_F(PageFilesTest, RecordsInOrderAndByPageInBothSearchModes) {
  write_system("PTXXPX32", px_image({3, 5, 8, 9, 11, 12, 14, 15, 17, 20}));
  int16_t created = 0;
  const int16_t px = open_px(created);
  PositionPairs pos;
  int16_t page = 0;
  std::vector<int16_t> pages;
  ASSERT_EQ(GetPXRecord(px, pos, page, "F", 0), 0);
  pages.push_back(page);
  for (int i = 0; i < 9; ++i) {
    ASSERT_EQ(GetPXRecord(px, pos, page, "+", 0), 0);
    pages.push_back(page);
  }
  EXPECT_EQ(pages, (std::vector<int16_t>{3, 5, 8, 9, 11, 12, 14, 15, 17, 20}));
  EXPECT_EQ(pos[20].Line, 20);
  EXPECT_EQ(GetPXRecord(px, pos, page, "+", 0), -1);  // past the end

  for (int32_t space : {kDefaultStringSpace, int32_t{100}}) {  // whole file, then record by record
    SCOPED_TRACE(space);
    PXStringSpace = space;
    page = 11;
    ASSERT_EQ(GetPXRecord(px, pos, page, "=", 0), 0);
    ASSERT_EQ(pos.size(), 21u);
    EXPECT_EQ(pos[1].Line, 11);
    EXPECT_EQ(pos[7].Column, 7);
    page = 4;
    // Not there: -2 in memory; record by record the search reads one
    // record past the end, which makes it -1.
    EXPECT_EQ(GetPXRecord(px, pos, page, "=", 0), space == 100 ? -1 : -2);
    EXPECT_EQ(pos[1].Line, 0);
    PositionPairs none(21);
    EXPECT_EQ(PutPXRecord(px, none, 5, 4), space == 100 ? -1 : -2);
  }
  close_px(px);
}

TEST_F(PageFilesTest, PutChangesOnlyItsBlockOfItsRecord) {
  const std::string before = px_image({2, 5, 7});
  write_system("PTXXPX32", before);
  int16_t created = 0;
  const int16_t px = open_px(created);
  for (int32_t space : {kDefaultStringSpace, int32_t{100}}) {
    SCOPED_TRACE(space);
    PXStringSpace = space;
    PositionPairs pos(21);
    for (int k = 1; k <= 20; ++k) pos[static_cast<size_t>(k)] = {static_cast<int16_t>(100 + k), 7};
    ASSERT_EQ(PutPXRecord(px, pos, 5, 5), 0);
    std::string after = read_system("PTXXPX32");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 82 + 42), before.substr(0, 82 + 42));
    EXPECT_EQ(after.substr(164), before.substr(164));
    EXPECT_EQ(static_cast<uint8_t>(after[82 + 42]), 101);
    EXPECT_EQ(after[82 + 81], 7);
    // Selector 0: the second block, bytes 2 to 41.
    ASSERT_EQ(PutPXRecord(px, pos, 0, 7), 0);
    after = read_system("PTXXPX32");
    EXPECT_EQ(static_cast<uint8_t>(after[164 + 2]), 101);
    EXPECT_EQ(after.substr(164 + 42), before.substr(164 + 42));
    write_system("PTXXPX32", before);
    close_px(px);
    const int16_t reopened = open_px(created);
    ASSERT_EQ(reopened, px);
  }
  // A line no byte can hold: 5, nothing written.
  PositionPairs bad(21);
  bad[3].Line = 256;
  EXPECT_EQ(PutPXRecord(px, bad, 5, 2), 5);
  EXPECT_EQ(read_system("PTXXPX32"), before);
  close_px(px);
}

TEST_F(PageFilesTest, ReadersMeetTheOldFileOrTheNewOneWhole) {
  const std::string before = px_image({2, 5});
  write_system("PTXXPX32", before);
  // A tax program's reader holds the file open while the record changes.
  const int reader = ::open((system_dir() / "PTXXPX32").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  int16_t created = 0;
  const int16_t px = open_px(created);
  PositionPairs pos(21);
  pos[1] = {9, 9};
  ASSERT_EQ(PutPXRecord(px, pos, 5, 2), 0);
  std::string old(164, '\0');
  ASSERT_EQ(::pread(reader, old.data(), old.size(), 0), 164);
  EXPECT_EQ(old, before);
  ::close(reader);
  EXPECT_EQ(read_system("PTXXPX32")[42], 9);
  // The channel stays on the new file.
  int16_t page = 2;
  ASSERT_EQ(GetPXRecord(px, pos, page, "=", 0), 0);
  EXPECT_EQ(pos[1].Line, 9);
  close_px(px);
}

TEST_F(PageFilesTest, TwoWorkstationsChangingOneFileKeepEachOthersChanges) {
  write_system("PTXXPX32", px_image({2, 5, 7}));
  int16_t created = 0;
  const int16_t px = open_px(created);  // open before the other replaces the file
  constexpr int kRounds = 40;
  const pid_t pid = fork();
  if (pid == 0) {
    platform::dos::close_all_files();
    lib::system::ChainCommon.DOSFileTable = {};
    std::string path;
    int16_t other = 0;
    int16_t c = 0;
    if (OpenClosePXFile(kPXOpenCreate, "XX", path, other, c) != 0) _exit(10);
    for (int i = 1; i <= kRounds; ++i) {
      PositionPairs pos(21);
      pos[1] = {static_cast<int16_t>(i), 5};
      if (PutPXRecord(other, pos, 5, 5) != 0) _exit(11);
    }
    _exit(0);
  }
  for (int i = 1; i <= kRounds; ++i) {
    PositionPairs pos(21);
    pos[1] = {static_cast<int16_t>(i), 2};
    ASSERT_EQ(PutPXRecord(px, pos, 5, 2), 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string after = read_system("PTXXPX32");
  ASSERT_EQ(after.size(), 3u * 82);
  EXPECT_EQ(after[42], kRounds);       // page 2, this workstation's last
  EXPECT_EQ(after[82 + 42], kRounds);  // page 5, the other's last
  EXPECT_EQ(after[82 + 43], 5);
  // This workstation's channel reads the file as the other left it.
  PositionPairs pos;
  int16_t page = 5;
  ASSERT_EQ(GetPXRecord(px, pos, page, "=", 0), 0);
  EXPECT_EQ(pos[1].Line, kRounds);
  close_px(px);
}

}  // namespace
