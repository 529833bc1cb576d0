// TXUTIL's removal of the prior year's system (408) end to end on
// installations whose last-year directories are symbolic links, or whose
// second drive letter is a host link to drive C:'s folder: nothing of this
// year's, nothing outside the installation and nothing the links lead to is
// deleted. And a removal that stops part-way says so.
#include <string>

#include "txutil_run.h"

namespace {

using namespace txutil_run;
using screen_dumps::find_dump;

// Every name under the scratch folder but the run's own files (links as
// links, not followed), with each file's size.
std::string tree(const fs::path& top) {
  std::string out;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    const std::string name = e.path().filename().string();
    if (e.path().parent_path() == top &&
        (name == "keys.txt" || name == "dump.txt" || name == "out.txt" || name == "err.txt"))
      continue;
    out += e.path().string();
    if (e.is_symlink()) {
      out += " -> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      out += " " + std::to_string(e.file_size());
    }
    out += "\n";
  }
  return out;
}

// Sets field n (1-based, 10 characters) of the workstation control file.
void put_field(const fs::path& control, int n, const std::string& value) {
  std::string record = demo_install::read_file(control);
  std::string v = value;
  v.resize(10, ' ');
  record.replace(static_cast<size_t>(n - 1) * 10, 10, v);
  std::ofstream(control, std::ios::binary) << record;
}

class PriorYearLinks : public TxUtil {};

TEST_F(PriorYearLinks, NothingOfThisYearsAndNothingOutsideIsDeleted) {
  struct Case {
    const char* why;
    void (*make)(const fs::path& dir, const fs::path& c, std::string& more_drives);
    const char* box;  // the refusal's reason
  };
  const Case cases[] = {
      {"PTDT91 -> PTDT92",
       [](const fs::path&, const fs::path& c, std::string&) {
         fs::remove_all(c / "VELTAX/PTDT91");
         fs::create_directory_symlink("PTDT92", c / "VELTAX/PTDT91");
       },
       "is a symbolic link"},
      {"LASR91 -> ..\\CLIENTS",
       [](const fs::path&, const fs::path& c, std::string&) {
         fs::create_directories(c / "CLIENTS");
         std::ofstream(c / "CLIENTS/SMITH.DOC") << "Smith's return\r\n";
         fs::remove_all(c / "VELTAX/LASR91");
         fs::create_directory_symlink("../CLIENTS", c / "VELTAX/LASR91");
       },
       "is a symbolic link"},
      // D: is a host link to C:'s folder, and this year's data directory
      // is C:\VELTAX\PTDT91: last year's on D: would be this year's data.
      {"D: a host link to C:'s folder",
       [](const fs::path& dir, const fs::path& c, std::string& more_drives) {
         fs::create_directory_symlink(c, dir / "d");
         more_drives = ";D=" + (dir / "d").string();
         const fs::path control = c / "VELTAX/PTPG92/PTFDSC01";
         put_field(control, 54, "\\PTDT91");
         put_field(control, 70, "D");
       },
       "holds this year's directory C:\\VELTAX\\PTDT91"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    install();
    c.make(dir_, c_, more_drives_);
    const std::string before = tree(dir_);
    // Were the warning shown, Tab and Enter would confirm it.
    const Result r = run({"408"}, "{Tab}{Enter}{Enter}");
    ends_on_menu_message(r);
    EXPECT_LT(find_dump(r.dumps, "*********** WARNING"), 0);
    EXPECT_GE(find_dump(r.dumps, c.box), 0);
    EXPECT_GE(find_dump(r.dumps, "Nothing is deleted."), 0);
    EXPECT_EQ(tree(dir_), before);
    EXPECT_TRUE(has("VELTAX/PTDT92/BEACM.BTV"));
    EXPECT_FALSE(fs::exists(dir_ / "journal.txt"));
  }
}

// A file left in last year's data directory under a name DOS cannot see
// keeps the directory: the rest goes, a box names the directory that
// stayed, and the system log program does not run as if all went.
TEST_F(PriorYearLinks, ARemovalLeftPartWaySaysSo) {
  std::ofstream(c_ / "VELTAX/PTDT91/.tx-replace-7-1") << "x";
  const Result r = run({"408"}, "{Tab}{Enter}{Enter}");
  ends_on_menu_message(r);
  const int box = find_dump(r.dumps, "Last year's system is not completely removed.");
  ASSERT_GE(box, 0);
  EXPECT_TRUE(screen_dumps::shows(r.dumps[static_cast<size_t>(box)], "C:\\VELTAX\\PTDT91"));
  EXPECT_LT(find_dump(r.dumps, "Updating system log file"), 0);
  EXPECT_FALSE(has("VELTAX/PTPG91"));
  EXPECT_FALSE(has("VELTAX/PTDT91/BEACM.BTV"));
  EXPECT_TRUE(has("VELTAX/PTDT91"));
  EXPECT_FALSE(fs::exists(dir_ / "journal.txt"));
}

}  // namespace
