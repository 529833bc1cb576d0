// ops_test.cpp: the operations on small files: key order against
// insertion order, duplicates, the edges of the greater and less gets,
// short data buffers, step next, get position and get direct, next and
// previous after a delete, auto-increment, key-only reads, updates and
// variable-length records.
#include <cstring>
#include <iterator>

#include "btrieve_test_support.h"

namespace btrieve_test {
namespace {

// Records of 8 bytes: code (1-3, string, unique, not modifiable), group
// (4-5, 16-bit integer, duplicates, modifiable), tag (6-8).
std::string rec(const std::string& code, int16_t group, const std::string& tag) {
  return code + i16(group) + (tag + "   ").substr(0, 3);
}
std::string tag_of(const std::string& r) {
  return r.substr(5, 3);
}

class Ops : public Drive {
 protected:
  void SetUp() override {
    Drive::SetUp();
    ASSERT_EQ(create("PEOPLE.BTV", spec(8, 2, {{1, 3, 0}, {4, 2, kDup | kMod, kInteger}})), 0);
    ASSERT_EQ(f_.open("PEOPLE.BTV"), 0);
    // Inserted out of key order; groups repeat.
    for (const auto& r : {rec("MMM", 5, "t1"), rec("BBB", -300, "t2"), rec("ZZZ", 5, "t3"),
                          rec("CCC", 0, "t4"), rec("AAA", 5, "t5")}) {
      ASSERT_EQ(f_.insert(r), 0);
    }
  }
  std::vector<std::string> tags(const std::vector<std::string>& recs) {
    std::vector<std::string> out;
    for (const auto& r : recs) out.push_back(tag_of(r).substr(0, 2));
    return out;
  }
  File f_;
};

TEST_F(Ops, KeysComeInKeyOrderAndDuplicatesInInsertionOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(tags(f_.walk(0)), (V{"t5", "t2", "t4", "t1", "t3"}));  // AAA BBB CCC MMM ZZZ
  // Integer key: -300 < 0 < 5; the three 5s as inserted.
  EXPECT_EQ(tags(f_.walk(1)), (V{"t2", "t4", "t1", "t3", "t5"}));
  EXPECT_EQ(tags(f_.walk(1, bt::kGetLast, bt::kGetPrevious)), (V{"t5", "t3", "t1", "t4", "t2"}));
  // Step next from no position: physical order, the order of insertion.
  File fresh;
  ASSERT_EQ(fresh.open("PEOPLE.BTV"), 0);
  EXPECT_EQ(tags(fresh.walk(0, bt::kStepNext, bt::kStepNext)), (V{"t1", "t2", "t3", "t4", "t5"}));
}

TEST_F(Ops, GreaterAndLessFindTheEdgesOfEqualKeys) {
  struct Case {
    int op;
    int16_t group;
    int status;
    const char* tag;
  };
  const Case cases[] = {
      {bt::kGetEqual, 5, 0, "t1"},           // first of equal keys
      {bt::kGetEqual, 4, 4, ""},             // get equal: key not found
      {bt::kGetGreaterOrEqual, 5, 0, "t1"},  // first of the equal keys
      {bt::kGetGreaterOrEqual, 1, 0, "t1"},  // next key up
      {bt::kGetGreaterOrEqual, 6, 9, ""},    // nothing above: end of file
      {bt::kGetGreater, 0, 0, "t1"},         // first of the keys above
      {bt::kGetGreater, 5, 9, ""},
      {bt::kGetLessOrEqual, 5, 0, "t5"},  // last of equal keys
      {bt::kGetLessOrEqual, 4, 0, "t4"},
      {bt::kGetLessOrEqual, -301, 9, ""},
      {bt::kGetLess, 5, 0, "t4"},
      {bt::kGetLess, -300, 9, ""},
      {bt::kGetLast, 0, 0, "t5"},  // last of the highest keys
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.op) + " " + std::to_string(c.group));
    std::string key = i16(c.group);
    std::string r;
    ASSERT_EQ(f_.get(c.op, key, 1, r), c.status);
    if (c.status == 0) {
      EXPECT_EQ(tag_of(r).substr(0, 2), c.tag);
      EXPECT_EQ(key, r.substr(3, 2));  // the key found comes back
    }
  }
}

TEST_F(Ops, ShortDataBufferIsFilledAndPositioned) {
  std::string key = "BBB";
  std::string r;
  ASSERT_EQ(f_.get(bt::kGetEqual, key, 0, r, 4), 22);
  EXPECT_EQ(r, rec("BBB", -300, "t2").substr(0, 4));
  ASSERT_EQ(f_.get(bt::kGetNext, key, 0, r), 0);  // the position was set
  EXPECT_EQ(r.substr(0, 3), "CCC");
  EXPECT_EQ(key, "CCC");
}

TEST_F(Ops, GetPositionAndGetDirectRoundTrip) {
  std::string key = "CCC";
  std::string r;
  ASSERT_EQ(f_.get(bt::kGetEqual, key, 0, r), 0);
  std::string where(4, '\0');
  std::string unused;
  ASSERT_EQ(f_.op(bt::kGetPosition, where, unused, 0), 0);
  ASSERT_EQ(where.size(), 4u);
  ASSERT_EQ(f_.get(bt::kGetLast, key, 0, r), 0);  // move away

  // Get direct on the other key: the same record, positioned on key 1.
  std::string buf = where + std::string(20, '\0');
  std::string key1(2, '\0');
  ASSERT_EQ(f_.op(bt::kGetDirect, buf, key1, 1), 0);
  EXPECT_EQ(buf, rec("CCC", 0, "t4"));
  EXPECT_EQ(key1, i16(0));
  ASSERT_EQ(f_.get(bt::kGetNext, key1, 1, r), 0);
  EXPECT_EQ(tag_of(r).substr(0, 2), "t1");  // the first group 5 follows group 0

  std::string bad = std::string("\x77\x77\0\0", 4) + std::string(20, '\0');
  EXPECT_EQ(f_.op(bt::kGetDirect, bad, key1, 1), 43);
}

TEST_F(Ops, NextAndPreviousContinueFromADeletedRecord) {
  for (const int op : {bt::kGetNext, bt::kGetPrevious}) {
    SCOPED_TRACE(op);
    // The three records of group 5, in key order.
    std::string key = i16(5);
    std::string first, middle, last;
    ASSERT_EQ(f_.get(bt::kGetEqual, key, 1, first), 0);
    ASSERT_EQ(f_.get(bt::kGetNext, key, 1, middle), 0);
    ASSERT_EQ(f_.get(bt::kGetNext, key, 1, last), 0);
    ASSERT_EQ(f_.get(bt::kGetPrevious, key, 1, middle), 0);
    std::string none;
    ASSERT_EQ(f_.op(bt::kDelete, none, key, 1), 0);
    std::string r;
    ASSERT_EQ(f_.get(op, key, 1, r), 0);
    EXPECT_EQ(r, op == bt::kGetNext ? last : first);
    ASSERT_EQ(f_.insert(middle), 0);  // back again, now the last of the group
  }
  std::string none, key(3, '\0');
  std::string r;
  ASSERT_EQ(f_.get(bt::kGetFirst, key, 0, r), 0);
  ASSERT_EQ(f_.op(bt::kDelete, none, key, 0), 0);
  EXPECT_EQ(f_.op(bt::kDelete, none, key, 0), 8);  // nothing to delete twice
  std::string where(4, '\0');
  EXPECT_EQ(f_.op(bt::kGetPosition, where, key, 0), 8);
}

TEST_F(Ops, KeyOnlyReadsReturnTheKeyAndLeaveTheData) {
  std::string key = "BBB";
  std::string data(8, '#');
  ASSERT_EQ(f_.op(bt::kGetEqual + 50, data, key, 0), 0);
  EXPECT_EQ(data, std::string(8, '#'));
  ASSERT_EQ(f_.op(bt::kGetNext + 50, data, key, 0), 0);
  EXPECT_EQ(key, "CCC");
  ASSERT_EQ(f_.op(bt::kGetFirst + 50, data, key, 0), 0);
  EXPECT_EQ(key, "AAA");
  EXPECT_EQ(data, std::string(8, '#'));
  std::string r;
  ASSERT_EQ(f_.get(bt::kGetNext, key, 0, r), 0);  // a full read continues from there
  EXPECT_EQ(r.substr(0, 3), "BBB");
}

TEST_F(Ops, UpdateChecksItsKeys) {
  std::string key = "CCC";
  std::string r;
  ASSERT_EQ(f_.get(bt::kGetEqual, key, 0, r), 0);
  std::string changed = rec("CCD", 0, "t4");
  EXPECT_EQ(f_.op(bt::kUpdate, changed, key, 0), 10);  // key 0 is not modifiable

  std::string moved = rec("CCC", 9, "new");  // key 1 may change
  ASSERT_EQ(f_.op(bt::kUpdate, moved, key, 1), 0);
  std::string k1 = i16(0);
  ASSERT_EQ(f_.get(bt::kGetLast, k1, 1, r), 0);
  EXPECT_EQ(r, rec("CCC", 9, "new"));

  // A unique key taken by another record: 5, and nothing changes.
  ASSERT_EQ(create("UNIQ.BTV", spec(4, 1, {{1, 2, kMod}})), 0);
  File u;
  ASSERT_EQ(u.open("UNIQ.BTV"), 0);
  ASSERT_EQ(u.insert("AA01"), 0);
  ASSERT_EQ(u.insert("BB02"), 0);
  EXPECT_EQ(u.insert("AA03"), 5);
  std::string uk = "BB";
  ASSERT_EQ(u.get(bt::kGetEqual, uk, 0, r), 0);
  std::string dup = "AA02";
  EXPECT_EQ(u.op(bt::kUpdate, dup, uk, 0), 5);
  using V = std::vector<std::string>;
  EXPECT_EQ(u.walk(0), (V{"AA01", "BB02"}));
}

TEST_F(Ops, AutoIncrementFillsZeroAndWritesItBack) {
  // Key 0: 4-byte auto-increment at 1; key 1: a name at 5.
  ASSERT_EQ(create("AUTO.BTV", spec(8, 2, {{1, 4, 0, kAutoInc}, {5, 4, kDup}})), 0);
  File a;
  ASSERT_EQ(a.open("AUTO.BTV"), 0);
  struct Case {
    uint8_t given;
    int status;
    uint8_t stored;
  };
  const Case cases[] = {{0, 0, 1}, {0, 0, 2}, {10, 0, 10}, {0, 0, 11}, {10, 5, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.given});
    std::string r = std::string(1, static_cast<char>(c.given)) + std::string(3, '\0') + "NAME";
    std::string key(8, '\0');
    ASSERT_EQ(a.op(bt::kInsert, r, key, 1), c.status);
    EXPECT_EQ(static_cast<uint8_t>(r[0]), c.stored);  // written back into the buffer
  }
  std::string key(4, '\0');
  std::string r;
  ASSERT_EQ(a.get(bt::kGetLast, key, 0, r), 0);
  EXPECT_EQ(static_cast<uint8_t>(key[0]), 11);
}

TEST_F(Ops, VariableLengthRecordsKeepTheirLength) {
  ASSERT_EQ(create("VAR.BTV", spec(4, 1, {{1, 4, 0}}, true)), 0);
  File v;
  ASSERT_EQ(v.open("VAR.BTV"), 0);
  EXPECT_EQ(v.insert("AB"), 22);  // shorter than the fixed part
  ASSERT_EQ(v.insert("KEY1 and a longer tail"), 0);
  ASSERT_EQ(v.insert("KEY2"), 0);
  std::string key = "KEY1";
  std::string r;
  ASSERT_EQ(v.get(bt::kGetEqual, key, 0, r, 10), 22);
  EXPECT_EQ(r, "KEY1 and a");
  ASSERT_EQ(v.get(bt::kGetEqual, key, 0, r, 100), 0);
  EXPECT_EQ(r, "KEY1 and a longer tail");
  ASSERT_EQ(v.get(bt::kGetNext, key, 0, r, 100), 0);
  EXPECT_EQ(r, "KEY2");
}

TEST_F(Ops, SegmentedAndFloatKeysSortByValue) {
  // Key 0: 8-byte float at 1; key 1: a 1-byte string at 9, then an 8-bit integer at 10.
  ASSERT_EQ(
      create("NUM.BTV",
             spec(10, 2, {{1, 8, kDup, kFloat}, {9, 1, kSeg | kDup}, {10, 1, kDup, kInteger}})),
      0);
  File n;
  ASSERT_EQ(n.open("NUM.BTV"), 0);
  const double values[] = {2.5, -1.0, 0.0, -1e300, 1e-5, 3.0, -0.5};
  const int8_t small[] = {3, -2, 1, -128, 0, 127, -1};
  for (size_t i = 0; i < std::size(values); ++i) {
    std::string r(10, '\0');
    std::memcpy(r.data(), &values[i], 8);
    r[8] = 'X';
    r[9] = static_cast<char>(small[i]);
    ASSERT_EQ(n.insert(r), 0);
  }
  std::vector<double> by_float;
  for (const auto& r : n.walk(0)) {
    double d = 0;
    std::memcpy(&d, r.data(), 8);
    by_float.push_back(d);
  }
  EXPECT_EQ(by_float, (std::vector<double>{-1e300, -1.0, -0.5, 0.0, 1e-5, 2.5, 3.0}));
  std::vector<int> by_segments;
  for (const auto& r : n.walk(1)) by_segments.push_back(static_cast<int8_t>(r[9]));
  EXPECT_EQ(by_segments, (std::vector<int>{-128, -2, -1, 0, 1, 3, 127}));
}

TEST_F(Ops, StatDescribesTheFile) {
  std::string block(80, '\xEE');
  std::string key = std::string(64, ' ') + '\0';
  ASSERT_EQ(f_.op(bt::kStat, block, key, 0), 0);
  ASSERT_EQ(block.size(), 48u);                             // 16 + 16 per key segment
  EXPECT_EQ(get16(block, 0), 8);                            // record length
  EXPECT_EQ(get16(block, 2), 512);                          // page size
  EXPECT_EQ(get16(block, 4), 2);                            // keys
  EXPECT_EQ(get16(block, 6) | (get16(block, 8) << 16), 5);  // records
  EXPECT_EQ(get16(block, 10), 8);                           // file flags
  EXPECT_EQ(get16(block, 16 + 2), 3);
  EXPECT_EQ(static_cast<uint8_t>(block[26]), 0);  // key 0: string
  EXPECT_EQ(get16(block, 32 + 4), kDup | kMod | kExt);
  EXPECT_EQ(static_cast<uint8_t>(block[42]), kInteger);
  EXPECT_EQ(key.substr(0, 13), "C:\\PEOPLE.BTV");

  std::string small(20, '\0');
  EXPECT_EQ(f_.op(bt::kStat, small, key, 0), 22);
}

TEST_F(Ops, CreateReplacesOrRefusesAnExistingFile) {
  ASSERT_EQ(f_.close(), 0);
  EXPECT_EQ(create("PEOPLE.BTV", spec(8, 1, {{1, 3, 0}}), -1), 59);
  ASSERT_EQ(create("people.btv", spec(8, 1, {{1, 3, 0}})), 0);  // replaced: empty
  ASSERT_EQ(f_.open("PEOPLE.BTV"), 0);
  std::string key(3, '\0');
  std::string r;
  EXPECT_EQ(f_.get(bt::kGetFirst, key, 0, r), 9);
  EXPECT_TRUE(fs::exists(root_ / "PEOPLE.BTV"));
  ASSERT_EQ(create("new.btv", spec(8, 1, {{1, 3, 0}})), 0);
  EXPECT_TRUE(fs::exists(root_ / "NEW.BTV"));  // created in upper case
}

}  // namespace
}  // namespace btrieve_test
