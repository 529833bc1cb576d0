// key_decoder_fuzz.cpp: terminal bytes through the key decoder, the way the
// keyboard reads them: the first key of what is buffered, first with more
// bytes possibly coming, then after the escape delay (final). Whatever the
// terminal sends, each step consumes something, never more than it has,
// and gives one key of the run time's form (one character, or NUL + scan
// code).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/keyboard/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

using platform::keyboard::decode_key;
using platform::keyboard::Decoded;
using platform::keyboard::DecodeStatus;

namespace {

void check_decoded(const Decoded& d, std::string_view bytes, bool final) {
  FUZZ_CHECK(d.used <= bytes.size());
  switch (d.status) {
    case DecodeStatus::key:
      FUZZ_CHECK(d.used >= 1);
      FUZZ_CHECK(d.key.size() == 1 || (d.key.size() == 2 && d.key[0] == '\0'));
      FUZZ_CHECK(d.key != std::string_view("\0", 1));
      break;
    case DecodeStatus::ignored:
      FUZZ_CHECK(d.used >= 1);
      break;
    case DecodeStatus::incomplete:
      FUZZ_CHECK(!final);
      FUZZ_CHECK(d.used == 0);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest = fuzz::as_text(data, size);
  while (!rest.empty()) {
    Decoded d = decode_key(rest, false);
    check_decoded(d, rest, false);
    if (d.status == DecodeStatus::incomplete) {
      d = decode_key(rest, true);
      check_decoded(d, rest, true);
    }
    rest.remove_prefix(d.used);
  }
  return 0;
}
