// port_target_fuzz.cpp: a port's target setting (TXLPT1, a queue's target
// in TXQUEUES) as an office writes it, parsed. It names a target (0) or
// none (68); a pipe's words, each put back in quotes, parse to the same
// words, so quoting is the only syntax and nothing is lost or joined.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ports/ports_internal.h"
#include "tests/fuzz/fuzz_support.h"

using platform::ports::detail::parse_target;
using platform::ports::detail::Target;
using platform::ports::detail::TargetKind;

namespace {

// Every character in quotes of the other kind than itself.
std::string quoted(const std::string& word) {
  if (word.empty()) return "''";
  std::string out;
  for (char c : word) out += c == '\'' ? std::string("\"'\"") : "'" + std::string(1, c) + "'";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::as_text(data, size));
  Target t;
  const int rc = parse_target(text, t);
  FUZZ_CHECK(rc == 0 || rc == 68);
  if (rc != 0 || t.kind != TargetKind::kPipe) return 0;
  FUZZ_CHECK(!t.argv.empty() && !t.argv[0].empty());
  const bool plain = text.find_first_of("'\"") == std::string::npos;
  std::string again = "pipe:";
  for (const std::string& word : t.argv) {
    if (plain) FUZZ_CHECK(word.find_first_of(" \t") == std::string::npos && !word.empty());
    again += quoted(word) + " ";
  }
  Target back;
  FUZZ_CHECK(parse_target(again, back) == 0);
  FUZZ_CHECK(back.argv == t.argv);
  return 0;
}
