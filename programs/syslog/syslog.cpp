// syslog.cpp: the stand-in for the suite's system log program. The
// utilities program runs it, with nothing passed to it, after it removed
// the prior year's system; it writes one line to the system journal and
// ends with exit code 0 (1 when the journal cannot be written).
//
// The journal is the host file named by TXSYSLOG, else "SYSLOG.TXT" beside
// the program (the root of the installations). A line:
//   YYYY-MM-DD HH:MM:SS <program name> <TXCURDIR> CR LF
// where the program name is the file's own (upper case, "TXSYCL92.EXE")
// and TXCURDIR the DOS drive and directory it was started in, as the
// parent handed them on ("-" when unset; control bytes shown as "?").
// The line is appended in one write, so two workstations that log at the
// same moment never mix their lines; a symbolic link in place of the
// journal is refused.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

std::string printable(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0' && out.size() < 128; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    out += c < 32 || c > 126 ? '?' : static_cast<char>(c);
  }
  return out;
}

std::string own_path() {
  char buf[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string journal_path(const std::string& self) {
  const char* set = std::getenv("TXSYSLOG");
  if (set != nullptr && *set != '\0') return set;
  const size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/SYSLOG.TXT";
}

std::string stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32] = {};
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = own_path();
  std::string name = base_name(self.empty() && argc > 0 ? argv[0] : self);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  const char* cur = std::getenv("TXCURDIR");
  const std::string line = stamp() + " " + printable(name.c_str()) + " " +
                           (cur != nullptr && *cur != '\0' ? printable(cur) : "-") + "\r\n";
  const std::string journal = journal_path(self);
  const int fd =
      ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(journal.c_str());
    return 1;
  }
  const ssize_t n = ::write(fd, line.data(), line.size());
  const bool ok = n == static_cast<ssize_t>(line.size()) && ::close(fd) == 0;
  if (!ok) std::fprintf(stderr, "%s: cannot write the journal\n", journal.c_str());
  return ok ? 0 : 1;
}
