// keyboard.cpp: the keyboard and the clock of the run: keys from the
// terminal (bytes from standard input, decoded by key_decoder.cpp, with
// the escape delay) or from the key script in headless mode
// (key_script.cpp); the screen is flushed, and dumped headless, before
// every wait. The terminal itself is set up by platform/video.
//
// Settings: TXKEYS=<file> (the key script; see key_script.h) and
// TXESCDELAY=<ms> (how long a lone Esc waits for the rest of a sequence;
// default 100).
#include "platform/keyboard/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

#include "platform/keyboard/key_decoder.h"
#include "platform/keyboard/key_script.h"
#include "platform/video/video.h"

namespace platform::keyboard {
namespace {

namespace video = platform::video;

constexpr int kScriptFailExit = 3;
constexpr int kDefaultEscDelayMs = 100;

// ------------------------------------------------------------ headless

// The key script's text: only a regular file of at most kMaxScriptBytes
// is read (a FIFO would hang the start, a device such as /dev/zero would
// never end). "" in error when it was read.
std::string read_script(const char* path, std::string& error) {
  std::string text;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot read the key script: ") + std::strerror(errno);
    return text;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "the key script must be a regular file";
  } else if (st.st_size > kMaxScriptBytes) {
    error = "the key script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
  } else {
    // Read to the end, but never past the limit: the file may grow.
    char buf[65536];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = std::string("cannot read the key script: ") + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      text.append(buf, static_cast<size_t>(n));
      if (text.size() > static_cast<size_t>(kMaxScriptBytes)) {
        error = "the key script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        break;
      }
    }
  }
  close(fd);
  if (!error.empty()) text.clear();
  return text;
}

// TXKEYSAT: the place a previous program of the chain left the script.
// Anything but three numbers is passed over.
void resume_at(ScriptPlayer& loaded) {
  const char* at = std::getenv("TXKEYSAT");
  if (at == nullptr) return;
  unsigned long long next = 0;
  long long clock_ms = 0;
  int keys = 0;
  char tail = 0;
  if (std::sscanf(at, "%llu,%lld,%d%c", &next, &clock_ms, &keys, &tail) != 3) return;
  if (clock_ms < 0 || keys < 0) return;
  loaded.next = next < loaded.entries.size() ? static_cast<size_t>(next) : loaded.entries.size();
  loaded.clock_ms = clock_ms;
  loaded.keys_read = keys;
}

ScriptPlayer& player() {
  static ScriptPlayer p = [] {
    ScriptPlayer loaded;
    const char* setting = std::getenv("TXKEYS");
    const std::string path = setting != nullptr ? setting : "";
    std::string error;
    const std::string text = read_script(path.c_str(), error);
    int line = 0;
    if (error.empty()) line = parse_key_script(text, loaded.entries, error);
    if (!error.empty()) {
      if (line != 0)
        std::fprintf(stderr, "TXKEYS: %s, line %d: %s\n", path.c_str(), line, error.c_str());
      else
        std::fprintf(stderr, "TXKEYS: \"%s\": %s\n", path.c_str(), error.c_str());
      std::exit(kScriptFailExit);
    }
    resume_at(loaded);
    return loaded;
  }();
  return p;
}

[[noreturn]] void script_used_up() {
  video::dump("keys used up");
  std::fprintf(stderr,
               "TXKEYS: the key script is used up after %d key(s), and the program waits for "
               "another key; ending the run.\n",
               player().keys_read);
  std::exit(kScriptFailExit);
}

// ------------------------------------------------------------ terminal

struct TerminalInput {
  std::string bytes;  // read but not yet decoded
  std::deque<std::string> keys;
  int esc_delay_ms = -1;
};
TerminalInput input;

int esc_delay_ms() {
  if (input.esc_delay_ms < 0) {
    input.esc_delay_ms = kDefaultEscDelayMs;
    if (const char* s = std::getenv("TXESCDELAY")) {
      char* end = nullptr;
      long v = std::strtol(s, &end, 10);
      if (end != s && *end == '\0' && v >= 0 && v <= 5000) input.esc_delay_ms = static_cast<int>(v);
    }
  }
  return input.esc_delay_ms;
}

// Reads what standard input has within timeout_ms. False at end of input.
bool read_bytes(int timeout_ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int n = poll(&p, 1, timeout_ms);
  if (n <= 0) return true;  // nothing yet, or a signal (a resize)
  char buf[256];
  ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
  if (got == 0) return false;
  if (got > 0) input.bytes.append(buf, static_cast<size_t>(got));
  return got > 0 || errno == EINTR || errno == EAGAIN;
}

// Decodes the bytes read into keys; a sequence cut short waits for the
// escape delay before it counts as it stands.
void decode_bytes() {
  while (!input.bytes.empty()) {
    Decoded d = decode_key(input.bytes, false);
    if (d.status == DecodeStatus::incomplete) {
      size_t before = input.bytes.size();
      if (read_bytes(esc_delay_ms()) && input.bytes.size() > before) continue;
      d = decode_key(input.bytes, true);
    }
    if (d.used == 0) d.used = 1;
    if (d.status == DecodeStatus::key) input.keys.push_back(d.key);
    input.bytes.erase(0, d.used);
  }
}

[[noreturn]] void input_gone() {
  video::stop();
  std::fputs("The terminal has gone (end of input); ending the run.\n", stderr);
  std::exit(1);
}

void poll_terminal() {
  if (!read_bytes(0)) input_gone();
  decode_bytes();
}

// Keys need a screen: a terminal or a key script.
void ensure_started() {
  if (video::start() != 0) std::exit(1);
}

}  // namespace

bool key_pending() noexcept {
  try {
    ensure_started();
    if (video::headless()) {
      if (script_poll(player())) return true;
      if (script_polled_out(player())) script_used_up();
      return false;
    }
    video::flush();  // a polling loop shows what it drew, as on the PC
    poll_terminal();
    return !input.keys.empty();
  } catch (...) {
    return false;
  }
}

std::string read_key() noexcept {
  try {
    if (!key_pending()) return {};
    if (video::headless()) return script_take_pending(player());
    std::string k = std::move(input.keys.front());
    input.keys.pop_front();
    return k;
  } catch (...) {
    return {};
  }
}

std::string wait_key() noexcept {
  try {
    ensure_started();
    video::flush();
    if (video::headless()) {
      video::dump("wait");
      std::string key;
      if (!script_wait(player(), key)) script_used_up();
      return key;
    }
    while (input.keys.empty()) {
      video::flush();  // also repaints after a resize
      if (!read_bytes(200)) input_gone();
      decode_bytes();
    }
    std::string k = std::move(input.keys.front());
    input.keys.pop_front();
    return k;
  } catch (...) {
    return {};
  }
}

void flush_keys() noexcept {
  try {
    if (video::headless()) {
      script_drop_pending(player());
      return;
    }
    if (video::start() != 0) return;
    poll_terminal();
    input.keys.clear();
  } catch (...) {
  }
}

int key_code(const std::string& key) noexcept {
  if (key.empty()) return 0;
  if (key[0] == '\0' && key.size() >= 2) return static_cast<unsigned char>(key[1]);
  return static_cast<unsigned char>(key[0]);
}

double time_of_day() noexcept {
  if (video::headless()) {
    int64_t ms = (kHeadlessStartMs + player().clock_ms) % (86400 * 1000LL);
    return static_cast<double>(ms) / 1000.0;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

int64_t monotonic_ms() noexcept {
  if (video::headless()) return player().clock_ms;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string script_position_setting() noexcept {
  try {
    if (!video::headless()) return {};
    const ScriptPlayer& p = player();
    return "TXKEYSAT=" + std::to_string(p.next) + "," + std::to_string(p.clock_ms) + "," +
           std::to_string(p.keys_read);
  } catch (...) {
    return {};
  }
}

void beep() noexcept {
  video::beep();
}

}  // namespace platform::keyboard
