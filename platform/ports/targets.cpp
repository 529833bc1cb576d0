// targets.cpp: the host targets of the printer and serial ports: the
// settings that name them, and one job on each kind (a file emptied or
// appended to, a spool job put in place at close, a pipe into a
// program started with an argument vector, the null target). The device
// handles and fault injection are devices.cpp; the queues' captures are
// network.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"
#include "platform/ports/ports_internal.h"

extern char** environ;

namespace platform::ports::detail {
namespace {

std::string setting(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v != nullptr ? std::string(v) : std::string();
}

// A pipe's program and arguments: words at blanks, where a part in single
// or double quotes keeps its blanks ('Billing codes', "it's"); quoted and
// plain parts side by side make one word, "" an empty one. Nothing else of
// a shell is read: no escapes, variables or operators. False for a quote
// left open.
bool split_words(std::string_view text, std::vector<std::string>& words) {
  words.clear();
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) break;
    std::string word;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
      const char c = text[i++];
      if (c != '\'' && c != '"') {
        word += c;
        continue;
      }
      const size_t close = text.find(c, i);
      if (close == std::string_view::npos) return false;
      word.append(text.substr(i, close - i));
      i = close + 1;
    }
    words.push_back(std::move(word));
  }
  return true;
}

// The job file names of a spool folder: "J" + 7 digits + "." + extension,
// valid DOS names, so a spool folder on a mapped drive can be listed.
std::string job_name(long number, std::string_view extension) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%07ld", number % 10000000L);
  return "J" + std::string(digits) + "." + std::string(extension);
}

// The number of a job file name ("J0001234.LP1"), 0 for any other name.
long job_number(std::string_view name) {
  if (name.size() < 9 || name[0] != 'J' || name[8] != '.') return 0;
  long n = 0;
  for (size_t i = 1; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// The highest job number in the folder (0 when none).
long highest_job(const std::string& folder) {
  long highest = 0;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) highest = std::max(highest, job_number(e->d_name));
    ::closedir(d);
  }
  return highest;
}

constexpr long kLastJob = 9999999;

// Gives the finished job the number after the highest in the folder, so
// job names sort in the order the jobs came. The job takes a name only
// while it is free (two workstations spooling into one folder never
// overwrite each other's jobs): when another took it first, the next
// number is tried. Past
// the last number the free numbers from 1 up are used.
int publish_spool_job(Job& job) {
  const unsigned mode = dos::new_file_mode();
  long n = highest_job(job.spool_folder);
  for (long tries = 0; tries < kLastJob; ++tries) {
    n = n >= kLastJob ? 1 : n + 1;
    const int err =
        job.spool->place(job_name(n, job.job_extension), dos::FileWriter::Place::kCreate, mode);
    if (err == 0 || job.spool->placed()) return err == 0 ? 0 : write_error(err);
    if (err != EEXIST) return write_error(err);
  }
  return 61;
}

int open_pipe(const Target& target, Job& job) {
  if (target.argv.empty()) return 68;
  int sv[2] = {-1, -1};
  // A socket pair rather than a pipe: a program that ends early gives
  // EPIPE through send(MSG_NOSIGNAL), never a SIGPIPE to the whole program.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 68;
  ::shutdown(sv[1], SHUT_WR);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sv[1], STDIN_FILENO);
  // The terminal is the full-screen display: what the program prints
  // itself ("request id is ..." from lp, or its complaints) must not land
  // on it. A failing program is told by its exit status (25 at close).
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = target.argv;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(sv[1]);
  if (err != 0) {
    ::close(sv[0]);
    return 68;
  }
  job.fd = sv[0];
  job.pid = pid;
  return 0;
}

}  // namespace

int write_error(int host_errno) {
  switch (host_errno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;
    case EPIPE:
    case ECONNRESET:
      return 25;
    case EAGAIN:
    case ETIMEDOUT:
      return 24;
    case ENXIO:
    case ENODEV:
      return 68;
    default:
      return 57;
  }
}

int parse_target(std::string_view text, Target& out) {
  out = Target();
  const size_t colon = text.find(':');
  const std::string kind(text.substr(0, colon));
  const std::string_view rest =
      colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  if (kind == "null" && rest.empty()) return 0;
  if (rest.empty()) return 68;
  if (kind == "file" || kind == "append" || kind == "spool") {
    out.kind = kind == "file"     ? TargetKind::kFile
               : kind == "append" ? TargetKind::kAppend
                                  : TargetKind::kSpool;
    out.path = std::string(rest);
    return 0;
  }
  if (kind == "pipe") {
    out.kind = TargetKind::kPipe;
    if (!split_words(rest, out.argv)) return 68;
    return out.argv.empty() || out.argv[0].empty() ? 68 : 0;
  }
  return 68;
}

int spool_dir(std::string& dir) {
  dir = setting("TXSPOOLDIR");
  if (dir.empty()) {
    const dos::DriveEntry* c = dos::find_drive('C');
    if (c == nullptr) return 68;
    dir = c->host_root + "/SPOOL";
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 && ::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    return 68;
  }
  return 0;
}

int device_target(std::string_view device, Target& out) {
  const std::string text = setting("TX" + std::string(device));
  if (!text.empty()) return parse_target(text, out);
  out = Target();
  out.kind = TargetKind::kSpool;
  return spool_dir(out.path);
}

int queue_target(std::string_view queue, Target& out) {
  const std::string queues = setting("TXQUEUES");
  std::string fallback;
  size_t pos = 0;
  while (pos <= queues.size()) {
    size_t end = queues.find(';', pos);
    if (end == std::string::npos) end = queues.size();
    const std::string entry = queues.substr(pos, end - pos);
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) {
      std::string name = entry.substr(0, eq);
      for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      if (name == queue) return parse_target(entry.substr(eq + 1), out);
      if (name == "*") fallback = entry.substr(eq + 1);
    }
    pos = end + 1;
  }
  if (!fallback.empty()) return parse_target(fallback, out);
  out = Target();
  out.kind = TargetKind::kSpool;
  return spool_dir(out.path);
}

int job_open(const Target& target, std::string_view extension, Job& job) {
  job = Job();
  job.kind = target.kind;
  switch (target.kind) {
    case TargetKind::kNull:
      return 0;
    case TargetKind::kFile:
    case TargetKind::kAppend: {
      const int flags =
          O_WRONLY | O_CREAT | O_CLOEXEC | (target.kind == TargetKind::kFile ? O_TRUNC : O_APPEND);
      // A printed report holds taxpayer data: owner and group only.
      job.fd = ::open(target.path.c_str(), flags, static_cast<int>(dos::kNewFileMode));
      return job.fd >= 0 ? 0 : 68;
    }
    case TargetKind::kSpool: {
      // Written by the one writer: a job that is still being written has
      // no name, and a killed program leaves none.
      job.spool_folder = target.path;
      job.job_extension = std::string(extension);
      job.spool = std::make_shared<dos::FileWriter>();
      if (job.spool->begin(target.path, target.path) != 0) {
        job.spool.reset();
        return 68;
      }
      return 0;
    }
    case TargetKind::kPipe:
      return open_pipe(target, job);
  }
  return 68;
}

int job_write(Job& job, std::string_view bytes) {
  if (job.kind == TargetKind::kNull) return 0;
  if (job.kind == TargetKind::kSpool) {
    const int err = job.spool ? job.spool->write(bytes) : EBADF;
    return err == 0 ? 0 : write_error(err);
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = job.kind == TargetKind::kPipe
                          ? ::send(job.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                          : ::write(job.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return write_error(errno);
    if (n == 0) return 57;
    done += static_cast<size_t>(n);
  }
  return 0;
}

int job_close(Job& job) {
  int rc = 0;
  if (job.fd >= 0 && ::close(job.fd) != 0) rc = write_error(errno);
  job.fd = -1;
  if (job.kind == TargetKind::kSpool && job.spool) {
    rc = publish_spool_job(job);  // a job not placed goes with its writer
  }
  if (job.kind == TargetKind::kPipe && job.pid > 0) {
    int status = 0;
    while (::waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (rc == 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) rc = 25;
  }
  job = Job();
  return rc;
}

}  // namespace platform::ports::detail
