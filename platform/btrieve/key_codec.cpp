// key_codec.cpp: the creation block (file and key descriptions) read into
// a FileDef, and keys turned into bytes that sort correctly by plain byte
// comparison (the order SQLite gives BLOBs) and back. The database schema
// that stores them is store.cpp's.
#include <cstring>

#include "platform/btrieve/btrieve_internal.h"
#include "platform/memory/byte_layout.h"

namespace platform::btrieve::detail {
namespace {

using platform::memory::get_u16_le;

// Integers: the record holds them little-endian two's complement; the key
// holds them big-endian with the sign bit flipped, so -1 < 0 < 1 bytewise.
void encode_integer(const uint8_t* src, uint16_t len, char* out) {
  for (uint16_t i = 0; i < len; ++i) out[i] = static_cast<char>(src[len - 1 - i]);
  out[0] = static_cast<char>(static_cast<uint8_t>(out[0]) ^ 0x80u);
}

void decode_integer(const uint8_t* enc, uint16_t len, char* out) {
  for (uint16_t i = 0; i < len; ++i) out[i] = static_cast<char>(enc[len - 1 - i]);
  out[len - 1] = static_cast<char>(static_cast<uint8_t>(out[len - 1]) ^ 0x80u);
}

// IEEE floats (4 or 8 bytes): a positive number gets its sign bit set, a
// negative one has every bit inverted; then big-endian.
void encode_float(const uint8_t* src, uint16_t len, char* out) {
  uint64_t bits = 0;
  for (uint16_t i = 0; i < len; ++i) bits |= uint64_t{src[i]} << (8 * i);
  const uint64_t sign = uint64_t{1} << (8 * len - 1);
  const uint64_t mask = len == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * len)) - 1;
  bits = (bits & sign) != 0 ? (~bits & mask) : (bits | sign);
  for (uint16_t i = 0; i < len; ++i) {
    out[i] = static_cast<char>((bits >> (8 * (len - 1 - i))) & 0xFFu);
  }
}

void decode_float(const uint8_t* enc, uint16_t len, char* out) {
  uint64_t bits = 0;
  for (uint16_t i = 0; i < len; ++i) bits = (bits << 8) | enc[i];
  const uint64_t sign = uint64_t{1} << (8 * len - 1);
  const uint64_t mask = len == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * len)) - 1;
  bits = (bits & sign) != 0 ? (bits & ~sign) : (~bits & mask);
  for (uint16_t i = 0; i < len; ++i) out[i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
}

void encode_segment(const Segment& s, const uint8_t* src, char* out) {
  switch (s.type) {
    case KeyType::kString:
      std::memcpy(out, src, s.length);
      break;
    case KeyType::kInteger:
    case KeyType::kAutoIncrement:
      encode_integer(src, s.length, out);
      break;
    case KeyType::kFloat:
      encode_float(src, s.length, out);
      break;
  }
}

// Reads the segments of one key from the block at off; advances off.
int parse_key(const uint8_t* block, uint16_t len, size_t& off, uint16_t record_length,
              KeyDef& key) {
  constexpr uint16_t kKnownFlags =
      kKeyDuplicates | kKeyModifiable | kKeyBinary | kKeySegmented | kKeyExtended;
  for (;;) {
    if (off + 16 > len) return kDataBufferTooShort;
    Segment s;
    s.position = get_u16_le(block + off);
    s.length = get_u16_le(block + off + 2);
    s.flags = get_u16_le(block + off + 4);
    s.ext_type = (s.flags & kKeyExtended) != 0 ? block[off + 10] : 0;
    off += 16;
    if ((s.flags & ~kKnownFlags) != 0 || !segment_type(s.flags, s.ext_type, s.type)) {
      return kInvalidKeyLength;
    }
    const int rc = check_segment(s, record_length);
    if (rc != 0) return rc;
    if (key.segments.empty()) {
      key.duplicates = (s.flags & kKeyDuplicates) != 0;
      key.modifiable = (s.flags & kKeyModifiable) != 0;
    }
    key.segments.push_back(s);
    key.length = static_cast<uint16_t>(key.length + s.length);
    if ((s.flags & kKeySegmented) == 0) break;
  }
  if (key.length > 255) return kInvalidKeyLength;
  // An auto-increment value is a key of its own: it cannot be one segment
  // of several, and it is never a duplicate.
  for (const Segment& s : key.segments) {
    if (s.type == KeyType::kAutoIncrement && (key.segments.size() > 1 || key.duplicates)) {
      return kInvalidKeyLength;
    }
  }
  return 0;
}

}  // namespace

bool segment_type(uint16_t flags, uint8_t ext_type, KeyType& type) noexcept {
  if ((flags & kKeyExtended) == 0) {
    type = KeyType::kString;
    return true;
  }
  switch (ext_type) {
    case 0:
      type = KeyType::kString;
      return true;
    case 1:
      type = KeyType::kInteger;
      return true;
    case 2:
      type = KeyType::kFloat;
      return true;
    case 15:
      type = KeyType::kAutoIncrement;
      return true;
    default:
      return false;
  }
}

int check_segment(const Segment& s, uint16_t record_length) noexcept {
  bool length_ok = false;
  switch (s.type) {
    case KeyType::kString:
      length_ok = s.length >= 1 && s.length <= 255;
      break;
    case KeyType::kInteger:
      length_ok = s.length == 1 || s.length == 2 || s.length == 4 || s.length == 8;
      break;
    case KeyType::kFloat:
      length_ok = s.length == 4 || s.length == 8;
      break;
    case KeyType::kAutoIncrement:
      length_ok = s.length == 2 || s.length == 4 || s.length == 8;
      break;
  }
  if (!length_ok) return kInvalidKeyLength;
  if (s.position < 1 || uint32_t{s.position} + s.length - 1 > record_length) {
    return kInvalidKeyPosition;
  }
  return 0;
}

// Creation block, all integers 16-bit little-endian:
//   OFFSET  SIZE  CONTENT
//   0       2     record length (fixed part of a variable-length file)
//   2       2     page size
//   4       2     number of keys
//   10      2     file flags (1 variable-length records, 8 compression)
//   16 ...  16    one key description per key segment:
//                 +0 position from 1, +2 length, +4 key flags,
//                 +10 extended key type (when flag 100h is set)
int parse_creation_block(const uint8_t* block, uint16_t len, FileDef& out) noexcept {
  try {
    out = FileDef();
    if (block == nullptr || len < 16) return kDataBufferTooShort;
    out.record_length = get_u16_le(block);
    out.page_size = get_u16_le(block + 2);
    out.file_flags = get_u16_le(block + 10);
    out.variable = (out.file_flags & kFileVariable) != 0;
    const uint16_t key_count = get_u16_le(block + 4);
    if (out.record_length == 0) return kInvalidRecordLength;
    if (key_count > 119) return kNumberOfKeys;
    size_t off = 16;
    for (uint16_t k = 0; k < key_count; ++k) {
      KeyDef key;
      const int rc = parse_key(block, len, off, out.record_length, key);
      if (rc != 0) return rc;
      out.keys.push_back(std::move(key));
    }
    return 0;
  } catch (...) {
    return kIoError;
  }
}

void encode_from_record(const KeyDef& key, const uint8_t* record, std::string& out) {
  out.resize(key.length);
  char* p = out.data();
  for (const Segment& s : key.segments) {
    encode_segment(s, record + s.position - 1, p);
    p += s.length;
  }
}

void encode_from_buffer(const KeyDef& key, const char* raw, std::string& out) {
  out.resize(key.length);
  char* p = out.data();
  const auto* src = reinterpret_cast<const uint8_t*>(raw);
  for (const Segment& s : key.segments) {
    encode_segment(s, src, p);
    p += s.length;
    src += s.length;
  }
}

void decode_to_buffer(const KeyDef& key, const uint8_t* encoded, char* raw) noexcept {
  for (const Segment& s : key.segments) {
    switch (s.type) {
      case KeyType::kString:
        std::memcpy(raw, encoded, s.length);
        break;
      case KeyType::kInteger:
      case KeyType::kAutoIncrement:
        decode_integer(encoded, s.length, raw);
        break;
      case KeyType::kFloat:
        decode_float(encoded, s.length, raw);
        break;
    }
    raw += s.length;
    encoded += s.length;
  }
}

int64_t read_int_le(const uint8_t* p, uint16_t len) noexcept {
  uint64_t v = 0;
  for (uint16_t i = 0; i < len; ++i) v |= uint64_t{p[i]} << (8 * i);
  if (len < 8 && (v & (uint64_t{1} << (8 * len - 1))) != 0) v |= ~uint64_t{0} << (8 * len);
  return static_cast<int64_t>(v);
}

void write_int_le(uint8_t* p, uint16_t len, int64_t value) noexcept {
  const auto v = static_cast<uint64_t>(value);
  for (uint16_t i = 0; i < len; ++i) p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFFu);
}

}  // namespace platform::btrieve::detail
