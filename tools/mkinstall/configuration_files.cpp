// configuration_files.cpp: the operator-configuration side of an
// installation: the configuration (CFG) files of two operators in the
// system directory and the BE files of two tax groups in the group data
// directory. The default-configuration (D0) files are signon_files.cpp's;
// the readers are the sign-on program's (programs/signon).
//
// CFG file: 204-byte fixed records, one key (bytes 1-3, unique), written
// empty: the sign-on fills an operator's records at the first sign-on.
// BE file: a 116-byte fixed part, variable length, one key (bytes 1-14,
// unique, modifiable), written empty.
#include <string>
#include <vector>

#include "tools/mkinstall/installation.h"
#include "tools/mkinstall/record_writer.h"

namespace tools::mkinstall {
namespace {

// The demo's operators and groups.
const char* const kOperators[] = {"JRS", "MKT"};
const char* const kGroups[] = {"ACM", "SMI"};

int write_cfg_files(const InstallLayout& layout, std::string& error) {
  RecordFileSpec spec;
  spec.record_length = 204;
  spec.keys = 1;
  spec.segments = {RecordKeySegment{1, 3, false, false, false, 0}};
  for (const char* op : kOperators) {
    const std::string name = layout.system_dir() + "\\" + layout.product + "CFG" + op + ".BTV";
    if (write_record_file(name, spec, {}, error) != 0) return 1;
  }
  return 0;
}

int write_be_files(const InstallLayout& layout, std::string& error) {
  RecordFileSpec spec;
  spec.record_length = 116;
  spec.keys = 1;
  spec.variable_length = true;
  spec.segments = {RecordKeySegment{1, 14, false, true, false, 0}};
  const std::string dir = layout.dos_dir(layout.dir_name(layout.product, "DT", layout.tax_year));
  for (const char* group : kGroups) {
    if (write_record_file(dir + "\\BE" + group + ".BTV", spec, {}, error) != 0) return 1;
  }
  return 0;
}

}  // namespace

int write_configuration_files(const InstallLayout& layout, std::string& error) {
  if (write_cfg_files(layout, error) != 0) return 1;
  return write_be_files(layout, error);
}

}  // namespace tools::mkinstall
