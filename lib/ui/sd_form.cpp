// sd_form.cpp: GetSDFmt and SetFieldInfo (trace name "TXDBSDFR"): the
// form of an SD format, as sd_form.h tables it. The memory checks stand
// for the run time's limits (64 KB arrays, its string space), so a format
// too large for the original is refused here too rather than half built.
#include "lib/ui/sd_form.h"

#include <algorithm>

#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"

namespace lib::ui {

namespace sys = lib::system;
using lib::data::kOutOfStringSpace;
using lib::data::kStringSpace;
using lib::data::SDFieldDescriptor;
using lib::data::SDFieldLayout;
using lib::data::SDFormat;

namespace {

constexpr int16_t kTraceFirst = 2040;
constexpr int16_t kTraceLast = 2099;
constexpr int32_t kArrayBytes = 65536;

// The letters and the built-in edit list of an SD type (0: none); `replace`
// when the letters take the place of what was built before.
struct TypeCodes {
  const char* letters;
  int16_t list;
  bool replace;
};

// SetFieldInfo asks for these after the layout letters are in place. A type not listed, such as 2
// or 10, adds no letters and leaves the layout's own list in force.
TypeCodes codes_of(int16_t type) {
  switch (type) {
    case 1:
      return {"V", 271, false};
    case 3:
      return {"V", 267, false};
    case 4:
      return {"V", 259, false};
    case 5:
      return {"V", 257, false};
    case 6:
      return {"V", 260, false};
    case 7:
    case 8:
      return {"V", 261, false};
    case 9:
      return {"V", 262, false};
    case 34:
      return {"V", 270, false};
    case 254:
      return {"V", 258, false};
    case 21:
      return {"D'##/##'", 263, false};
    case 22:
      return {"D'##/##/##'", 264, false};
    case 23:
      return {"D'##/##'", 265, false};
    case 36:
      return {"D'##/##/####'", 266, false};
    case 11:
      return {"N", 0, false};
    case 12:
      return {"U", 0, false};
    case 13:
      // Only the letters are replaced: with list 0 here, an edit list taken from the layout's
      // ListNo stays in EditIndex.
      return {"O", 0, true};
    case 14:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
      return {"0", 0, false};
    case 33:
      return {"H'#########'", 0, false};
    case 253:
      return {"R0", 269, false};
    case 255:
      return {"R0", 268, false};
    case 0:
      return {"X", 0, true};
    default:
      return {"", 0, false};
  }
}

std::string trace_line(int16_t j, const SDFieldDescriptor& d, const SDFieldLayout& l,
                       const FieldPos& p, const std::string& type,
                       const std::vector<std::string>& editLists) {
  std::string m = "SetFieldInfo:" + sys::NumText(j) + ":";
  for (int16_t f : d.Flags) m += sys::NumText(f);
  m += "|" + sys::NumText(l.PlusOnly) + sys::NumText(l.Flag2);
  m += "|" + sys::NumText(p.Row) + sys::NumText(p.Col) + sys::NumText(p.Len);
  m += "|" + type + sys::NumText(p.EditIndex);
  // EditIndex is 1-based, so list 257 is element 256. At 0, or past the end of the caller's array,
  // the line shows the number alone.
  if (p.EditIndex >= 1 && static_cast<size_t>(p.EditIndex) <= editLists.size())
    m += editLists[static_cast<size_t>(p.EditIndex - 1)];
  return m + "|" + sys::NumText(d.FieldType);
}

}  // namespace

std::string BuiltInEditList(int16_t n) {
  switch (n) {
    case 257:
      return "AK,AL,AR,AZ,CA,CO,CT,DC,DE,FL,GA,HI,IA,ID,IL,IN,KS,KY,LA,MA,MD,ME,MI,MN,MO,MS,"
             "MT,NC,ND,NE,NH,NJ,NM,NR,NV,NY,OH,OK,OR,PA,RI,SC,SD,TN,TX,UT,VA,VT,WA,WI,WV,WY  ";
    case 258:
      return "01";
    case 259:
      return "AX ";
    case 260:
      return "TSJ";
    case 261:
      return "X ";
    case 262:
      return "Y,N";
    case 263:
      return "MMDD";
    case 264:
      return "MMDDYY";
    case 265:
      return "MMYY";
    case 266:
      return "MMDDYYYY";
    case 267:
      return sys::GetSysField(18) == "PT" ? "012ABCDUZ " : "012 ";
    case 268:
      return "0,255";
    case 269:
      return "-32768,32767";
    case 270:
      return "AXP ";
    case 271:
      return "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
    default:
      return {};
  }
}

// Two counters run side by side: i walks the format fields and j numbers the form fields from 1.
// With first 5 and last 7, format elements 4 to 6 land in form elements 0 to 2.
void SetFieldInfo(int16_t first, int16_t last, std::vector<FieldPos>& positions,
                  std::vector<std::string>& types,
                  const std::vector<std::string>& editLists) noexcept {
  try {
    const bool trace =
        sys::TraceBlock.TraceLevel >= kTraceFirst && sys::TraceBlock.TraceLevel <= kTraceLast;
    int16_t j = 0;
    // A first of 0 or less starts at format field 1, which keeps k from wrapping below zero. The
    // 32-bit i lets a last of 32767 end the loop, which a 16-bit counter could not pass.
    for (int32_t i = std::max<int16_t>(first, 1); i <= last; ++i) {
      ++j;
      const size_t k = static_cast<size_t>(i - 1);
      // A field without a descriptor or a layout entry gets a default one, so the two tables may
      // differ in length.
      const SDFieldDescriptor d =
          k < SDFormat.Fields.size() ? SDFormat.Fields[k] : SDFieldDescriptor{};
      const SDFieldLayout l = k < SDFormat.Layout.size() ? SDFormat.Layout[k] : SDFieldLayout{};
      // The arrays grow but do not shrink, so elements past the last field filled keep their
      // content. The resize must come before p is bound, since growing a vector can move its
      // elements.
      if (positions.size() < static_cast<size_t>(j)) positions.resize(static_cast<size_t>(j));
      if (types.size() < static_cast<size_t>(j)) types.resize(static_cast<size_t>(j));
      FieldPos& p = positions[static_cast<size_t>(j - 1)];
      p = FieldPos{l.Row, l.Col, d.FieldLength, 0};
      std::string t;
      if (l.PlusOnly != 0) t += '+';
      // Flags counts from 0, so this is descriptor flag 3. The range keeps the result to one
      // digit: 2 decimals give '2', while 0 or 10 give nothing.
      if (d.Flags[2] == 0 && d.Decimals > 0 && d.Decimals <= 9)
        t += static_cast<char>('0' + d.Decimals);
      if (l.Marker != 0) t += '\x10';
      if (l.ListNo != 0) {
        const size_t list = static_cast<size_t>(l.ListNo - 1);
        // The bounds are tested before Lists is indexed, because a negative ListNo has become a
        // huge index above. Such a number, or one past the end of Lists, counts as "R".
        const bool choice =
            l.ListNo > 0 && list < SDFormat.Lists.size() && SDFormat.Lists[list].Kind == 'M';
        t += choice ? 'V' : 'R';
        p.EditIndex = l.ListNo;
      }
      const TypeCodes c = codes_of(d.FieldType);
      if (c.replace) t.clear();
      t += c.letters;
      // A built-in list wins over the format's own: ListNo 3 with type 5 ends at EditIndex 257,
      // though the letter for the format's list stays in front of the type's "V".
      if (c.list != 0) p.EditIndex = c.list;
      if (d.Flags[0] != 0) {
        t += 'W';
      } else {
        // This follows the type letters so that it survives a replacing type. With just PlusOnly
        // and 2 decimals set, type 12 gives "r+2U" and type 13 gives "rO".
        t.insert(t.begin(), 'r');
      }
      if (d.Flags[5] != 0) t += 'P';
      if (d.Flags[6] != 0) t += 'X';
      types[static_cast<size_t>(j - 1)] = t;
      if (trace) sys::SystemMessage(trace_line(j, d, l, p, t, editLists));
    }
  } catch (...) {
    (void)sys::TraceError(kOutOfStringSpace, __LINE__, "TXDBSDFR(SetFieldInfo)");
  }
}

// The order is fixed: the screen text fills lines, then the format is read into the shared
// SDFormat, from which SetFieldInfo fills positions and types. A refusal after that second read
// leaves lines already replaced and the other three arrays untouched.
ProcStatus GetSDFmt(int16_t fileNo, lib::data::SDHeader& header,
                    lib::data::SDScreenInfo& screenInfo, int16_t /*group*/,
                    std::vector<std::string>& lines, std::vector<FieldPos>& positions,
                    std::vector<std::string>& types, std::vector<std::string>& editLists) noexcept {
  try {
    screenInfo.Type = header.Type;
    screenInfo.Number = header.Number;
    std::string text;
    ProcStatus rc = lib::data::GetSDScreenInfo(screenInfo, text, fileNo, 0);
    if (rc != 0) return rc;
    if (static_cast<int32_t>(text.size()) + 2048 > kStringSpace) return kOutOfStringSpace;
    lines.assign(static_cast<size_t>(std::max<int16_t>(screenInfo.LineCount, 0)), std::string());
    size_t at = lib::data::kSDScreenFixedBytes;
    for (std::string& line : lines) {
      // Rows beyond the end of the text stay empty, and text beyond LineCount is left out. AB,
      // newline, CD with a LineCount of 3 gives "AB", "CD" and "".
      if (at >= text.size()) break;
      const size_t end = text.find('\n', at);
      line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? text.size() : end + 1;
    }
    rc = lib::data::ReadSDFormat(header, fileNo, 0, 3);
    if (rc != 0) return rc;
    const int32_t count = std::max<int16_t>(header.Count1, 0);
    // Eight bytes are reckoned per field: 8192 fields make exactly 65536 and pass the first test,
    // 8193 do not. The 32-bit count keeps the products from overflowing.
    if (count * 8 > kArrayBytes || count * 8 + 2048 > kStringSpace) return kOutOfStringSpace;
    if (6 * count + 2048 >= kStringSpace) return kOutOfStringSpace;
    positions.assign(static_cast<size_t>(count), FieldPos{});
    types.assign(static_cast<size_t>(count), std::string());
    editLists.assign(kLastBuiltInList, std::string());
    // The cap of 256 keeps the format's lists out of element 256, where built-in list 257 goes;
    // further lists are dropped.
    const size_t own = std::min<size_t>(SDFormat.ListTexts.size(), kFirstBuiltInList - 1);
    for (size_t k = 0; k < own; ++k) editLists[k] = SDFormat.ListTexts[k];
    for (int16_t n = kFirstBuiltInList; n <= kLastBuiltInList; ++n)
      editLists[static_cast<size_t>(n - 1)] = BuiltInEditList(n);
    // This must follow the filling of editLists, whose texts the trace line prints.
    SetFieldInfo(1, static_cast<int16_t>(count), positions, types, editLists);
    return 0;
  } catch (...) {
    return sys::TraceError(kOutOfStringSpace, __LINE__, "TXDBSDFR(GetSDFmt)");
  }
}

}  // namespace lib::ui
