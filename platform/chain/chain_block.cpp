// chain_block.cpp: the shared block's bytes (encode, decode) and taking
// over the block that the previous program of the chain left in an
// anonymous memory file. Starting the next program is chain_transfer.cpp;
// what the members mean is lib/system's business.
//
// Block layout, bytes from 1, integers little-endian:
//   BYTES       CONTENT
//   1-8         magic "TXCHAIN" followed by a NUL
//   9-10        version, 16-bit (1)
//   11-14       number of members, 32-bit
//   15-...      each member: its length, 32-bit, then its bytes (any
//               bytes, NULs included); nothing follows the last member
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/chain/chain.h"
#include "platform/memory/byte_layout.h"

namespace platform::chain {
namespace {

constexpr std::string_view kMagic{"TXCHAIN\0", 8};
constexpr uint16_t kVersion = 1;
constexpr size_t kVersionAt = 8;
constexpr size_t kCountAt = 10;
constexpr size_t kHeaderBytes = 14;
static_assert(kVersionAt == kMagic.size() && kCountAt == kVersionAt + 2 &&
              kHeaderBytes == kCountAt + 4);
// A block larger than this is not one of ours (the real one is a few
// kilobytes); refusing it keeps a damaged length from exhausting memory.
constexpr off_t kMaxBlockBytes = 64L * 1024 * 1024;
static_assert(kBlockSeals == (F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE));

using platform::memory::get_le;
using platform::memory::get_u16_le;

void append_u16_le(std::string& out, uint16_t v) {
  platform::memory::append_le(out, v, 2);
}
void append_u32_le(std::string& out, uint32_t v) {
  platform::memory::append_le(out, v, 4);
}
uint32_t get_u32_le(std::string_view bytes, size_t at) {
  return get_le(bytes, at, 4);
}

// Reads the whole memory file behind fd from offset 0. 0, or -1 with error.
int read_block(int fd, std::string& bytes, std::string& error) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    error = "shared block: cannot read the memory file";
    return -1;
  }
  if (st.st_size < 0 || st.st_size > kMaxBlockBytes) {
    error = "shared block: memory file of " + std::to_string(st.st_size) + " bytes is too large";
    return -1;
  }
  bytes.assign(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "shared block: cannot read the memory file";
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

// The descriptor number of TXCHAINFD: decimal digits only, within int.
bool parse_fd(const char* text, int& fd) {
  if (text == nullptr || *text == '\0') return false;
  long value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > 1'000'000) return false;
  }
  fd = static_cast<int>(value);
  return true;
}

}  // namespace

std::string encode(const std::vector<std::string>& members) {
  std::string out;
  out.append(kMagic);
  append_u16_le(out, kVersion);
  append_u32_le(out, static_cast<uint32_t>(members.size()));
  for (const std::string& m : members) {
    append_u32_le(out, static_cast<uint32_t>(m.size()));
    out.append(m);
  }
  return out;
}

int decode(std::string_view bytes, size_t expected_members, std::vector<std::string>& members,
           std::string& error) {
  if (bytes.size() < kHeaderBytes) {
    error = "shared block: truncated header (" + std::to_string(bytes.size()) + " bytes)";
    return -1;
  }
  if (bytes.substr(0, kMagic.size()) != kMagic) {
    error = "shared block: bad magic";
    return -1;
  }
  uint16_t version = get_u16_le(bytes, kVersionAt);
  if (version != kVersion) {
    error = "shared block: unsupported version " + std::to_string(version);
    return -1;
  }
  uint32_t count = get_u32_le(bytes, kCountAt);
  if (count != expected_members) {
    error = "shared block: " + std::to_string(count) + " members where " +
            std::to_string(expected_members) + " are expected";
    return -1;
  }
  std::vector<std::string> out;
  out.reserve(count);
  size_t at = kHeaderBytes;
  for (uint32_t i = 0; i < count; ++i) {
    if (bytes.size() - at < 4) {
      error = "shared block: truncated before member " + std::to_string(i + 1);
      return -1;
    }
    uint32_t len = get_u32_le(bytes, at);
    at += 4;
    if (len > bytes.size() - at) {
      error = "shared block: member " + std::to_string(i + 1) + " runs past the end";
      return -1;
    }
    out.emplace_back(bytes.substr(at, len));
    at += len;
  }
  if (at != bytes.size()) {
    error = "shared block: " + std::to_string(bytes.size() - at) + " bytes after the last member";
    return -1;
  }
  members = std::move(out);
  return 0;
}

int receive(size_t expected_members, std::vector<std::string>& members,
            std::string& error) noexcept {
  try {
    const char* text = std::getenv(kFdSetting);
    if (text == nullptr) return 1;  // started from DOS
    std::string value{text};
    // Removed first, so no child of ours inherits a stale number.
    unsetenv(kFdSetting);
    int fd = -1;
    if (!parse_fd(value.c_str(), fd)) {
      error = std::string("shared block: ") + kFdSetting + "=\"" + value + "\" is not a descriptor";
      return -1;
    }
    // Only memory files answer the seal query, and only a block sealed as
    // the sender seals it is ours: a plain file on tmpfs answers too, with
    // F_SEAL_SEAL alone. Anything else under that number is left alone.
    const int seals = fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & kBlockSeals) != kBlockSeals) {
      error = std::string("shared block: ") + kFdSetting + "=" + value +
              " does not name a shared-block memory file";
      return -1;
    }
    std::string bytes;
    int rc = read_block(fd, bytes, error);
    close(fd);
    if (rc == 0) rc = decode(bytes, expected_members, members, error);
    return rc;
  } catch (...) {
    error = "shared block: out of memory";
    return -1;
  }
}

}  // namespace platform::chain
