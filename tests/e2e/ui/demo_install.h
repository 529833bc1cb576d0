// demo_install.h: the small installation the end-to-end runs of ui_demo
// use: a drive whose current directory holds the workstation control file
// PTFDSC01, and a way to run a program in it without a shell, headless or not.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/ui/screen_dumps.h"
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

// What one headless run left: its exit code, stdout, stderr and dumps.
struct Result {
  int exit_code = -1;
  std::string out;
  std::string err;
  std::vector<screen_dumps::Dump> dumps;
};

// Runs argv headless in a fresh scratch folder name whose control file
// has field2, with TXVIDEO video and the key script.
inline Result run_headless(const std::vector<std::string>& argv, const std::string& name,
                           const std::string& field2, const std::string& video,
                           const std::string& script) {
  fs::path dir = scratch(name);
  write_control_file(dir, field2);
  std::ofstream(dir / "keys.txt") << script;
  std::vector<std::string> env = base_env(dir);
  env.push_back("TXKEYS=" + (dir / "keys.txt").string());
  env.push_back("TXSCREENDUMP=" + (dir / "dump.txt").string());
  env.push_back("TXVIDEO=" + video);
  Result r;
  r.exit_code = run(argv, env, dir / "out.txt", dir / "err.txt");
  r.out = read_file(dir / "out.txt");
  r.err = read_file(dir / "err.txt");
  r.dumps = screen_dumps::parse_dumps(read_file(dir / "dump.txt"));
  return r;
}

}  // namespace demo_install
