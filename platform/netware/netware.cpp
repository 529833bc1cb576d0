// netware.cpp: the NetWare shell's connection services (INT 21h, F0h) with
// the shell's connections taken from the setting TXNETWARE, and the
// journal of calls (TXNETJOURNAL) that tests read. The program that uses
// them is NETPRIM; nothing of the connections is kept after a program.
#include "platform/netware/netware.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace platform::netware {
namespace {

struct Shell {
  bool started = false;
  bool loaded = false;  // a shell answers; otherwise DOS answers 0
  uint8_t preferred = 0;
  uint8_t default_connection = 0;
  uint8_t primary = 0;
};

Shell shell;

// One "name=n" item of TXNETWARE; n is a connection from 0 to 8.
bool parse_item(std::string_view item, Shell& s) {
  size_t eq = item.find('=');
  if (eq == std::string_view::npos || eq + 2 != item.size()) return false;
  char digit = item[eq + 1];
  if (digit < '0' || digit > '8') return false;
  uint8_t n = static_cast<uint8_t>(digit - '0');
  std::string_view name = item.substr(0, eq);
  if (name == "primary") {
    s.primary = n;
  } else if (name == "default") {
    s.default_connection = n;
  } else if (name == "preferred") {
    s.preferred = n;
  } else {
    return false;
  }
  return true;
}

void start() {
  shell = Shell{};
  shell.started = true;
  const char* v = std::getenv("TXNETWARE");
  if (v == nullptr || *v == '\0') return;
  std::string_view rest(v);
  Shell s = shell;
  while (true) {
    size_t comma = rest.find(',');
    if (!parse_item(rest.substr(0, comma), s)) {
      std::fprintf(stderr,
                   "TXNETWARE: \"%s\" is not of the form primary=n,default=n,preferred=n "
                   "(n from 0 to 8); no network shell is loaded\n",
                   v);
      return;
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  shell = s;
  shell.loaded = true;
}

void journal(uint8_t sub_function, uint8_t connection) {
  const char* path = std::getenv("TXNETJOURNAL");
  if (path == nullptr || *path == '\0') return;
  char line[16] = {};
  bool with_connection = sub_function == kSetPreferred || sub_function == kSetPrimary;
  int n = with_connection
              ? std::snprintf(line, sizeof line, "F0%02X %u\n", sub_function, connection)
              : std::snprintf(line, sizeof line, "F0%02X\n", sub_function);
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, line, static_cast<size_t>(n)) != n) {
    std::fprintf(stderr, "TXNETJOURNAL: cannot write %s\n", path);
  }
  if (fd >= 0) close(fd);
}

}  // namespace

uint8_t connection_service(uint8_t sub_function, uint8_t connection) noexcept {
  if (!shell.started) start();
  journal(sub_function, connection);
  if (!shell.loaded) return 0;
  bool valid = connection <= 8;
  switch (sub_function) {
    case kSetPreferred:
      if (valid) shell.preferred = connection;
      return 0;
    case kGetPreferred:
      return shell.preferred;
    case kGetDefault:
      return shell.default_connection;
    case kSetPrimary:
      if (valid) shell.primary = connection;
      return 0;
    case kGetPrimary:
      return shell.primary;
    default:
      return 0;
  }
}

void reset() noexcept {
  shell = Shell{};
}

}  // namespace platform::netware
