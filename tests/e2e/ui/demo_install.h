// demo_install.h: the small installation the end-to-end runs of ui_demo
// use: a drive whose current directory holds the workstation control file
// PTFDSC01, and a way to run a program in it without a shell.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace demo_install {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::run;
using test_support::scratch;

// Writes PTFDSC01 with field 2 (the display) and the product title.
inline void write_control_file(const fs::path& dir, const std::string& field2) {
  std::string record(3000, ' ');
  record.replace(10, field2.size(), field2);
  record.replace(150 * 10, 10, "DEMO SUITE");
  record.replace(17 * 10, 2, "PT");
  record.replace(8 * 10, 2, "92");
  std::ofstream(dir / "PTFDSC01", std::ios::binary) << record;
}

// The settings a run needs: the drive map on dir, the workstation id.
inline std::vector<std::string> base_env(const fs::path& dir) {
  return {"TXDRIVES=C=" + dir.string(), "TXCURDIR=C:\\", "WSID=01", "PATH=/usr/bin:/bin"};
}

}  // namespace demo_install
