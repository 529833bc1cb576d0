// sd_form.h: a form built from an SD format (lib/data/sd_format.h): the
// page lines from the format's screen text, and for every field of its
// first group the place, the type letters of the form engine (forms.h) and
// the edit list, from the format's descriptors and layout and the built-in
// lists 257 to 271. It sits in lib/ui because it fills the form engine's
// arrays; the format itself is read by lib/data, which never sees a form.
//
// Type letters of a field, in this order: "+" (layout PlusOnly); the
// decimals digit unless descriptor flag 3 is set; character 16 (layout
// Marker not 0); "V" or "R" for the format's own list (kind "M" or not);
// then by SD type:
//   TYPE              LETTERS            EDIT LIST
//   1, 3-9, 34, 254   V appended         built-in: 1 271, 3 267, 4 259, 5 257,
//                                        6 260, 7 and 8 261, 9 262, 34 270,
//                                        254 258
//   21 / 23           D'##/##'           263 MMDD / 265 MMYY
//   22                D'##/##/##'        264 MMDDYY
//   36                D'##/##/####'      266 MMDDYYYY
//   11 / 12           N / U appended
//   13                replaced by O
//   14, 27-32         0 appended
//   33                H'#########'
//   253 / 255         R0                 269 "-32768,32767" / 268 "0,255"
//   0                 replaced by X
// and last: flag 1 set "W" appended, else "r" put in front; flag 6 "P";
// flag 7 "X". Flags 2, 4, 5 and 8 do not count here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/data/sd_format.h"
#include "lib/ui/forms.h"

namespace lib::ui {

using lib::data::ProcStatus;

inline constexpr int16_t kFirstBuiltInList = 257;
inline constexpr int16_t kLastBuiltInList = 271;

// The text of built-in edit list n (257 to 271; "" for any other). List
// 267, the return codes, depends on the product (field 18): "PT" has
// "012ABCDUZ ", every other product "012 ".
std::string BuiltInEditList(int16_t n);

// Reads the format header.Type / header.Number (its "S" and "F" records,
// the latter with mode 3) and builds the form of its first group: lines
// (page rows), positions and types (one per field), editLists (1 to 271:
// the format's lists first, the built-in ones at 257 to 271). screenInfo
// receives the "S" record's fixed part. group 0 is the only form built in
// this system. The reader's status, or 14 when the text or the arrays
// would not fit in the run time's memory.
[[nodiscard]] ProcStatus GetSDFmt(int16_t fileNo, lib::data::SDHeader& header,
                                  lib::data::SDScreenInfo& screenInfo, int16_t group,
                                  std::vector<std::string>& lines, std::vector<FieldPos>& positions,
                                  std::vector<std::string>& types,
                                  std::vector<std::string>& editLists) noexcept;

// Fills form fields 1, 2, ... (elements 0, 1, ...) from format fields
// first to last of lib::data::SDFormat: position (layout Row and Col,
// FieldLength), type letters and edit list; the arrays grow as needed. At
// trace levels 2040 to 2099 each field is shown on the message line.
void SetFieldInfo(int16_t first, int16_t last, std::vector<FieldPos>& positions,
                  std::vector<std::string>& types,
                  const std::vector<std::string>& editLists) noexcept;

}  // namespace lib::ui
