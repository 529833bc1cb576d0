// headless_screen.cpp: the screen without a terminal, for tests and
// unattended runs. Nothing is drawn; the cells are appended as text and
// attributes to the file named by TXSCREENDUMP at every wait for a key
// (the keyboard asks), on request, and when the screen stops at exit; a
// file that cannot be written stops the start.
// Keys come from the key script of platform/keyboard.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/video/video_internal.h"

namespace platform::video::detail {
namespace {

int dump_sequence = 0;

// A dump file that cannot be written is said at start, not found missing
// after the run. Opened without waiting: a FIFO nobody reads counts as
// unwritable instead of hanging the start. A dump shows the screen, taxpayer
// numbers included, so a new one is the owner's only.
int headless_start() noexcept {
  const char* path = std::getenv("TXSCREENDUMP");
  if (path == nullptr || path[0] == '\0') return 0;
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "TXSCREENDUMP: cannot write the screen dump \"%s\": %s\n", path,
                 std::strerror(errno));
    return 1;
  }
  close(fd);
  return 0;
}
void headless_stop() noexcept {
  dump("exit");
}
void headless_nothing() noexcept {}

void headless_dump(std::string_view reason) noexcept {
  const char* path = std::getenv("TXSCREENDUMP");
  if (path == nullptr || path[0] == '\0') return;
  ++dump_sequence;
  try {
    std::string text = format_dump(dump_sequence, reason);
    // Made again for the owner only when it was removed after the start.
    // Blocking: a FIFO that nobody reads holds the run at this dump.
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      size_t done = 0;
      while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
          done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
          continue;
        } else {
          break;  // the dump is lost, the run goes on
        }
      }
      close(fd);
    }
  } catch (...) {
    // Out of memory while dumping: the dump is lost, the run goes on.
  }
}

}  // namespace

std::string format_dump(int sequence, std::string_view reason) {
  const ScreenState& s = state();
  std::string out = "==== " + std::to_string(sequence) + " ";
  out.append(reason);
  out += "\nrows " + std::to_string(s.rows) + " cursor " + std::to_string(s.cursor_row) + "," +
         std::to_string(s.cursor_col) + (s.cursor_shown ? " shown" : " hidden") + " beeps " +
         std::to_string(s.beeps) + " border " + std::to_string(s.border) + " mode " +
         std::to_string(bios_video_mode()) + "\n";
  const uint8_t* cell = s.memory.data();
  for (int r = 0; r < s.rows; ++r) {
    for (int c = 0; c < kCols; ++c) append_utf8(out, cp437_to_unicode(cell[(r * kCols + c) * 2]));
    out += '\n';
  }
  out += "---- attributes\n";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int r = 0; r < s.rows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      uint8_t a = cell[(r * kCols + c) * 2 + 1];
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

const Backend& headless_backend() noexcept {
  static const Backend backend = {headless_start,   headless_stop,    headless_nothing,
                                  headless_nothing, headless_nothing, headless_dump,
                                  headless_nothing};
  return backend;
}

}  // namespace platform::video::detail
