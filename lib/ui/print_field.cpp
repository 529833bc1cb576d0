// print_field.cpp: PrintField, the one output path of the user interface:
// plain, numeric, edit-mask, "various"/"none" and hidden pictures, and the
// print modes (colour kept, blinking, invisible, handed back, handed to
// the field editor). The colour classes and the cells are the kernel's.
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/screen.h"

namespace lib::ui {
namespace {

using lib::system::TrimBoth;
using lib::system::TrimLeft;
using lib::system::TrimRight;

// The class of the last print that set colours, as the caller passed it, even if out of range.
// Mode 6 compares with it to decide whether the colours must be set again.
int16_t last_colour_class = 0;

// Cuts or pads to exactly length characters; a length of 0 or less gives an empty text.
std::string fit_left(std::string_view s, int16_t length) {
  std::string v(s.substr(0, length > 0 ? static_cast<size_t>(length) : 0));
  if (length > 0) v.resize(static_cast<size_t>(length), ' ');
  return v;
}

std::string fit_right(const std::string& s, int16_t length) {
  size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  if (s.size() >= n) return s.substr(0, n);
  return std::string(n - s.size(), ' ') + s;
}

// Decimals of a picture: the first digit anywhere in it, or -1; with both
// a quote and a ".", the characters between the "." and the next quote.
int picture_decimals(std::string_view picture) {
  int d = -1;
  size_t digit = picture.find_first_of("0123456789");
  if (digit != std::string_view::npos) d = picture[digit] - '0';
  size_t dot = picture.find('.');
  if (picture.find('\'') != std::string_view::npos && dot != std::string_view::npos) {
    // The mask's decimals override a digit found before: 'ZZ,ZZ#.##' in quotes gives 2. If the
    // closing quote is absent, the count runs to the end of the picture.
    size_t quote = picture.find('\'', dot + 1);
    if (quote == std::string_view::npos) quote = picture.size();
    d = static_cast<int>(quote - dot - 1);
  }
  return d;
}

std::string format_number(std::string_view value, int d, int16_t length) {
  int16_t int_digits = 0;
  int16_t dec_digits = 0;
  int16_t negative = 0;
  std::string stars(length > 0 ? static_cast<size_t>(length) : 0, '*');
  // Besides checking the text, this call supplies dec_digits, which RoundNumText needs and which
  // also serves as the number of decimals when the picture names none.
  if (lib::system::ParseNumText(value, int_digits, dec_digits, negative) != 0) return stars;
  if (d < 0) d = dec_digits;
  std::string v = lib::system::RoundNumText(value, dec_digits, static_cast<int16_t>(d));
  // A number too long for the field shows as stars, because cut digits would look like a
  // different, valid number.
  if (static_cast<long>(v.size()) > length) return stars;
  return fit_right(v, length);
}

// Fills the mask from its right end with the characters of v.
std::string fill_mask(std::string mask, const std::string& v) {
  std::string s = TrimBoth(v);
  // One leading zero is dropped so that the mask decides how it appears: "0.50" becomes ".50", and
  // the place before the point then shows 0 under "#" but a blank under "Z".
  if (!s.empty() && s[0] == '0') s.erase(0, 1);
  long k = static_cast<long>(s.size()) - 1;
  // Mask ZZ,ZZ#.## with "1234.50" gives " 1,234.50": the point in the text is matched with that of
  // the mask, the comma stays because a digit is still to come, and the first Z turns blank.
  for (long i = static_cast<long>(mask.size()) - 1; i >= 0; --i) {
    char& m = mask[static_cast<size_t>(i)];
    bool used_up = k < 0;
    if (m == '#' || m == 'Z') {
      if (used_up) {
        m = m == '#' ? '0' : ' ';
      } else {
        m = s[static_cast<size_t>(k--)];
      }
    } else if (m == ',' || m == '.') {
      if (used_up) {
        m = ' ';
      } else if (s[static_cast<size_t>(k)] == m) {
        --k;
      }
    }
  }
  std::string trimmed = TrimLeft(mask);
  if (!trimmed.empty() && trimmed[0] == '.') return std::string();  // blanks, set by caller
  // A minus sign may land just before a comma that has no digit to its left: "-,123" becomes "
  // -123", with the width unchanged.
  size_t pos = 0;
  while ((pos = mask.find("-,", pos)) != std::string::npos) mask.replace(pos, 2, " -");
  return mask;
}

}  // namespace

std::string format_field(int16_t length, std::string_view picture, std::string_view value) {
  std::string v;
  if (picture.empty()) return fit_left(value, length);
  int d = picture_decimals(picture);
  // The letters are looked for anywhere in the picture, the quoted mask included.
  if (picture.find('N') != std::string_view::npos || d >= 0) {
    v = format_number(value, d, length);
  } else {
    v = fit_left(value, length);
  }
  size_t q1 = picture.find('\'');
  if (q1 != std::string_view::npos) {
    size_t q2 = picture.find('\'', q1 + 1);
    if (q2 == std::string_view::npos) q2 = picture.size();
    std::string mask(picture.substr(q1 + 1, q2 - q1 - 1));
    std::string filled = fill_mask(mask, v);
    v = filled.empty() && !mask.empty() ? fit_left("", length) : filled;
  }
  // The test uses the original value, since v may already be rounded or masked. "various" has 7
  // letters, hence the length above 6; in a shorter field the H test below still applies.
  if (picture.find('D') != std::string_view::npos && length > 6) {
    int32_t n = lib::system::StrToLong(value);
    if (n >= 1 && n <= 9999) v = fit_left("various", length);
    if (n == -1) v = fit_left("none", length);
  } else if (picture.find('H') != std::string_view::npos) {
    if (lib::system::StrToLong(value) == -1) v = fit_left("none", length);
  }
  // Must stay last, so that numbers, masks and words are hidden too. Trailing blanks are not
  // counted: "abc" in 5 cells becomes three stars and two blanks.
  if (picture.find('I') != std::string_view::npos) {
    v = fit_left(std::string(TrimRight(v).size(), '*'), length);
  }
  return v;
}

void PrintField(int16_t row, int16_t column, int16_t length, int16_t colour_class, int16_t mode,
                std::string_view picture, std::string& value) noexcept {
  std::string v = format_field(length, picture, value);
  // Modes 3 and 4 only hand the formatted text back, in value or in FieldTransfer. They return
  // before the cursor, the colours or last_colour_class are touched.
  if (mode == 3) {
    value = v;
    return;
  }
  if (mode == 4) {
    lib::system::LastErrorBlock.FieldTransfer = v;
    return;
  }
  place_cursor(row, column, false);
  if (mode != 6 || colour_class != last_colour_class) {
    set_colour_class(colour_class);
    // A class outside the table takes its colours for modes 1 and 2 from entry 0, which keeps the
    // index within bounds.
    int16_t cls = colour_class < 0 || colour_class >= kColourClasses ? int16_t{0} : colour_class;
    const ColourEntry& e = ScreenBlock.ColourTable[static_cast<size_t>(cls)];
    // Modes 1 and 2 replace the colours just set by set_colour_class, so they must follow it.
    if (mode == 1) set_colour(static_cast<int16_t>(e.Foreground + 16), e.Background);
    if (mode == 2) set_colour(e.Background, e.Background);
    last_colour_class = colour_class;
  }
  put_text(row, column, v);
}

void PrintField(int16_t row, int16_t column, int16_t length, int16_t colour_class, int16_t mode,
                std::string_view picture, std::string_view value) noexcept {
  // Literals and const texts arrive here. The text that mode 3 hands back goes into this copy and
  // is lost; a caller who wants it must pass a std::string that can be changed.
  std::string copy(value);
  PrintField(row, column, length, colour_class, mode, picture, copy);
}

}  // namespace lib::ui
