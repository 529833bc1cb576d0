// dos_commands.cpp: the DOS commands the system runs, done without a
// shell: COPY (argument parsing and a byte copy through a temporary file)
// and starting a program file found through the drive map with an
// argument vector. No outside text is ever interpreted by a shell.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_sharing.h"

extern char** environ;

namespace platform::dos {
namespace {

using detail::Call;
using detail::error_number;

bool has_wild(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

// Splits a command line into words at blanks and tabs, keeping their
// case. A redirection to NUL is dropped (the output is not shown anyway);
// any other redirection or a pipe makes it a line we do not run (false).
bool split_command(std::string_view line, std::vector<std::string>& words) {
  std::string word;
  bool redirect = false;  // a ">" was seen: the next word must be NUL
  auto flush = [&]() -> bool {
    if (word.empty()) return true;
    const bool to_nul = detail::upper_ascii(word) == "NUL";
    if (!redirect) words.push_back(word);
    word.clear();
    const bool ok = !redirect || to_nul;
    redirect = false;
    return ok;
  };
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!flush()) return false;
    } else if (c == '>') {
      if (!flush() || redirect) return false;
      redirect = true;
    } else if (c == '<' || c == '|') {
      return false;
    } else {
      word += c;
    }
  }
  return flush() && !redirect;
}

// The paths of a COPY command's words (the word COPY itself may lead).
// False for anything COPY is not asked to do here (concatenation with "+",
// unknown switches, more than two paths).
bool copy_paths(const std::vector<std::string>& words, std::vector<std::string>& paths) {
  const size_t first = !words.empty() && detail::upper_ascii(words[0]) == "COPY" ? 1 : 0;
  for (size_t i = first; i < words.size(); ++i) {
    const std::string w = detail::upper_ascii(words[i]);
    if (w.find('+') != std::string::npos) return false;
    if (w[0] != '/') {
      paths.push_back(w);
    } else if (w != "/Y" && w != "/-Y" && w != "/V" && w != "/A" && w != "/B") {
      return false;
    }
  }
  return !paths.empty() && paths.size() <= 2;
}

// Appends the bytes of one source file to the new file. 0 or the COPY
// result; source_st receives the source's status (its time and bits).
int append_source(const std::string& source, const std::string& dst_host, FileWriter& w,
                  struct stat& source_st) {
  ResolvedPath src;
  int rc = resolve(source, src);
  if (rc != 0) return rc;
  if (!src.exists) return 53;
  const std::string& root = src.host_root;
  // The file cannot be copied onto itself; a record-manager file in use or
  // with a hot journal may be half written.
  if (src.host_path == dst_host || detail::record_manager_busy(root, src.host_path)) return 70;
  if (detail::probe_share(root, src.host_path, detail::share_request(4, true, false)) != 0)
    return 70;
  const int fd = detail::open_beneath(root, src.host_path, O_RDONLY);
  if (fd < 0) return error_number(errno, Call::kFile);
  std::string buf(65536, '\0');
  while (rc == 0) {
    const long n = host_calls().read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) rc = error_number(errno, Call::kFile);
    if (n <= 0) break;
    const int err = w.write(std::string_view(buf.data(), static_cast<size_t>(n)));
    if (err != 0) rc = error_number(err, Call::kFile);
  }
  (void)::fstat(fd, &source_st);
  ::close(fd);
  return rc;
}

// COPY onto a device ("COPY REPORT.TXT PRN"): the sources, in order, go
// to the device as one job; no host file of the device's name is made.
int copy_to_device(const std::vector<std::string>& sources, const std::string& target) {
  std::string bytes;
  for (const std::string& source : sources) {
    const int file_no = free_file();
    if (file_no == 0) return 67;
    int rc = open_file(file_no, source, kModeBinary | 0x0100, 0);
    int64_t size = 0;
    std::string part;
    if (rc == 0) rc = file_size(file_no, size);
    if (rc == 0) rc = read_at(file_no, 0, static_cast<size_t>(size), part);
    (void)close_file(file_no);
    if (rc != 0) return rc;
    bytes += part;
  }
  return replace_file(target, bytes);
}

// Copies the bytes of every source, in order, into one target file,
// through a temporary file: a failed copy leaves the target as it was.
int copy_into(const std::vector<std::string>& sources, const std::string& target) {
  if (device_of(target) != Device::kNone) return copy_to_device(sources, target);
  ResolvedPath dst;
  int rc = resolve(target, dst);
  if (rc != 0) return rc;
  const std::string& root = dst.host_root;
  struct stat st {};
  if (dst.exists && detail::stat_beneath(root, dst.host_path, st) == 0 &&
      (S_ISDIR(st.st_mode) || detail::host_read_only(root, dst.host_path))) {
    return 70;
  }
  if (dst.exists &&
      (detail::record_manager_busy(root, dst.host_path) ||
       detail::probe_share(root, dst.host_path, detail::share_request(4, false, true)) != 0)) {
    return 70;
  }
  std::string dir;
  std::string name;
  detail::split_host_path(dst.host_path, dir, name);
  FileWriter w;
  int err = w.begin(root, dir);
  if (err != 0) return error_number(err, Call::kFile);
  struct stat source_st {};
  unsigned mode = 07777;  // the bits every source has
  for (const std::string& source : sources) {
    rc = append_source(source, dst.host_path, w, source_st);
    if (rc != 0) return rc;
    mode &= source_st.st_mode;
  }
  // Kept: COPY gives a single copied file its source's date and time. The
  // copy has its sources' permission bits: a copy of a private file is as
  // private.
  if (sources.size() == 1) {
    const struct timespec times[2] = {source_st.st_mtim, source_st.st_mtim};
    (void)::futimens(w.fd(), times);
  }
  err = w.place(name, FileWriter::Place::kReplace, mode);
  return err == 0 ? 0 : error_number(err, Call::kFile);
}

std::string env_drive_map() {
  std::string spec;
  for (const DriveEntry& d : drive_map()) {
    if (!spec.empty()) spec += ";";
    spec += std::string(1, d.letter) + "=" + (d.host_root.empty() ? "/" : d.host_root);
    if (d.remote) spec += ",remote";
    if (d.not_ready) spec += ",notready";
  }
  return spec;
}

}  // namespace

std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("TXDRIVES=", 0) == 0 || entry.rfind("TXCURDIR=", 0) == 0) continue;
    env.push_back(entry);
  }
  env.push_back("TXDRIVES=" + env_drive_map());
  std::string dir;
  if (current_dir(0, dir) == 0) {
    env.push_back("TXCURDIR=" + std::string(1, static_cast<char>('A' + current_drive() - 1)) + ":" +
                  dir);
  }
  return env;
}

namespace {

int find_program(std::string_view program, ResolvedPath& r) {
  int rc = resolve(program, r);
  if (rc != 0) return rc;
  std::string_view dir;
  std::string_view last;
  detail::split_last(program, dir, last);
  if (!r.exists && last.find('.') == std::string_view::npos) {
    for (const char* ext : {".EXE", ".COM"}) {
      if (resolve(std::string(program) + ext, r) == 0 && r.exists) break;
    }
  }
  struct stat st {};
  if (!r.exists || detail::stat_beneath(r.host_root, r.host_path, st) != 0 ||
      !S_ISREG(st.st_mode)) {
    return 53;
  }
  return 0;
}

TerminalHandOver g_suspend = nullptr;
TerminalHandOver g_resume = nullptr;

// Gives the terminal to the child for the guard's life: suspended when
// made, resumed (and so repainted) on every way out, a failed start too.
class TerminalGuard {
 public:
  TerminalGuard() noexcept : resume_(g_suspend != nullptr ? g_resume : nullptr) {
    if (resume_ != nullptr) g_suspend();
  }
  ~TerminalGuard() {
    if (resume_ != nullptr) resume_();
  }
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

 private:
  TerminalHandOver resume_ = nullptr;
};

}  // namespace

void set_terminal_hand_over(TerminalHandOver suspend, TerminalHandOver resume) noexcept {
  if (suspend == nullptr || resume == nullptr) suspend = resume = nullptr;
  g_suspend = suspend;
  g_resume = resume;
}

int copy_command(std::string_view args) noexcept {
  try {
    std::vector<std::string> words;
    std::vector<std::string> paths;
    if (!split_command(args, words) || !copy_paths(words, paths)) return 5;
    std::string source = paths[0];
    if (!has_wild(source) && dir_exists(source)) source += "\\*.*";  // COPY DIR copies its files
    std::vector<FoundEntry> found;
    int rc = find_files(source, 0, found);
    if (rc != 0) return detail::run_time_form(rc);
    std::string_view src_dir;
    std::string_view src_last;
    detail::split_last(source, src_dir, src_last);
    std::string target = paths.size() > 1 ? paths[1] : std::string();
    if (has_wild(target)) return 5;
    const bool to_dir = target.empty() || target.back() == '\\' || target.back() == '/' ||
                        target.back() == ':' || dir_exists(target);
    if (to_dir && !target.empty() && target.back() != '\\' && target.back() != '/' &&
        target.back() != ':') {
      target += "\\";
    }
    if (!to_dir) {  // one target file: the sources go into it one after the other
      std::vector<std::string> sources;
      for (const FoundEntry& e : found) sources.push_back(std::string(src_dir) + e.name);
      return copy_into(sources, target);
    }
    for (const FoundEntry& e : found) {
      rc = copy_into({std::string(src_dir) + e.name}, target + e.name);
      if (rc != 0) return rc;
    }
    return 0;
  } catch (...) {
    return 7;
  }
}

int run_program(std::string_view program, const std::vector<std::string>& args,
                int& exit_code) noexcept {
  try {
    exit_code = 0;
    ResolvedPath r;
    int rc = find_program(program, r);
    if (rc != 0) return rc;
    std::vector<std::string> env = child_environment();
    std::vector<char*> argv;
    argv.push_back(r.host_path.data());
    std::vector<std::string> arg_copy(args);
    for (std::string& a : arg_copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Started from a descriptor opened beneath the drive's root, so the
    // file run is the one checked; the same for the directory it starts in.
    const detail::UniqueFd program_fd(detail::path_beneath(r.host_root, r.host_path, true));
    if (program_fd.fd < 0) return 53;
    const std::string exec_path = detail::fd_path(program_fd.fd);
    std::string dir;
    ResolvedPath cwd;
    detail::UniqueFd cwd_fd;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (current_dir(0, dir) == 0 &&
        resolve(std::string(1, static_cast<char>('A' + current_drive() - 1)) + ":" + dir, cwd) ==
            0) {
      cwd_fd.fd = detail::path_beneath(cwd.host_root, cwd.host_path, true);
      if (cwd_fd.fd >= 0) posix_spawn_file_actions_addfchdir_np(&actions, cwd_fd.fd);
    }
    pid_t pid = 0;
    std::fflush(nullptr);  // nothing buffered may reach the terminal while the child has it
    const TerminalGuard terminal;
    const int err =
        posix_spawn(&pid, exec_path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return err == ENOENT ? 53 : 70;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return 57;
    }
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return 0;
  } catch (...) {
    return 7;
  }
}

int run_command(std::string_view line, int& exit_code) noexcept {
  try {
    exit_code = 0;
    std::vector<std::string> words;
    if (!split_command(line, words) || words.empty()) return 5;
    if (detail::upper_ascii(words[0]) == "COPY") {
      const int rc = copy_command(line);
      exit_code = rc == 0 ? 0 : 1;
      return rc;
    }
    const std::vector<std::string> args(words.begin() + 1, words.end());
    return run_program(words[0], args, exit_code);
  } catch (...) {
    return 7;
  }
}

}  // namespace platform::dos
