// generic_writer.cpp: the writing half of the generic records (trace name
// "TXDBGNOT"): values packed into a record by the current SD format
// (PackGNRecord), the record updated or inserted (SaveGNRecord), and the
// data file of a format created (CreateGNFile). How each SD type lies in
// a record is the table in lib/data/generic_records.h.
#include <algorithm>
#include <string>
#include <vector>

#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/data/generic_records.h"
#include "lib/system/boundary.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "platform/dos/dos.h"
#include "programs/setup/setup.h"

namespace programs::setup {
namespace {

namespace data = lib::data;
namespace sys = lib::system;
using data::SDStorage;

constexpr char kTraceName[] = "TXDBGNOT";
// The longest record the record manager hands over (its 16-bit length).
constexpr int16_t kLongestRecord = 32767;

// Writes bytes at RecordPos (from 1) when they lie wholly in the record.
void put_at(std::string& record, int16_t pos, const std::string& bytes) {
  if (pos < 1) return;
  const size_t at = static_cast<size_t>(pos - 1);
  if (at + bytes.size() > record.size()) return;
  record.replace(at, bytes.size(), bytes);
}

// One field into the record. false when its type is not converted.
bool pack_field(size_t i, std::string& value, std::string& record) {
  const data::SDFieldDescriptor& d = data::SDFormat.Fields[i];
  const size_t len = static_cast<size_t>(std::max<int16_t>(d.FieldLength, 0));
  if (value.empty()) value.assign(len, ' ');
  const SDStorage s = data::SDFieldType(d.FieldType);
  switch (s) {
    case SDStorage::kText: {
      std::string text = value.substr(0, len);
      text.resize(len, ' ');
      put_at(record, d.RecordPos, text);
      return true;
    }
    case SDStorage::kLong:
    case SDStorage::kInt:
    case SDStorage::kDouble:
    case SDStorage::kByte:
      put_at(record, d.RecordPos, data::PackGNNumber(s, value));
      return true;
    case SDStorage::kBit: {
      if (d.RecordPos < 1 || static_cast<size_t>(d.RecordPos) > record.size()) return true;
      std::string flag = record.substr(static_cast<size_t>(d.RecordPos - 1), 1);
      const int16_t bit = i < data::SDFormat.Layout.size() ? data::SDFormat.Layout[i].Marker : 0;
      put_at(record, d.RecordPos,
             sys::SetBit(bit, flag, sys::NumericValue(value) == 1 ? int16_t{1} : int16_t{0}));
      return true;
    }
    case SDStorage::kRaw:
      // Unconverted; as many bytes as the field is long, like the others.
      put_at(record, d.RecordPos, value.substr(0, len));
      return true;
    default:
      if (d.RecordPos > 0) put_at(record, d.RecordPos, value.substr(0, len));
      return false;
  }
}

}  // namespace

int16_t PackGNRecord(std::vector<std::string>& values, int16_t keysOnly,
                     std::string& record) noexcept {
  int16_t result = 0;
  try {
    const int16_t count = keysOnly == 0 ? data::SDFormat.FieldCount : data::SDFormat.KeyCount;
    for (int16_t k = 1; k <= count; ++k) {
      const int16_t f =
          keysOnly == 0
              ? k
              : data::SDFormat.KeyFields[static_cast<size_t>(std::min<int16_t>(k, 8) - 1)];
      if (f < 1 || static_cast<size_t>(f) > data::SDFormat.Fields.size() ||
          static_cast<size_t>(f) > values.size()) {
        continue;
      }
      if (!pack_field(static_cast<size_t>(f - 1), values[static_cast<size_t>(f - 1)], record))
        result = static_cast<int16_t>(-f);
    }
  } catch (...) {
    return sys::CaughtError(__LINE__, kTraceName);
  }
  return result;
}

ProcStatus SaveGNRecord(int16_t recLen, std::string& key, const std::string& record, int16_t fileNo,
                        char recType, int16_t typePos, std::string_view kind) noexcept {
  try {
    std::string bytes = record;
    bytes.resize(static_cast<size_t>(std::max<int16_t>(recLen, 0)), '\0');
    if (kind != "B" && kind != "L") {
      const int rc = platform::dos::write_at(fileNo, 0, bytes);
      return rc == 0 ? 0 : sys::TraceError(rc, __LINE__, kTraceName);
    }
    // The record as it is on file, whole: a record longer than the format
    // knows keeps the bytes past recLen when it is updated.
    std::string scratchKey = key;
    std::string scratch;
    int16_t got = kLongestRecord;
    const ProcStatus found =
        data::GetGNRecord(got, scratchKey, scratch, fileNo, "=", 1, recType, typePos, kind);
    int16_t op = 0;
    if (found == 0 || found == data::kBtrBufferTooShort) {
      op = 3;
      const size_t onFile =
          std::min(scratch.size(), static_cast<size_t>(static_cast<uint16_t>(got)));
      if (found == 0 && onFile > bytes.size())
        bytes += scratch.substr(bytes.size(), onFile - bytes.size());
    } else if (found == data::kBtrKeyNotFound || found == data::kBtrEndOfFile) {
      op = 2;
    } else {
      return found;
    }
    int16_t len = static_cast<int16_t>(bytes.size());
    return data::BtrieveFar(op, fileNo, bytes.data(), len, key,
                            static_cast<int16_t>(kind == "L" ? 1 : 0));
  } catch (...) {
    return sys::CaughtError(__LINE__, kTraceName);
  }
}

std::string GNFileSpec(const data::SDHeader& header) noexcept {
  try {
    const bool automatic = header.FileKind == 'L';
    std::string spec = data::BtrieveFileSpec(header.SDRecLen, 1, 0, automatic ? 1 : 0, 0);
    int16_t pos = 0, len = 0, ext = 0;
    const int16_t first = data::SDFormat.KeyCount > 0 ? data::SDFormat.KeyFields[0] : int16_t{0};
    if (first >= 1 && static_cast<size_t>(first) <= data::SDFormat.Fields.size()) {
      const data::SDFieldDescriptor& d = data::SDFormat.Fields[static_cast<size_t>(first - 1)];
      pos = d.RecordPos;
      const int16_t t = d.FieldType;
      if ((t >= 14 && t <= 20) || t == 22 || t == 25 || t == 26 || t == 33) {
        ext = 1;
        len = 4;
      } else if (t == 21 || t == 23 || (t >= 27 && t <= 32) || t == 253 || t == 255) {
        ext = 1;
        len = 2;
      } else if (t == 24) {
        ext = 2;
        len = 8;
      } else {
        for (int16_t i = 0; i < data::SDFormat.KeyCount && i < 8; ++i) {
          const int16_t f = data::SDFormat.KeyFields[static_cast<size_t>(i)];
          if (f >= 1 && static_cast<size_t>(f) <= data::SDFormat.Fields.size())
            len = static_cast<int16_t>(
                len + data::SDFormat.Fields[static_cast<size_t>(f - 1)].FieldLength);
        }
      }
    }
    return spec + data::BtrieveKeySpec(pos, len, 0, 1, ext, 0);
  } catch (...) {
    return std::string();
  }
}

ProcStatus CreateGNFile(const std::string& fileName, const data::SDHeader& header,
                        int16_t failIfExists) noexcept {
  const std::string spec = GNFileSpec(header);
  if (spec.empty()) return sys::TraceError(sys::kOutOfMemory, __LINE__, kTraceName);
  return data::CreateBtrieveFile(fileName, spec, failIfExists);
}

}  // namespace programs::setup
