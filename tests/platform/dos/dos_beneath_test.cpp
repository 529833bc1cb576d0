// A path never leaves its drive's root, symbolic links included: every
// entry of the layer on a drive whose folder holds links that lead out of
// it (absolute, and by "..") and links that stay inside. Also the files of
// private data (kModePrivate) and the answer for a bad directory part.
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "tests/platform/dos/dos_test_support.h"

namespace {

using namespace platform::dos;
namespace fs = std::filesystem;

// Drive C: holds
//   SUB\FILE.DAT  "inside"      A.DAT  "a"
//   OUT  -> <outside>           (absolute link out)
//   UP   -> ../outside          (relative link out)
//   IN   -> SUB                 (a directory link inside)
//   SECRET.DAT -> <outside>/SECRET.DAT
//   DANGLE.DAT -> <outside>/NEW.DAT   (dangling, outside)
//   INFILE.DAT -> SUB/FILE.DAT  (a file link inside)
//   ABS  -> <drive>/SUB         (an absolute link inside)
//   ABSFILE.DAT -> <drive>/SUB/FILE.DAT
//   CHAIN -> ABS                (a relative link to an absolute one)
//   SNEAK -> <drive>/../outside (absolute, starts inside, leads out)
//   TWIN -> <drive>2            (a folder whose name starts like the drive's)
// and <outside> (a sibling of the drive's folder) holds SECRET.DAT
// "secret" and the folder OUTDIR.
class Beneath : public dos_test::DosDrives {
 protected:
  void SetUp() override {
    DosDrives::SetUp();
    if (HasFatalFailure()) return;  // no scratch folder: nothing may be made
    outside_ = root_ / "outside";
    fs::create_directories(outside_ / "OUTDIR");
    std::ofstream(outside_ / "SECRET.DAT") << "secret";
    put("SUB/FILE.DAT", "inside");
    put("A.DAT", "a");
    fs::create_directory_symlink(outside_, c_ / "OUT");
    fs::create_directory_symlink("../outside", c_ / "UP");
    fs::create_directory_symlink("SUB", c_ / "IN");
    fs::create_symlink(outside_ / "SECRET.DAT", c_ / "SECRET.DAT");
    fs::create_symlink(outside_ / "NEW.DAT", c_ / "DANGLE.DAT");
    fs::create_symlink("SUB/FILE.DAT", c_ / "INFILE.DAT");
    fs::create_directory_symlink(c_ / "SUB", c_ / "ABS");
    fs::create_symlink(c_ / "SUB" / "FILE.DAT", c_ / "ABSFILE.DAT");
    fs::create_directory_symlink("ABS", c_ / "CHAIN");
    fs::create_directory_symlink(c_.string() + "/../outside", c_ / "SNEAK");
    fs::create_directory_symlink(c_.string() + "2", c_ / "TWIN");
    fs::create_directories(c_.string() + "2");
    std::ofstream(c_.string() + "2/TWIN.DAT") << "twin";
    outside_before_ = listing();
  }
  // Every name under <outside>, with its content: nothing may change.
  std::string listing() const {
    std::string out;
    for (const auto& e : fs::recursive_directory_iterator(outside_)) {
      out += e.path().string();
      if (e.is_regular_file()) {
        std::ifstream in(e.path(), std::ios::binary);
        out += "=" + std::string(std::istreambuf_iterator<char>(in), {});
      }
      out += "\n";
    }
    return out;
  }
  void TearDown() override {
    if (!outside_.empty()) {
      EXPECT_EQ(listing(), outside_before_) << "the outside folder changed";
    }
    DosDrives::TearDown();
  }
  fs::path outside_;
  std::string outside_before_;
};

TEST_F(Beneath, SearchSeesOnlyWhatStaysInside) {
  std::vector<FoundEntry> found;
  // 0x16 also lets in hidden, system and directory entries, so the refusal can't come from the
  // attribute filter.
  EXPECT_EQ(find_files("C:\\OUT\\*.*", 0x16, found), 1003);
  EXPECT_EQ(find_files("C:\\UP\\*.*", 0x16, found), 1003);
  // The directory part is the root itself and is fine; only the last part leads out. The search
  // therefore finds nothing, instead of answering that the path is bad.
  EXPECT_EQ(find_files("C:\\SECRET.DAT", 0, found), 1018);
  ASSERT_EQ(find_files("C:\\IN\\*.*", 0, found), 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "FILE.DAT");
  ASSERT_EQ(find_files("C:\\*.*", 0x10, found), 0);
  std::vector<std::string> names;
  for (const FoundEntry& e : found) names.push_back(e.name);
  // Of the thirteen entries made in the root, the six that lead out are missing: OUT, UP,
  // SECRET.DAT, DANGLE.DAT, SNEAK and TWIN. The comparison also fixes the order, which is by name.
  EXPECT_EQ(names, (std::vector<std::string>{"A.DAT", "ABS", "ABSFILE.DAT", "CHAIN", "IN",
                                             "INFILE.DAT", "SUB"}));
  EXPECT_EQ(find_files("C:\\SNEAK\\*.*", 0x16, found), 1003);
  EXPECT_EQ(find_files("C:\\TWIN\\*.*", 0x16, found), 1003);
}

// The answer depends on where the outward link stands. In the directory part it gives 76, or 1003
// from the attribute calls; as the last part it gives 53, or 1002. A caller thus can't tell such a
// link from a name that isn't there.
TEST_F(Beneath, EveryEntryAnswersAsMissing) {
  struct Case {
    const char* what;
    int result;
    int expected;
  };
  int code = 0;
  uint8_t attr = 0;
  int64_t bytes = 0;
  std::vector<FoundEntry> found;
  // The calls run here, from top to bottom, while the table is being filled; the loop below only
  // compares. A new case therefore sees whatever the cases before it have done to the drive.
  const Case cases[] = {
      {"input through a directory link", open_file(1, "C:\\OUT\\SECRET.DAT", kModeInput, 0), 76},
      {"input through .. link", open_file(1, "C:\\UP\\SECRET.DAT", kModeInput, 0), 76},
      {"input through a file link", open_file(1, "C:\\SECRET.DAT", kModeInput, 0), 53},
      {"binary through a file link", open_file(1, "C:\\SECRET.DAT", kModeBinary, 0), 53},
      {"output through a dangling link", open_file(1, "C:\\DANGLE.DAT", kModeOutput, 0), 53},
      {"output into a directory link", open_file(1, "C:\\OUT\\NEW.DAT", kModeOutput, 0), 76},
      {"output over a file link", open_file(1, "C:\\SECRET.DAT", kModeOutput, 0), 53},
      {"append through a file link", open_file(1, "C:\\SECRET.DAT", kModeAppend, 0), 53},
      {"delete through a directory link", delete_file("C:\\OUT\\SECRET.DAT"), 76},
      {"delete a file link", delete_file("C:\\SECRET.DAT"), 53},
      {"delete by wildcard", delete_file("C:\\UP\\*.*"), 76},
      {"mkdir through a directory link", make_dir("C:\\OUT\\NEWDIR"), 76},
      {"rmdir through a directory link", remove_dir("C:\\OUT\\OUTDIR"), 76},
      {"rename from outside", rename_file("C:\\OUT\\SECRET.DAT", "C:\\X.DAT"), 76},
      {"rename through a file link", rename_file("C:\\SECRET.DAT", "C:\\X.DAT"), 53},
      {"rename to outside", rename_file("C:\\A.DAT", "C:\\OUT\\A.DAT"), 76},
      {"get attributes", get_attr("C:\\SECRET.DAT", attr), 1002},
      {"get attributes in a link", get_attr("C:\\OUT\\SECRET.DAT", attr), 1003},
      {"set attributes", set_attr("C:\\SECRET.DAT", kAttrReadOnly), 1002},
      {"set attributes in a link", set_attr("C:\\UP\\SECRET.DAT", kAttrHidden), 1003},
      {"chdir", change_dir("C:\\OUT"), 76},
      {"replace through a directory link", replace_file("C:\\OUT\\SECRET.DAT", "x"), 76},
      {"length", file_length("C:\\SECRET.DAT", bytes), 53},
      {"copy from a link", copy_command("COPY C:\\SECRET.DAT C:\\COPY.DAT"), 53},
      {"copy into a link", copy_command("COPY C:\\A.DAT C:\\OUT\\A.DAT"), 76},
      {"program through a link", run_program("C:\\OUT\\PROG.EXE", {}, code), 76},
      {"absolute, by .. out", open_file(1, "C:\\SNEAK\\SECRET.DAT", kModeInput, 0), 76},
      {"absolute, by .. out, output", open_file(1, "C:\\SNEAK\\NEW.DAT", kModeOutput, 0), 76},
      {"a folder named like the drive's", open_file(1, "C:\\TWIN\\TWIN.DAT", kModeInput, 0), 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, c.expected);
    // All the calls are over by now, so this shows that file number 1 is closed at the end, not
    // after each case.
    EXPECT_FALSE(is_open(1));
  }
  EXPECT_FALSE(file_exists("C:\\SECRET.DAT"));
  EXPECT_FALSE(dir_exists("C:\\OUT"));
  // The refused rename must leave its source in place, and the refused copy must not leave a
  // target behind.
  EXPECT_TRUE(host_has("A.DAT"));
  EXPECT_FALSE(host_has("COPY.DAT"));
}

TEST_F(Beneath, LinksThatStayInsideWork) {
  ASSERT_EQ(open_file(1, "C:\\IN\\FILE.DAT", kModeInput, 0), 0);
  std::string line;
  ASSERT_EQ(line_input(1, line), 0);
  EXPECT_EQ(line, "inside");
  ASSERT_EQ(close_file(1), 0);
  // Append goes through the link to SUB\FILE.DAT. The false in print_text leaves off the line end,
  // so the file reads exactly "inside+".
  ASSERT_EQ(open_file(1, "C:\\INFILE.DAT", kModeAppend, 0), 0);
  ASSERT_EQ(print_text(1, "+", false), 0);
  ASSERT_EQ(close_file(1), 0);
  EXPECT_EQ(get("SUB/FILE.DAT"), "inside+");
  uint8_t attr = 0;
  EXPECT_EQ(set_attr("C:\\IN\\FILE.DAT", kAttrArchive), 0);
  EXPECT_EQ(get_attr("C:\\INFILE.DAT", attr), 0);
  EXPECT_EQ(make_dir("C:\\IN\\DEEPER"), 0);
  // Looked up on the host under SUB, which shows that the new folder went to the link's target.
  EXPECT_TRUE(fs::is_directory(c_ / "SUB" / "DEEPER"));
  EXPECT_EQ(change_dir("C:\\IN\\DEEPER"), 0);
  // NEW.DAT does not exist yet, so replace_file must also be able to create a file through the
  // link.
  EXPECT_EQ(replace_file("C:\\IN\\NEW.DAT", "n"), 0);
  EXPECT_EQ(get("SUB/NEW.DAT"), "n");
  EXPECT_EQ(rename_file("C:\\IN\\NEW.DAT", "C:\\IN\\OLD.DAT"), 0);
  EXPECT_EQ(delete_file("C:\\IN\\OLD.DAT"), 0);
  EXPECT_FALSE(host_has("SUB/OLD.DAT"));
}

// Renames anywhere on the host, all the time (other workstations writing
// files): a link that climbs back with ".." still resolves every time
// (the kernel answers such a race with EAGAIN, to be asked again).
TEST_F(Beneath, LinksThatClimbResolveWhileTheHostRenames) {
  fs::create_symlink("../A.DAT", c_ / "SUB" / "UPFILE.DAT");
  const fs::path spin = c_.parent_path() / "spin";
  fs::create_directory(spin);
  std::ofstream(spin / "X") << "x";
  std::atomic<bool> stop{false};
  std::thread renamer([&] {
    for (bool odd = false; !stop.load(); odd = !odd) {
      ::rename((spin / (odd ? "Y" : "X")).c_str(), (spin / (odd ? "X" : "Y")).c_str());
    }
  });
  int missing = 0;
  for (int n = 0; n < 20000; ++n) missing += file_exists("C:\\SUB\\UPFILE.DAT") ? 0 : 1;
  stop = true;
  renamer.join();
  EXPECT_EQ(missing, 0);
}

// A link in a subfolder is resolved from the drive's root too, not from
// its own folder: one that climbs back into the drive works, one that
// climbs out of it is missing, for every kind of entry.
TEST_F(Beneath, LinksInSubfoldersResolveFromTheRoot) {
  fs::create_directory_symlink("../SUB", c_ / "SUB" / "BACK");
  fs::create_directory_symlink("../../outside", c_ / "SUB" / "AWAY");
  fs::create_symlink("../A.DAT", c_ / "SUB" / "UPFILE.DAT");
  fs::create_symlink("../../outside/SECRET.DAT", c_ / "SUB" / "OUTFILE.DAT");
  struct Case {
    const char* path;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\SUB\\BACK\\FILE.DAT", true},
      {"C:\\SUB\\BACK\\BACK\\UPFILE.DAT", true},
      {"C:\\SUB\\UPFILE.DAT", true},
      {"C:\\SUB\\AWAY\\SECRET.DAT", false},
      {"C:\\SUB\\BACK\\AWAY\\SECRET.DAT", false},
      {"C:\\SUB\\OUTFILE.DAT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(file_exists(c.path), c.exists);
    uint8_t attr = 0;
    EXPECT_EQ(get_attr(c.path, attr) == 0, c.exists);
    EXPECT_EQ(open_file(1, c.path, kModeInput, 0) == 0, c.exists);
    (void)close_file(1);
  }
  std::vector<FoundEntry> found;
  ASSERT_EQ(find_files("C:\\SUB\\BACK\\*.DAT", 0, found), 0);
  std::vector<std::string> names;
  for (const FoundEntry& e : found) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"FILE.DAT", "UPFILE.DAT"}));
  EXPECT_EQ(find_files("C:\\SUB\\AWAY\\*.*", 0, found), 1003);
  EXPECT_EQ(delete_file("C:\\SUB\\OUTFILE.DAT"), 53);
  EXPECT_EQ(replace_file("C:\\SUB\\AWAY\\NEW.DAT", "x"), 76);
}

TEST_F(Beneath, AbsoluteLinksThatStayInsideWork) {
  // The three names are a folder link, a file link and a link to a link, and all lead to
  // SUB\FILE.DAT.
  for (const char* path : {"C:\\ABS\\FILE.DAT", "C:\\ABSFILE.DAT", "C:\\CHAIN\\FILE.DAT"}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(open_file(1, path, kModeInput, 0), 0);
    std::string line;
    ASSERT_EQ(line_input(1, line), 0);
    EXPECT_EQ(line, "inside");
    ASSERT_EQ(close_file(1), 0);
  }
  EXPECT_EQ(make_dir("C:\\CHAIN\\DEEPER"), 0);
  EXPECT_TRUE(fs::is_directory(c_ / "SUB" / "DEEPER"));
  EXPECT_EQ(replace_file("C:\\ABS\\NEW.DAT", "n"), 0);
  EXPECT_EQ(get("SUB/NEW.DAT"), "n");
  std::vector<FoundEntry> found;
  ASSERT_EQ(find_files("C:\\ABS\\*.DAT", 0, found), 0);
  // These are FILE.DAT and the NEW.DAT just made. DEEPER is in the same folder but doesn't match
  // *.DAT.
  EXPECT_EQ(found.size(), 2u);
  // Made by way of ABS and deleted by way of CHAIN, so both must reach the same folder.
  EXPECT_EQ(delete_file("C:\\CHAIN\\NEW.DAT"), 0);
  EXPECT_FALSE(host_has("SUB/NEW.DAT"));
}

TEST_F(Beneath, PrivateFilesRefuseLinksAndAreCreatedPrivate) {
  constexpr uint16_t kLog = kModeAppend | kModePrivate;
  // Without kModePrivate the same link can be opened for append, as LinksThatStayInsideWork does;
  // the private flag alone makes the difference.
  EXPECT_EQ(open_file(1, "C:\\INFILE.DAT", kLog, 0), 70);  // a link, even one inside
  EXPECT_EQ(open_file(1, "C:\\DANGLE.DAT", kLog, 0), 70);
  EXPECT_EQ(open_file(1, "C:\\SUB", kLog, 0), 70);
  // Opening a pipe for writing only can wait without end for a reader, so the layer has to refuse
  // it without getting stuck.
  ASSERT_EQ(::mkfifo((c_ / "PIPE.LOG").c_str(), 0600), 0);
  EXPECT_EQ(open_file(1, "C:\\PIPE.LOG", kLog, 0), 70);
  EXPECT_FALSE(is_open(1));
  EXPECT_EQ(get("SUB/FILE.DAT"), "inside");

  ASSERT_EQ(open_file(1, "C:\\NEW.LOG", kLog, 0), 0);
  ASSERT_EQ(print_text(1, "line", true), 0);
  ASSERT_EQ(close_file(1), 0);
  // Exactly mode 0600: group and others get nothing, and the owner gets no execute bit.
  EXPECT_EQ(fs::status(c_ / "NEW.LOG").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(open_file(1, "C:\\NEW.LOG", kLog, 0), 0);  // an existing plain file: appended
  ASSERT_EQ(print_text(1, "more", true), 0);
  ASSERT_EQ(close_file(1), 0);
  EXPECT_EQ(get("NEW.LOG"), "line\r\nmore\r\n");
}

// A link put in the log's place between every look and the open itself is
// still refused: the open does not follow it.
fs::path g_race_dir;
// Takes the place of the host's open call and makes the swap at the last moment, then passes the
// layer's own flags on unchanged. The refusal must therefore come from those flags and not from an
// earlier look at the file. The folder comes from a global because the call's arguments have no
// room for it.
int open_after_swap(int dir, const char* path, int flags, int mode) {
  if (std::string(path).find("RACE.LOG") != std::string::npos) {
    // A missing file is no error for remove, so this serves both rounds of the test.
    fs::remove(g_race_dir / "RACE.LOG");
    // The link stays inside the drive, so a check for leaving the root would let it pass.
    fs::create_symlink("SUB/FILE.DAT", g_race_dir / "RACE.LOG");
  }
  return ::openat(dir, path, flags, mode);
}

TEST_F(Beneath, PrivateOpenRefusesALinkSlippedInBeforeTheOpen) {
  // Opening an existing file and creating a missing one are both tried, since the swap must be
  // refused either way.
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "over a plain file" : "in place of a missing file");
    // Removes the link left by the round before, and not the file it points to.
    fs::remove(c_ / "RACE.LOG");
    if (existed) put("RACE.LOG", "old");
    g_race_dir = c_;
    host_calls().open = open_after_swap;
    EXPECT_EQ(open_file(1, "C:\\RACE.LOG", kModeAppend | kModePrivate, 0), 70);
    // Puts the real calls back before the checks, so that neither they nor later tests go through
    // the swap.
    reset_host_calls();
    EXPECT_FALSE(is_open(1));
    EXPECT_EQ(get("SUB/FILE.DAT"), "inside");
  }
}

TEST_F(Beneath, BadDirectoryPartIsPathNotFound) {
  put("A.DAT", "a");
  uint8_t attr = 0;
  std::vector<FoundEntry> found;
  ResolvedPath r;
  struct Case {
    const char* what;
    int result;
    int expected;
  };
  // As in EveryEntryAnswersAsMissing, the calls run while the table is filled. A.B.C has two dots
  // and so is no valid DOS name. A* is refused as a directory even though the folder link ABS
  // would match it.
  const Case cases[] = {
      {"open", open_file(1, "A.B.C\\X.TXT", kModeInput, 0), 76},
      {"open for output", open_file(1, "C:\\A.B.C\\X.TXT", kModeOutput, 0), 76},
      {"wildcard in a directory", open_file(1, "C:\\A*\\X.TXT", kModeInput, 0), 76},
      {"get attributes", get_attr("A.B.C\\X.TXT", attr), 1003},
      {"set attributes", set_attr("A.B.C\\X.TXT", 0), 1003},
      {"search", find_files("A.B.C\\*.*", 0, found), 1003},
      {"mkdir", make_dir("A.B.C\\X"), 76},
      {"resolve", resolve("C:\\A|B\\X", r), 76},
      // The last part keeps its own answer.
      {"bad last part", open_file(1, "C:\\X.Y.Z", kModeInput, 0), 64},
      {"bad last part, DOS call", get_attr("C:\\X.Y.Z", attr), 1002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, c.expected);
  }
}

}  // namespace
