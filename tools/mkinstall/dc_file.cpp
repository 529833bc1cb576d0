// dc_file.cpp: the installation's DC file, product code + "FDDC" + field
// 7 in the system directory, as the set-up program writes it: the two
// site passwords (none: every operator signs on without one), the
// installed states packed from slot 1, and the installed modules. The
// image comes from the set-up program's own builders (lib/data/dc_writer.h),
// so the layout has one writer; the file is readable and writable by its
// owner and group only, as the set-up program leaves it.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "lib/data/dc_writer.h"
#include "tools/mkinstall/installation.h"

namespace tools::mkinstall {
namespace {

// The demo's states (the home state first) and modules: a state code and a
// module number, then the description. Element 0 is unused, as in the
// writer's arrays.
const std::vector<std::string> kStateCodes = {"", "NY", "NJ", "CT"};
const std::vector<std::string> kStateNames = {"", "NEW YORK", "NEW JERSEY", "CONNECTICUT"};
const std::vector<std::string> kModuleCodes = {"", "FD01", "NY01", "NJ01", "CT01"};
const std::vector<std::string> kModuleNames = {"", "FEDERAL INDIVIDUAL", "NEW YORK INDIVIDUAL",
                                               "NEW JERSEY INDIVIDUAL", "CONNECTICUT INDIVIDUAL"};

}  // namespace

int write_dc_file(const InstallLayout& layout, std::string& error) {
  std::string suffix;
  if (field7(layout, suffix, error) != 0) return 1;
  // Kept: the demo's states stand in slot order as listed (home state
  // first), not sorted; the readers sort what they hand out.
  std::string states;
  if (lib::data::DCStateBlock(kStateCodes, kStateNames, states) != 0) {
    error = "too many demo states for the DC file";
    return 1;
  }
  const std::string bytes = lib::data::DCPasswordBytes("", "") + states +
                            lib::data::DCModuleBlock(kModuleCodes, kModuleNames);
  const std::string path =
      layout.host_path(layout.system_dir()) + "/" + layout.product + "FDDC" + suffix;
  return write_host_file(path, bytes, error);
}

}  // namespace tools::mkinstall
