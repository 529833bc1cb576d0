// bench_key_script.cpp: reading a key script whose items all stand on one
// line, at 1, 2 and 4 MiB. A reader that is linear in the script's size
// takes the same time per MiB at every size; the last column is the time
// of the size against the time of 1 MiB (2 and 4 when linear, 4 and 16
// when every item looked to the end of its line).
//   usage: bench_key_script
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/keyboard/key_script.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string one_line(const std::string& item, size_t bytes) {
  std::string text;
  text.reserve(bytes + item.size());
  while (text.size() < bytes) text += item;
  return text;
}

// The better of three reads, in seconds.
double read_seconds(const std::string& text, size_t& entries) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    std::vector<platform::keyboard::ScriptEntry> out;
    std::string error;
    auto start = Clock::now();
    int rc = platform::keyboard::parse_key_script(text, out, error);
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    if (rc != 0) std::fprintf(stderr, "line %d: %s\n", rc, error.c_str());
    entries = out.size();
    if (s < best) best = s;
  }
  return best;
}

}  // namespace

int main() {
  struct Kind {
    const char* name;
    std::string item;
  };
  const Kind kinds[] = {{"named keys", "{Enter} {F1} {Up} "}, {"one quoted text", ""}};
  for (const Kind& k : kinds) {
    double first = 0;
    for (size_t mib : {1, 2, 4}) {
      size_t bytes = mib << 20;
      std::string text =
          k.item.empty() ? "\"" + one_line("abcdefgh", bytes - 2) + "\"" : one_line(k.item, bytes);
      size_t entries = 0;
      double s = read_seconds(text, entries);
      if (mib == 1) first = s;
      std::printf("%-16s %zu MiB on one line: %8.3f s  %8.3f s/MiB  %9zu keys  x%.1f of 1 MiB\n",
                  k.name, mib, s, s / static_cast<double>(mib), entries, s / first);
    }
  }
  return 0;
}
