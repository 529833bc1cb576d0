// dc_file.cpp: the installation's DC file, product code + "FDDC" + field
// 7 in the system directory, as the set-up program writes it: the two
// site passwords (none: every operator signs on without one), the
// installed states packed from slot 1, and the installed modules. The
// layout is the one the readers in lib/data/dc_file.cpp keep beside them.
#include <string>
#include <utility>
#include <vector>

#include "tools/mkinstall/installation.h"

namespace tools::mkinstall {
namespace {

constexpr size_t kStateSlots = 60;
constexpr size_t kCodesAt = 6;    // 0-based: bytes 7-126
constexpr size_t kNamesAt = 126;  // bytes 127-1326
constexpr size_t kModulesAt = 1326;

std::string padded(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// The demo's states (the home state first) and modules: a state code and a
// module number, then the description.
const std::vector<std::pair<std::string, std::string>> kStates = {
    {"NY", "NEW YORK"}, {"NJ", "NEW JERSEY"}, {"CT", "CONNECTICUT"}};
const std::vector<std::pair<std::string, std::string>> kModules = {
    {"FD01", "FEDERAL INDIVIDUAL"},
    {"NY01", "NEW YORK INDIVIDUAL"},
    {"NJ01", "NEW JERSEY INDIVIDUAL"},
    {"CT01", "CONNECTICUT INDIVIDUAL"}};

}  // namespace

int write_dc_file(const InstallLayout& layout, std::string& error) {
  std::string suffix;
  if (field7(layout, suffix, error) != 0) return 1;
  std::string bytes(kModulesAt, ' ');  // blank passwords, empty slots
  for (size_t i = 0; i < kStates.size() && i < kStateSlots; ++i) {
    bytes.replace(kCodesAt + 2 * i, 2, padded(kStates[i].first, 2));
    bytes.replace(kNamesAt + 20 * i, 20, padded(kStates[i].second, 20));
  }
  for (const auto& [code, desc] : kModules) bytes += padded(code, 4) + padded(desc, 35);
  const std::string name = layout.product + "FDDC" + suffix;
  return write_host_file(layout.host_path(layout.system_dir()) + "/" + name, bytes, error);
}

}  // namespace tools::mkinstall
