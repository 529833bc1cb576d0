// drive_map_fuzz.cpp: the drive map (TXDRIVES) and the start directory
// (TXCURDIR) as an installation or an operator may write them, and the
// DOS paths a program then resolves. Input lines: the map, the start
// directory, then DOS paths. Every "@" stands for a scratch tree (drives
// c and f, with upper- and lower-case names), so seeds need no real
// folder. A map is taken whole or not at all; a taken map names each
// letter once with a normalised root; a resolved path never leaves the
// root of its drive.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "tests/fuzz/fuzz_support.h"

namespace dos = platform::dos;
namespace fs = std::filesystem;

namespace {

const std::string& tree() {
  static const std::string root = [] {
    const fs::path r = fuzz::scratch_dir() / "tree";
    for (const char* dir : {"c/TAX/PT92", "c/lower/Mixed", "f/SHARE"})
      fs::create_directories(r / dir);
    for (const char* file : {"c/TAX/PT92/PTFDSC01", "c/lower/file.txt", "c/lower/Mixed/A.B",
                             "c/TAX/PT92/PTFSNM92.BTV", "c/TAX/PT92/PTFSNM92.BTV-journal"})
      std::ofstream(r / file) << "x";
    return r.string();
  }();
  return root;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size() && lines.size() < 64) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line;
    for (char c : text.substr(at, end - at)) {
      if (c == '@') {
        line += tree();
      } else if (c != '\0') {  // a setting ends at its first NUL
        line += c;
      }
    }
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

bool under(const std::string& path, const std::string& root) {
  return root.empty() ? !path.empty() && path[0] == '/'
                      : path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

void check_map() {
  std::set<char> letters;
  for (const dos::DriveEntry& d : dos::drive_map()) {
    FUZZ_CHECK(d.letter >= 'A' && d.letter <= 'Z');
    FUZZ_CHECK(letters.insert(d.letter).second);
    FUZZ_CHECK(d.host_root.empty() || (d.host_root[0] == '/' && d.host_root.back() != '/'));
  }
  const int current = dos::current_drive();
  FUZZ_CHECK(dos::drive_map().empty() ? current == 0
                                      : letters.count(static_cast<char>('A' + current - 1)) == 1);
  std::string dir;
  if (dos::current_dir(0, dir) == 0) FUZZ_CHECK(!dir.empty() && dir[0] == '\\');
}

void check_path(const std::string& path) {
  dos::ResolvedPath r;
  const int rc = dos::resolve(path, r);
  FUZZ_CHECK(rc == 0 || rc == 64 || rc == 68 || rc == 71 || rc == 76);
  if (rc == 0) {
    const dos::DriveEntry* d = dos::find_drive(r.drive);
    FUZZ_CHECK(d != nullptr);
    FUZZ_CHECK(r.dos_path.size() >= 3 && r.dos_path[0] == r.drive && r.dos_path[1] == ':' &&
               r.dos_path[2] == '\\');
    FUZZ_CHECK(under(r.host_path, d->host_root));
  }
  (void)dos::file_exists(path);
  (void)dos::dir_exists(path);
  (void)dos::is_dos_name(path);
  std::vector<dos::FoundEntry> found;
  if (dos::find_files(path, dos::kAttrDirectory | dos::kAttrHidden, found) == 0) {
    FUZZ_CHECK(!found.empty());
    for (const dos::FoundEntry& e : found) FUZZ_CHECK(!e.name.empty() && e.name.size() <= 12);
  }
  (void)dos::change_dir(path);
  check_map();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines = lines_of(fuzz::as_text(data, size));
  FUZZ_CHECK(dos::set_drive_map("C=" + tree() + "/c") == 0);
  const std::vector<dos::DriveEntry> before = dos::drive_map();
  const int map_rc = dos::set_drive_map(lines[0]);
  FUZZ_CHECK(map_rc == 0 || map_rc == 5);
  if (map_rc != 0) {  // nothing changed
    FUZZ_CHECK(dos::drive_map().size() == before.size() &&
               dos::drive_map()[0].host_root == before[0].host_root);
  }
  check_map();

  // The same map and start directory as settings, read at start.
  setenv("TXDRIVES", lines[0].c_str(), 1);
  if (lines.size() > 1) {
    setenv("TXCURDIR", lines[1].c_str(), 1);
  } else {
    unsetenv("TXCURDIR");
  }
  const int start_rc = dos::init_from_environment();
  FUZZ_CHECK(start_rc == 0 || start_rc == 5 || start_rc == 64 || start_rc == 68 || start_rc == 71 ||
             start_rc == 76);
  check_map();
  for (size_t i = 2; i < lines.size(); ++i) check_path(lines[i]);
  return 0;
}
