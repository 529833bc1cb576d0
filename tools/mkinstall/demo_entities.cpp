// demo_entities.cpp: the BE entity file of the demo tax group "DEM" in
// the group data directory ("BEDEM.BTV"; the group has no qualifier), so
// the sign-on's group list and the utilities' calculation-lock check have
// a group to find. Reading it is lib/data/be_file.h's.
//
// Entity record as written here (positions from 1; the tax programs own
// the bytes this system does not read):
//   BYTES     CONTENT
//   1         "E", the entity record's type letter
//   2-10      TIN, 9 digits
//   11-14     blanks (the rest of key 0)
//   15-44     entity name, blank-padded
//   45-402    blanks
//   403-404   calculation lock, 16-bit little-endian: 0, none running
// Variable-length records with a fixed part of 116 bytes; key 0 is bytes
// 1-14, unique and modifiable.
#include <string>
#include <vector>

#include "tools/mkinstall/installation.h"
#include "tools/mkinstall/record_writer.h"

namespace tools::mkinstall {
namespace {

constexpr int16_t kFixedBytes = 116;
constexpr int16_t kKeyBytes = 14;
constexpr size_t kRecordBytes = 404;
constexpr size_t kCalcLockAt = 402;  // from 0

struct DemoEntity {
  const char* tin;
  const char* name;
};

const DemoEntity kEntities[] = {
    {"111223333", "ADAMS, JOHN AND MARY"},
    {"222334444", "BAKER, SUSAN"},
    {"333445555", "CARTER, ROBERT"},
};

std::string entity_record(const DemoEntity& e) {
  std::string r = std::string("E") + e.tin + "    " + e.name;
  r.resize(kRecordBytes, ' ');
  r[kCalcLockAt] = '\0';
  r[kCalcLockAt + 1] = '\0';
  return r;
}

}  // namespace

std::string demo_group() {
  return "DEM";
}

int write_demo_entities(const InstallLayout& layout, std::string& error) {
  std::vector<std::string> records;
  for (const DemoEntity& e : kEntities) records.push_back(entity_record(e));
  RecordFileSpec spec;
  spec.record_length = kFixedBytes;
  spec.keys = 1;
  spec.variable_length = true;
  spec.segments = {RecordKeySegment{1, kKeyBytes, false, true, false, 0}};
  const std::string dir = layout.dos_dir(layout.dir_name(layout.product, "DT", layout.tax_year));
  return write_record_file(dir + "\\BE" + demo_group() + ".BTV", spec, records, error);
}

}  // namespace tools::mkinstall
