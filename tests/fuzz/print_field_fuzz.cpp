// print_field_fuzz.cpp: PrintField's pictures, which come from the format
// and field-descriptor files, with the values those files' records hold.
// Input: length (2 bytes, signed), mode, colour class, row, column (one
// byte each), then the picture, a NUL, and the value. The text is the
// field's length (an edit mask's own length), and printing writes only
// the field's cells, from its position on, never past the screen.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lib/system/trace.h"
#include "lib/ui/screen.h"
#include "platform/video/video.h"
#include "tests/fuzz/fuzz_support.h"

namespace video = platform::video;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const int16_t length = static_cast<int16_t>(data[0] | (data[1] << 8));
  const int16_t mode = static_cast<int16_t>(data[2] % 8);
  // Bytes 3 to 5 as signed bytes, so negative places are tried too.
  auto signed_byte = [&](size_t i) {
    return static_cast<int16_t>(data[i] >= 0x80 ? data[i] - 0x100 : data[i]);
  };
  const int16_t colour_class = signed_byte(3);
  const int16_t row = signed_byte(4);
  const int16_t column = signed_byte(5);
  std::string_view rest = fuzz::as_text(data + 6, size - 6);
  const size_t nul = rest.find('\0');
  const std::string_view picture = rest.substr(0, nul);
  const std::string_view value = nul == std::string_view::npos ? "" : rest.substr(nul + 1);

  const std::string v = lib::ui::format_field(length, picture, value);
  const size_t width = length > 0 ? static_cast<size_t>(length) : 0;
  const size_t q1 = picture.find('\'');
  if (q1 == std::string_view::npos) {
    FUZZ_CHECK(v.size() == width);
  } else {
    size_t q2 = picture.find('\'', q1 + 1);
    if (q2 == std::string_view::npos) q2 = picture.size();
    FUZZ_CHECK(v.size() == width || v.size() == q2 - q1 - 1);
  }

  const std::vector<uint8_t> before(video::cells(), video::cells() + video::cells_size());
  std::string handed(value);
  lib::ui::PrintField(row, column, length, colour_class, mode, picture, handed);
  const uint8_t* after = video::cells();
  FUZZ_CHECK(video::cells_size() == before.size());
  if (mode == 3) FUZZ_CHECK(handed == v);
  if (mode == 4) FUZZ_CHECK(lib::system::LastErrorBlock.FieldTransfer == v);
  const bool on_screen = row >= 1 && row <= video::rows() && column >= 1 && column <= video::kCols;
  const size_t first =
      on_screen ? (static_cast<size_t>(row - 1) * video::kCols + column - 1) * 2 : 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (after[i] == before[i]) continue;
    FUZZ_CHECK(mode != 3 && mode != 4 && on_screen);
    FUZZ_CHECK(i >= first && i < first + v.size() * 2);
  }
  return 0;
}
