// process.h: what the end-to-end tests and benchmarks share for running
// whole programs: a scratch folder of their own, files read and written
// whole, a program started with exactly the settings given (nothing
// inherited, stdin /dev/null, stdout and stderr to files), and mkinstall
// run into a folder.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

namespace fs = std::filesystem;

// <TX_TEST_TMP or /tmp>/name, emptied and created.
inline fs::path scratch(const std::string& name) {
  const char* tmp = std::getenv("TX_TEST_TMP");
  fs::path dir = fs::path(tmp != nullptr ? tmp : "/tmp") / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The strings as the null-ended array exec takes; they must outlive it.
inline std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Starts argv with exactly env; stdin /dev/null, stdout to out, stderr to
// err, or to out as well when err is empty. A name without a slash is
// looked for on this process's PATH. Returns the process id, -1 when it
// could not be started.
inline pid_t spawn(const std::vector<std::string>& argv_in, const std::vector<std::string>& env_in,
                   const fs::path& out, const fs::path& err) {
  std::vector<std::string> args = argv_in;
  std::vector<std::string> env = env_in;
  std::vector<char*> argv = c_strings(args);
  std::vector<char*> envp = c_strings(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err.empty())
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit code of pid, -1 when it did not end normally (or never started).
inline int wait_exit(pid_t pid) {
  if (pid <= 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const fs::path& out, const fs::path& err) {
  return wait_exit(spawn(argv, env, out, err));
}

// Runs mkinstall (the program at path mkinstall) into dir with this
// process's settings and stderr, its report to /dev/null; its exit code.
inline int run_mkinstall(const std::string& mkinstall, const std::string& dir) {
  std::vector<std::string> args = {mkinstall, dir};
  std::vector<char*> argv = c_strings(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return wait_exit(pid);
}

}  // namespace test_support
