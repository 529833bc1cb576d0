// generic_records.cpp: the generic records (the type table is in
// generic_records.h): file names, open and close, the record read with its
// record-type check, and the key packing and record unpacking by the
// current format's descriptors. Offsets and lengths taken from a format
// are checked against the record before any byte is touched.
#include "lib/data/generic_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/data/btrieve_far.h"
#include "lib/data/dos_file_registry.h"
#include "lib/system/control_record.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"
#include "platform/memory/byte_layout.h"

namespace lib::data {

namespace sys = lib::system;

namespace {

constexpr const char* kTraceName = "TXDBGNIN";
// By the mode word table in dos_file_registry.h: 20h is binary, the 3 in bits 8-9 is read and
// write, the 4 in bits 12-14 is deny none.
constexpr int16_t kDOSReadWriteDenyNone = 0x4320;

// A result of 0 (text, raw, other) tells the callers that the storage has no width of its own, so
// the length must come from the descriptor. A bit counts as 1, the byte that holds it.
int bytes_of(SDStorage s) {
  switch (s) {
    case SDStorage::kLong:
      return 4;
    case SDStorage::kInt:
      return 2;
    case SDStorage::kDouble:
      return 8;
    case SDStorage::kByte:
    case SDStorage::kBit:
      return 1;
    default:
      return 0;
  }
}

// The nearest integer (halves to the even one), held inside [lo, hi].
int64_t rounded(std::string_view value, int64_t lo, int64_t hi) {
  const double v = std::nearbyint(sys::NumericValue(value));
  if (std::isnan(v)) return 0;
  // The clamp comes before the cast because converting a double outside the range of int64_t is
  // undefined. 40000 for a two-byte integer ends as 32767, and 2.5 rounds to 2.
  if (v <= static_cast<double>(lo)) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(v);
}

// The shortest decimal text that reads back as the same double.
std::string double_text(double v) {
  char buf[40] = {};
  // Seventeen significant digits identify every finite double, so the loop needs no more; 0.1
  // already stops at one digit. A NaN equals nothing, itself included, and runs through to the
  // last pass.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*G", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

// The operation of an operator, 0 for none.
int16_t operation(std::string_view op) {
  struct Op {
    const char* text;
    int16_t code;
  };
  static const Op ops[] = {{"=", 5}, {"<", 10}, {">", 8},     {"<=", 11},   {">=", 9},
                           {"+", 6}, {"-", 7},  {"LAST", 13}, {"FIRST", 12}};
  for (const Op& o : ops)
    if (op == o.text) return o.code;
  return 0;
}

// These two kinds go through BtrieveFar; every other kind is a plain DOS file.
bool record_kind(std::string_view kind) {
  return kind == "B" || kind == "L";
}

}  // namespace

// The ranges do not overlap, so the order of the tests is free. Numbers in none of them, such as
// 0, negatives and 36 to 251, fall to kOther, which PackGNKey reports as a failure.
SDStorage SDFieldType(int16_t t) noexcept {
  if ((t >= 1 && t <= 13) || t == 34 || t == 35) return SDStorage::kText;
  if ((t >= 14 && t <= 20) || t == 22 || t == 25 || t == 26 || t == 33) return SDStorage::kLong;
  if (t == 21 || t == 23 || (t >= 27 && t <= 32) || t == 253) return SDStorage::kInt;
  if (t == 24) return SDStorage::kDouble;
  if (t == 255) return SDStorage::kByte;
  if (t == 254) return SDStorage::kBit;
  if (t == 252) return SDStorage::kRaw;
  return SDStorage::kOther;
}

// Numbers are clamped to their storage, never wrapped: "300" as a byte gives 255. Text, raw, bit
// and other storage give an empty string.
std::string PackGNNumber(SDStorage s, std::string_view value) {
  std::string out(static_cast<size_t>(bytes_of(s)), '\0');
  switch (s) {
    case SDStorage::kLong:
      platform::memory::put_le(out, 0, static_cast<uint32_t>(rounded(value, INT32_MIN, INT32_MAX)),
                               4);
      break;
    case SDStorage::kInt:
      platform::memory::put_le(out, 0, static_cast<uint32_t>(rounded(value, INT16_MIN, INT16_MAX)),
                               2);
      break;
    case SDStorage::kByte:
      platform::memory::put_le(out, 0, static_cast<uint32_t>(rounded(value, 0, 255)), 1);
      break;
    case SDStorage::kDouble: {
      const double v = sys::NumericValue(value);
      uint64_t bits = 0;
      // The double travels as its bit pattern, low half first, because put_le is handed at most 32
      // bits at a time.
      std::memcpy(&bits, &v, sizeof bits);
      platform::memory::put_le(out, 0, static_cast<uint32_t>(bits), 4);
      platform::memory::put_le(out, 4, static_cast<uint32_t>(bits >> 32), 4);
      break;
    }
    default:
      out.clear();
  }
  return out;
}

std::string UnpackGNNumber(SDStorage s, std::string_view bytes) {
  std::string b(bytes.substr(0, static_cast<size_t>(bytes_of(s))));
  // Input shorter than the storage is filled with zero bytes at the high end, so get_le stays
  // inside the string.
  b.resize(static_cast<size_t>(bytes_of(s)), '\0');
  switch (s) {
    case SDStorage::kLong:
      return std::to_string(static_cast<int32_t>(platform::memory::get_le(b, 0, 4)));
    case SDStorage::kInt:
      // The narrowing cast restores the sign: bytes FE FF read as 65534 and become -2.
      return std::to_string(static_cast<int16_t>(platform::memory::get_le(b, 0, 2)));
    case SDStorage::kByte:
      return std::to_string(platform::memory::get_le(b, 0, 1));
    case SDStorage::kDouble: {
      const uint64_t bits =
          platform::memory::get_le(b, 0, 4) | (uint64_t{platform::memory::get_le(b, 4, 4)} << 32);
      double v = 0;
      std::memcpy(&v, &bits, sizeof v);
      return double_text(v);
    }
    default:
      return {};
  }
}

std::string GetGNFileName(std::string_view type) {
  const std::string t(type);
  if (t == "BE")
    return sys::GroupDataDir() + "BE" + sys::GetSysField(8) + sys::GetSysField(4) + ".BTV";
  const std::string product = sys::GetSysField(18);
  const std::string suffix = sys::GetSysField(7);
  if (t == "PF") return sys::SystemDir() + product + "FSPF" + suffix + ".BTV";
  // When field 105 is filled, its text without the first character joins the name and field 7
  // moves to the extension. The test for empty must come first, as substr(1) throws on an empty
  // string.
  const std::string alt = sys::GetSysField(105);
  if (alt.empty()) return sys::SystemDir() + product + "FS" + t + suffix + ".BTV";
  return sys::SystemDir() + product + sys::GetSysField(17) + t + alt.substr(1) + "." + suffix;
}

ProcStatus OpenCloseGNFile(int16_t close, int16_t& fileNo, std::string& name, int16_t mode,
                           std::string_view kind) noexcept {
  try {
    int16_t len = 0;
    if (close != 0) {
      std::string none;
      if (record_kind(kind)) return BtrieveFar(1, fileNo, nullptr, len, none, mode);
      int16_t dosMode = 0;
      int16_t recLen = 0;
      return OpenCloseDOSFile(kDOSClose, fileNo, name, dosMode, recLen, 0);
    }
    if (name.empty()) name = "ED";
    // Any two-character name is taken as a type and replaced by its full path, which the caller
    // gets back in name. Other lengths are used as they stand.
    if (name.size() == 2) name = GetGNFileName(name);
    if (record_kind(kind)) {
      // Btrieve takes the file path from the key buffer and needs a blank or NUL to end it.
      std::string key = name + ' ';
      return BtrieveFar(0, fileNo, nullptr, len, key, mode);
    }
    int16_t dosMode = kDOSReadWriteDenyNone;
    int16_t recLen = 0;
    // For a DOS file mode only decides whether the file must already exist; access and sharing
    // stay those of dosMode.
    const int16_t flags = mode == 0 ? int16_t{kDOSMustExist | kDOSRewind} : kDOSRewind;
    return OpenCloseDOSFile(kDOSOpen, fileNo, name, dosMode, recLen, flags);
  } catch (...) {
    return sys::TraceError(kOutOfStringSpace, __LINE__, kTraceName);
  }
}

ProcStatus GetGNRecord(int16_t& recLen, std::string& key, std::string& record, int16_t fileNo,
                       std::string_view op, int16_t lock, char typeChar, int16_t typePos,
                       std::string_view kind) noexcept {
  try {
    const int16_t code = operation(op);
    if (code == 0) return sys::kIllegalFunctionCall;
    // Checked before the cast to size_t, where a negative length would become a huge one.
    if (recLen < 0 || recLen >= kStringSpace) return kOutOfStringSpace;
    record.assign(static_cast<size_t>(recLen), '\0');
    // A plain file is read from byte 0 whatever the operator, key or lock. A short read leaves
    // zeros behind the bytes that came, and recLen is unchanged.
    if (!record_kind(kind)) {
      std::string bytes;
      const int rc = platform::dos::read_at(fileNo, 0, record.size(), bytes);
      if (rc != 0) return sys::TraceError(rc, __LINE__, kTraceName);
      record.replace(0, bytes.size(), bytes);
      return 0;
    }
    // Btrieve adds the lock to the operation code: ">=" with lock 2 becomes 9 + 200 = 209.
    const int16_t bias = lock == 1 ? int16_t{100} : lock == 2 ? int16_t{200} : int16_t{0};
    if (typePos > 0 && static_cast<size_t>(typePos) <= key.size()) key[typePos - 1] = typeChar;
    const int16_t keyNum = kind == "L" ? 1 : 0;
    const size_t offset = kind == "L" ? 4 : 0;
    // Next and previous continue from the key of the last successful read, not from the caller's
    // key. That key is shared in SDFormat, so a read of another file in between replaces it.
    if (code == 6 || code == 7) key = SDFormat.SavedKey;
    const int16_t remembered = recLen;
    ProcStatus rc =
        BtrieveFar(static_cast<int16_t>(code + bias), fileNo, record.data(), recLen, key, keyNum);
    if ((rc == 0 || rc == kBtrBufferTooShort) && typePos > 0) {
      const size_t at = offset + static_cast<size_t>(typePos) - 1;
      // recLen now holds the length Btrieve delivered. It is read as unsigned, and the type byte
      // is looked at only if it lies within what arrived.
      const size_t got =
          std::min(record.size(), static_cast<size_t>(static_cast<uint16_t>(recLen)));
      // A record of another type ends the walk as if the file ended there. Length and key go back,
      // so the caller sees no trace of the foreign record. For kind "L" and typePos 1 the byte
      // tested is record[4].
      if (at >= got || record[at] != typeChar) {
        recLen = remembered;
        key = SDFormat.SavedKey;
        rc = kBtrEndOfFile;
      }
    }
    if (rc == 0) SDFormat.SavedKey = key;
    return rc;
  } catch (...) {
    return sys::TraceError(kOutOfStringSpace, __LINE__, kTraceName);
  }
}

// PackGNKey visits the first KeyCount elements, so the positive field numbers must stand at the
// front of KeyFields.
void SetGNFieldList(const SDHeader& header) noexcept {
  SDFormat.KeyFields = header.KeyFields;
  SDFormat.KeyCount = 0;
  for (int16_t f : header.KeyFields)
    if (f > 0) ++SDFormat.KeyCount;
  SDFormat.FieldCount = header.Count1;
}

// Returns 0, or the negated number of the last key field that could not be packed properly; the
// remaining fields are still packed.
int16_t PackGNKey(std::vector<std::string>& values, std::string& key) noexcept {
  int16_t result = 0;
  try {
    key.clear();
    for (int16_t i = 0; i < SDFormat.KeyCount && i < 8; ++i) {
      const int16_t f = SDFormat.KeyFields[static_cast<size_t>(i)];
      if (f < 1 || static_cast<size_t>(f) > SDFormat.Fields.size() ||
          static_cast<size_t>(f) > values.size()) {
        result = static_cast<int16_t>(-f);
        continue;
      }
      const SDFieldDescriptor& d = SDFormat.Fields[static_cast<size_t>(f - 1)];
      std::string& v = values[static_cast<size_t>(f - 1)];
      const size_t len = static_cast<size_t>(std::max<int16_t>(d.FieldLength, 0));
      // v refers to the caller's array, so this fill and the padding below also change values.
      if (v.empty()) v.assign(len, ' ');
      const SDStorage s = SDFieldType(d.FieldType);
      if (s == SDStorage::kText) {
        // Blanks keep the next key part at its fixed place: "AB" in a field of 5 takes five bytes.
        if (v.size() < len) v.resize(len, ' ');
        key += v;
      } else if (bytes_of(s) > 0 && s != SDStorage::kBit) {
        key += PackGNNumber(s, v);
      } else {
        key += v;
        result = static_cast<int16_t>(-f);
      }
    }
  } catch (...) {
    return result;
  }
  return result;
}

int16_t UnpackGNRecord(std::vector<std::string>& values, int16_t /*mode*/,
                       const std::string& record) noexcept {
  try {
    const size_t fields = std::min(values.size(), SDFormat.Fields.size());
    for (size_t i = 0; i < fields; ++i) {
      const SDFieldDescriptor& d = SDFormat.Fields[i];
      const SDStorage s = SDFieldType(d.FieldType);
      // Positions count from 1. A field without a position, or one reaching past the record, keeps
      // its old value: a long at position 98 of a 100-byte record would need byte 101.
      if (d.RecordPos <= 0) continue;
      const size_t at = static_cast<size_t>(d.RecordPos) - 1;
      const size_t len = bytes_of(s) > 0 ? static_cast<size_t>(bytes_of(s))
                                         : static_cast<size_t>(std::max<int16_t>(d.FieldLength, 0));
      if (at + len > record.size()) continue;
      const std::string_view bytes = std::string_view(record).substr(at, len);
      std::string& v = values[i];
      if (s == SDStorage::kText) {
        // The explicit length 2 is needed, since the literal would otherwise end at its NUL. A
        // field of only blanks and NULs becomes empty.
        const size_t end = bytes.find_last_not_of(std::string_view(" \0", 2));
        v.assign(bytes.substr(0, end == std::string_view::npos ? 0 : end + 1));
      } else if (s == SDStorage::kBit) {
        std::string flag(bytes);
        // Layout runs parallel to Fields, and its Marker says which bit of the byte belongs to
        // this field.
        const int16_t bit = i < SDFormat.Layout.size() ? SDFormat.Layout[i].Marker : int16_t{0};
        v = sys::BitIsSet(bit, flag) != 0 ? "1" : "0";
      } else if (bytes_of(s) > 0) {
        v = UnpackGNNumber(s, bytes);
      } else {
        v.assign(bytes);
      }
    }
  } catch (...) {
    return 0;
  }
  return 0;
}

}  // namespace lib::data
