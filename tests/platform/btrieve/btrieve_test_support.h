// btrieve_test_support.h: what the record-manager tests share: a scratch
// drive C: under TX_TEST_TMP, creation blocks built from key segments, one
// open file per File object, and short forms of the calls.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/btrieve/btrieve.h"
#include "platform/dos/dos.h"

namespace btrieve_test {

namespace fs = std::filesystem;
namespace bt = platform::btrieve;

// Key flags and extended types of a key description.
inline constexpr uint16_t kDup = 0x001;
inline constexpr uint16_t kMod = 0x002;
inline constexpr uint16_t kSeg = 0x010;
inline constexpr uint16_t kExt = 0x100;
inline constexpr uint8_t kInteger = 1;
inline constexpr uint8_t kFloat = 2;
inline constexpr uint8_t kAutoInc = 15;

struct Seg {
  uint16_t pos = 1;
  uint16_t len = 1;
  uint16_t flags = 0;
  uint8_t type = 0;  // extended type; sets the extended flag when not 0
};

inline void put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
inline uint16_t get16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               (static_cast<uint8_t>(b[at + 1]) << 8));
}

// A creation block: file description, then one key description per segment.
inline std::string spec(uint16_t rec_len, uint16_t keys, std::initializer_list<Seg> segs,
                        bool variable = false, uint16_t page = 512) {
  std::string b(16, '\0');
  put16(b, 0, rec_len);
  put16(b, 2, page);
  put16(b, 4, keys);
  put16(b, 10, static_cast<uint16_t>(8 | (variable ? 1 : 0)));
  for (const Seg& s : segs) {
    std::string k(16, '\0');
    put16(k, 0, s.pos);
    put16(k, 2, s.len);
    put16(k, 4, static_cast<uint16_t>(s.flags | (s.type != 0 ? kExt : 0)));
    k[10] = static_cast<char>(s.type);
    b += k;
  }
  return b;
}

inline std::string i16(int16_t v) {
  std::string b(2, '\0');
  put16(b, 0, static_cast<uint16_t>(v));
  return b;
}

// One open of a record-manager file: its position block and the calls.
struct File {
  std::string pos = std::string(bt::kPosBlockBytes, ' ');

  int op(int code, std::string& data, std::string& key, int key_no) {
    uint16_t len = static_cast<uint16_t>(data.size());
    const int rc = bt::call(code, pos, reinterpret_cast<uint8_t*>(data.data()), len, key, key_no);
    if (rc == 0 || rc == 22) data.resize(len);
    return rc;
  }
  int open(const std::string& name, int mode = 0) {
    std::string none;
    std::string key = name + " ";
    return op(bt::kOpen, none, key, mode);
  }
  int close() {
    std::string none, key;
    return op(bt::kClose, none, key, 0);
  }
  int insert(std::string rec, int key_no = 0) {
    std::string key(255, '\0');
    return op(bt::kInsert, rec, key, key_no);
  }
  // A read into a buffer of cap bytes; rec receives what came back.
  int get(int code, std::string& key, int key_no, std::string& rec, size_t cap = 255) {
    rec.assign(cap, '\0');
    return op(code, rec, key, key_no);
  }
  // Reads along key_no from first (or from the key given for a start op)
  // and returns the records in order.
  std::vector<std::string> walk(int key_no, int first_op = bt::kGetFirst,
                                int next_op = bt::kGetNext, size_t key_len = 255) {
    std::vector<std::string> out;
    std::string key(key_len, '\0');
    std::string rec;
    for (int rc = get(first_op, key, key_no, rec); rc == 0; rc = get(next_op, key, key_no, rec)) {
      out.push_back(rec);
    }
    return out;
  }
};

inline int create(const std::string& name, std::string block, int key_no = 0) {
  std::string pos(bt::kPosBlockBytes, ' ');
  std::string key = name + " ";
  uint16_t len = static_cast<uint16_t>(block.size());
  return bt::call(bt::kCreate, pos, reinterpret_cast<uint8_t*>(block.data()), len, key, key_no);
}

// A fresh drive C: for every test.
class Drive : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TX_TEST_TMP");
    ASSERT_NE(tmp, nullptr) << "TX_TEST_TMP not set";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(tmp) / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    ASSERT_EQ(platform::dos::set_drive_map("C=" + root_.string()), 0);
  }
  void TearDown() override {
    bt::reset_all();
    ::unsetenv("TXBTRIEVE");
    fs::remove_all(root_);
  }

 public:
  fs::path root_;  // drive C:
};

}  // namespace btrieve_test
