// programs.cpp: the programs of an installation under their DOS names: the
// executables of the build tree copied as "TXSCREEN.EXE", "NETPRIM.EXE",
// ... into the directories the system starts them from, stripped of their
// symbols and debug information (the build tree keeps both; where strip is
// missing or fails, the program is copied as built). A program not built
// yet is passed over. Finding and starting them is platform/dos's and
// platform/chain's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tools/mkinstall/installation.h"

namespace tools::mkinstall {
namespace {

namespace fs = std::filesystem;

// Where each program lies in the build tree, its DOS name, and whether it
// goes to the common directory (the common software, started from any
// product) or to the product's system directory (the programs that work
// on the workstation's control file there, and that the chain of programs
// starts by name from that current directory).
// The system log program of the tax year lies in the root of the
// installations, named "TXSYCL" + the tax year + ".EXE".
enum class Place { kSystem, kCommon, kRootWithYear };
struct ProgramFile {
  const char* built;  // below the build tree
  const char* dos_name;
  Place place;
};
constexpr ProgramFile kPrograms[] = {
    {"programs/signon/TXSIGNON", "TXSIGNON.EXE", Place::kSystem},
    {"programs/setup/TXSETUP", "TXSETUP.EXE", Place::kSystem},
    {"programs/utilities/TXUTIL", "TXUTIL.EXE", Place::kSystem},
    {"programs/small/txscreen/TXSCREEN", "TXSCREEN.EXE", Place::kSystem},
    {"programs/small/netprim/NETPRIM", "NETPRIM.EXE", Place::kCommon},
    {"programs/menu/TXSYMENU", "TXSYMENU.EXE", Place::kCommon},
    {"programs/syslog/TXSYCL", "TXSYCL", Place::kRootWithYear},
};

// The build tree of this mkinstall: <build>/tools/mkinstall/mkinstall.
std::string own_build_tree() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  const fs::path tree = self.parent_path().parent_path().parent_path();
  return fs::exists(tree / "CMakeCache.txt", ec) ? tree.string() : std::string();
}

// Writes a stripped copy of from as to with binutils' strip (found on
// PATH, run with an argument vector): true when it did.
bool strip_copy(const fs::path& from, const std::string& to) {
  std::string strip = "strip";
  std::string out = "-o";
  std::string source = from.string();
  std::string target = to;
  char* argv[] = {strip.data(), out.data(), target.data(), source.data(), nullptr};
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // Its messages (a file it cannot read) would only clutter mkinstall's.
  (void)posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  (void)posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, strip.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;  // no strip on this host
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int copy_program(const fs::path& from, const std::string& to, std::string& error) {
  std::error_code ec;
  if (!strip_copy(from, to)) {
    fs::remove(to, ec);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  }
  if (!ec) {
    fs::permissions(to,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
  }
  if (ec) {
    error = "cannot install " + from.string() + " as " + to + ": " + ec.message();
    return 1;
  }
  return 0;
}

}  // namespace

int write_programs(const InstallLayout& layout, std::string& error) {
  const std::string tree = layout.build_dir.empty() ? own_build_tree() : layout.build_dir;
  if (tree.empty()) return 0;  // no build tree: an installation without programs
  std::error_code ec;
  if (!fs::is_directory(tree, ec)) {
    error = "the build tree " + tree + " is not a directory";
    return 1;
  }
  for (const ProgramFile& p : kPrograms) {
    const fs::path built = fs::path(tree) / p.built;
    if (access(built.c_str(), X_OK) != 0) continue;  // not built (yet)
    std::string dir =
        layout.host_path(p.place == Place::kCommon ? layout.common_dir() : layout.system_dir());
    std::string name = p.dos_name;
    if (p.place == Place::kRootWithYear) {
      dir = layout.host_path(std::string(1, layout.drive) + ":\\" + layout.root);
      name += layout.tax_year + ".EXE";
    }
    if (copy_program(built, dir + "/" + name, error) != 0) return 1;
  }
  return 0;
}

}  // namespace tools::mkinstall
