// demo_install.h: the small installation the end-to-end runs of ui_demo
// use: a drive whose current directory holds the workstation control file
// PTFDSC01, and a way to run a program in it without a shell.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace demo_install {

namespace fs = std::filesystem;

inline fs::path scratch(const std::string& name) {
  const char* tmp = std::getenv("TX_TEST_TMP");
  fs::path dir = fs::path(tmp != nullptr ? tmp : "/tmp") / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Writes PTFDSC01 with field 2 (the display) and the product title.
inline void write_control_file(const fs::path& dir, const std::string& field2) {
  std::string record(3000, ' ');
  record.replace(10, field2.size(), field2);
  record.replace(150 * 10, 10, "DEMO SUITE");
  record.replace(17 * 10, 2, "PT");
  record.replace(8 * 10, 2, "92");
  std::ofstream(dir / "PTFDSC01", std::ios::binary) << record;
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The settings a run needs: the drive map on dir, the workstation id.
inline std::vector<std::string> base_env(const fs::path& dir) {
  return {"TXDRIVES=C=" + dir.string(), "TXCURDIR=C:\\", "WSID=01", "PATH=/usr/bin:/bin"};
}

// Runs program with env (nothing inherited), stdout to out and stderr to
// err; returns the exit code, -1 when it did not end normally.
inline int run(const std::vector<std::string>& argv_in, std::vector<std::string> env,
               const fs::path& out, const fs::path& err) {
  std::vector<std::string> args = argv_in;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int rc = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

}  // namespace demo_install
