// drive_map.cpp: the drive map (TXDRIVES), the current drive and each
// drive's current directory as DOS keeps them (TXCURDIR at start), CHDIR,
// the remote-drive IOCTL and the environment. Path parsing and look-up
// are in dos_paths.cpp.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/dos/dos_internal.h"

namespace platform::dos {
namespace detail {

// The static is built before the flag is tested, so the nested call made by init_from_environment
// returns this same object instead of recursing. The result code is dropped here; a caller that
// needs the reason calls the overload that takes problem.
DosState& state() noexcept {
  static DosState s;
  if (!s.initialised) {
    s.initialised = true;  // before the call: init uses the state itself
    (void)init_from_environment();
  }
  return s;
}

}  // namespace detail

namespace {

using detail::DosState;

// Strips spaces and tabs only, at both ends; text that is all blanks comes back empty, which
// callers treat as "no item".
std::string trim_text(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return std::string(text.substr(b, e - b));
}

// A relative folder is fixed against the working directory of this moment, so a later change of
// that directory does not move the drive. With /home/u as working directory, "." becomes
// "/home/u/.", then "/home/u/", then "/home/u". The clean-up is textual: ".." removes the name
// before it without looking at symbolic links.
std::string absolute_root(const std::string& dir) {
  std::string root = dir;
  if (root.empty() || root[0] != '/') {
    char buf[4096] = {0};
    const char* cwd = ::getcwd(buf, sizeof buf);
    root = std::string(cwd != nullptr ? cwd : "") + "/" + root;
  }
  root = std::filesystem::path(root).lexically_normal().string();  // "/srv/./c/" -> "/srv/c/"
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root;  // "" stands for the host's "/"
}

// One "L=/dir[,flag...]" entry. False when it cannot be parsed.
bool parse_entry(std::string_view text, DriveEntry& out) {
  // For "c=/srv/c, remote" the letter becomes 'C', the first item the root "/srv/c", and the
  // second sets the remote flag. Commas separate items, so a folder name cannot contain one.
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string letter = trim_text(text.substr(0, eq));
  if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) return false;
  out.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
  std::string_view rest = text.substr(eq + 1);
  bool first = true;
  while (true) {
    const size_t comma = rest.find(',');
    const std::string item = trim_text(rest.substr(0, comma));
    if (first) {
      if (item.empty()) return false;
      out.host_root = absolute_root(item);
      first = false;
    } else if (detail::upper_ascii(item) == "REMOTE") {
      out.remote = true;
    } else if (detail::upper_ascii(item) == "NOTREADY") {
      out.not_ready = true;
    } else if (!item.empty()) {
      // An unknown flag refuses the entry, while an empty one, as after a trailing comma, is
      // skipped.
      return false;
    }
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  return true;
}

}  // namespace

// Builds the new list aside and touches the state only once the whole text has parsed, so a result
// of 5 leaves the old map in force. Empty items are skipped, so "C=/a;;D=/b;" gives two drives.
int set_drive_map(std::string_view spec) noexcept {
  try {
    std::vector<DriveEntry> drives;
    while (!spec.empty()) {
      const size_t semi = spec.find(';');
      const std::string item = trim_text(spec.substr(0, semi));
      spec = semi == std::string_view::npos ? std::string_view() : spec.substr(semi + 1);
      if (item.empty()) continue;
      DriveEntry entry;
      if (!parse_entry(item, entry)) return 5;
      for (const DriveEntry& d : drives) {
        // Letters are already upper case here, so "c=" and "C=" count as the same drive.
        if (d.letter == entry.letter) return 5;
      }
      drives.push_back(entry);
    }
    DosState& s = detail::state();
    detail::forget_roots();  // a root of the old map may be another folder now
    s.drives = std::move(drives);
    // Drive numbers start at 1 for A, so a map that begins with C gives 3; 0 means that no drive
    // is mapped.
    s.current = s.drives.empty() ? 0 : s.drives.front().letter - 'A' + 1;
    for (auto& dir : s.cur_dir) dir.clear();
    return 0;
  } catch (...) {
    return 7;  // out of memory
  }
}

namespace {

// Each host folder of the map exists and is a directory; a drive marked
// "notready" (a drive with no disc) need not. 0, or 76 with problem.
int check_folders(std::string& problem) {
  for (const DriveEntry& d : detail::state().drives) {
    if (d.not_ready) continue;
    // The host's "/" is stored as an empty root, and stat would fail on an empty path.
    const std::string folder = d.host_root.empty() ? "/" : d.host_root;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
      problem = "TXDRIVES: the folder of drive " + std::string(1, d.letter) + ": (" + folder +
                ") does not exist";
      return 76;
    }
    if (!S_ISDIR(st.st_mode)) {
      problem = "TXDRIVES: the folder of drive " + std::string(1, d.letter) + ": (" + folder +
                ") is not a directory";
      return 76;
    }
  }
  return 0;
}

}  // namespace

int init_from_environment(std::string& problem) noexcept {
  try {
    problem.clear();
    // On the very first use this call already fills the state once through state(); the steps
    // below then repeat the work and keep the problem text.
    detail::state();  // marks the state initialised before it is filled
    const std::string drives = getenv_text("TXDRIVES");
    int rc = drives.empty() ? set_drive_map("C=.") : set_drive_map(drives);
    if (rc != 0) {
      problem = "TXDRIVES cannot be read: \"" + drives + "\"";
      return rc;
    }
    // The new map is already installed at this point and stays so when a folder fails the check.
    if ((rc = check_folders(problem)) != 0) return rc;
    const std::string cur = getenv_text("TXCURDIR");
    if (cur.empty()) return 0;
    // change_dir sets only a drive's own directory, so the drive has to be made current
    // separately: "D:\WORK" first selects drive 4. A character that is no letter gives a number
    // outside 1 to 26 and is refused.
    if (cur.size() >= 2 && cur[1] == ':') {
      const int drive = std::toupper(static_cast<unsigned char>(cur[0])) - 'A' + 1;
      if (set_current_drive(drive) != 0) {
        problem = "TXCURDIR names a drive that is not mapped: \"" + cur + "\"";
        return 68;
      }
    }
    rc = change_dir(cur);
    if (rc != 0) problem = "TXCURDIR names no directory of the drive map: \"" + cur + "\"";
    return rc;
  } catch (...) {
    return 7;
  }
}

int init_from_environment() noexcept {
  std::string problem;
  return init_from_environment(problem);
}

// The pointer leads into the live list and is good only until set_drive_map replaces it.
const DriveEntry* find_drive(char letter) noexcept {
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const DriveEntry& d : detail::state().drives) {
    if (d.letter == up) return &d;
  }
  return nullptr;
}

const std::vector<DriveEntry>& drive_map() noexcept {
  return detail::state().drives;
}

int current_drive() noexcept {
  return detail::state().current;
}

// Unlike current_dir and ioctl_is_remote, this does not take 0 for the current drive.
int set_current_drive(int drive) noexcept {
  if (drive < 1 || drive > 26) return 1015;
  if (find_drive(static_cast<char>('A' + drive - 1)) == nullptr) return 1015;
  detail::state().current = drive;
  return 0;
}

int current_dir(int drive, std::string& dir) noexcept {
  try {
    DosState& s = detail::state();
    if (drive == 0) drive = s.current;
    dir.clear();
    // Tested after 0 has been replaced, so an empty map, whose current drive is itself 0, ends
    // here too.
    if (drive < 1 || drive > 26 || find_drive(static_cast<char>('A' + drive - 1)) == nullptr) {
      return 1015;
    }
    std::string text(1, '\\');
    for (const std::string& part : s.cur_dir[static_cast<size_t>(drive)]) {
      // The text already starts with the root's backslash, so a separator is added only from the
      // second part on: WORK and SRC give "\WORK\SRC", and no parts give "\".
      if (text.size() > 1) text += '\\';
      text += part;
    }
    dir = std::move(text);
    return 0;
  } catch (...) {
    return 7;
  }
}

int change_dir(std::string_view path) noexcept {
  try {
    detail::ParsedPath p;
    int rc = detail::parse_dos_path(path, false, p);
    if (rc != 0) return rc == 64 ? 76 : rc;
    if (trim_text(path).empty()) return 76;
    std::string host_dir;
    // All parts must be walked successfully before anything is stored, so a failed change keeps
    // the drive's previous directory.
    rc = detail::walk_dirs(p, p.parts.size(), host_dir);
    if (rc != 0) return rc;
    const int drive_no = p.drive - 'A' + 1;
    // Only the named drive's entry changes; the current drive and the host process's working
    // directory stay as they are.
    detail::state().cur_dir[static_cast<size_t>(drive_no)] = p.parts;
    return 0;
  } catch (...) {
    return 7;
  }
}

int ioctl_is_remote(int drive, uint16_t& attr_word) noexcept {
  attr_word = 0;
  if (drive == 0) drive = current_drive();
  if (drive < 1 || drive > 26) return 1015;
  const DriveEntry* d = find_drive(static_cast<char>('A' + drive - 1));
  if (d == nullptr) return 1015;
  // The answer comes from the "remote" flag of the map entry alone; the host file system is not
  // asked.
  attr_word = d->remote ? 0x1000 : 0;
  return 0;
}

// The copy supplies the terminating null that getenv needs and a string_view may lack. Unset and
// empty variables look alike, so an empty TXDRIVES also gives the default map.
std::string getenv_text(std::string_view name) {
  const std::string key(name);
  const char* value = std::getenv(key.c_str());
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace platform::dos
