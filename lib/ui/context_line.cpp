// context_line.cpp: the context line on row ScreenRows - 2: the group or
// entity in process, the tax year, the state of a state product, and two
// labelled values of the caller. The line is built as 78 characters whose
// column n is screen column n + 1; the values are then printed over it.
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/screen.h"

namespace lib::ui {
namespace {

using lib::system::GetSysField;

struct LeftPart {
  std::string label;
  std::string value;
  int value_col = 0;   // screen column of the value
  int caller_col = 0;  // line column of the caller's texts
  bool state = false;  // "State:" and field 17 as well
};

LeftPart left_part(const std::string& site, const std::string& product) {
  LeftPart part;
  if (site == "KQ") {
    std::string entity = GetSysField(8);
    if (entity.empty()) {
      part.label = "Grp:";
      part.value = GetSysField(4);
    } else {
      part.label = "Ent:";
      part.value = entity + "." + GetSysField(4);
    }
    part.value_col = 6;
    part.caller_col = 13;
    part.state = product == "SM";
  } else if (product == "EW" || product == "FA") {
    part.label = "Entity:";
    part.value = " " + GetSysField(55) + ":" + GetSysField(8);
    part.value_col = 9;
    part.caller_col = 18;
  } else {
    part.label = "Group:";
    part.value = " " + GetSysField(55) + ":" + GetSysField(8);
    part.value_col = 8;
    part.caller_col = 15;
  }
  return part;
}

// Lays text into the line at line column col (from 1), cut at its end.
void lay_in(std::string& line, int col, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    size_t at = static_cast<size_t>(col - 1) + i;
    if (col >= 1 && at < line.size()) line[at] = text[i];
  }
}

// The employer identification number of field 3 in its usual form.
std::string applied_for_or_ein() {
  std::string ein = GetSysField(3);
  if (lib::system::NumericValue(ein) < 10000) return "APPLIED FOR";
  return ein.substr(0, 2) + "-" + (ein.size() > 2 ? ein.substr(2) : std::string());
}

}  // namespace

void ShowContextLine(std::string_view label1, std::string_view value1, std::string_view label2,
                     std::string_view value2) noexcept {
  std::string product = GetSysField(18);
  std::string site = GetSysField(6);
  int limit = 66;
  LeftPart part = left_part(site, product);
  if (part.state) limit = 57;
  std::string line(78, ' ');
  lay_in(line, 1, part.label);
  if (part.state) lay_in(line, 57, "State:");
  if (product != "FA") lay_in(line, 66, "Tax Year:");
  std::string v1(value1);
  if (product == "EW" && v1.empty()) v1 = applied_for_or_ein();
  int start = part.caller_col;
  int p = 0;
  int q = 0;
  int len1 = static_cast<int>(label1.size());
  int len2 = static_cast<int>(label2.size());
  int lenv1 = static_cast<int>(v1.size());
  if (len1 + lenv1 > 0 && len1 + start + 2 < limit) {
    lay_in(line, start, label1);
    p = len1 + start + 1;
    if (lenv1 + p + len2 + 2 < limit) {
      lay_in(line, lenv1 + p, label2);
      q = lenv1 + p + len2 + 1;
    }
  }
  int16_t row = static_cast<int16_t>(ScreenBlock.ScreenRows - 2);
  PrintField(row, 2, 78, 1, 0, "", line);
  PrintField(row, static_cast<int16_t>(part.value_col), static_cast<int16_t>(part.value.size()), 7,
             0, "", part.value);
  if (product != "FA") PrintField(row, 76, 4, 7, 0, "", "19" + GetSysField(9));
  if (part.state) {
    std::string state = GetSysField(17);
    PrintField(row, 64, static_cast<int16_t>(state.size()), 7, 0, "", state);
  }
  if (p != 0) {
    int shown = lenv1 < limit - p ? lenv1 : limit - p;
    PrintField(row, static_cast<int16_t>(p), static_cast<int16_t>(shown), 7, 0, "", v1);
  }
  if (q != 0) {
    PrintField(row, static_cast<int16_t>(q), static_cast<int16_t>(limit - q), 7, 0, "", value2);
  }
}

}  // namespace lib::ui
