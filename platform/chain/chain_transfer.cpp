// chain_transfer.cpp: ending this program and starting the next one with
// the shared block. The name is checked and resolved through platform/dos;
// the block goes into a memory file that stays open across execve. The
// bytes of the block are chain_block.cpp's; closing the files the system
// has open is lib/system's, before it calls here.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/chain/chain.h"
#include "platform/dos/dos.h"
#include "platform/video/video.h"

extern char** environ;

namespace platform::chain {
namespace {

constexpr int kFileNotFound = 53;
constexpr int kPermissionDenied = 70;

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// A program file is a DOS name ending in ".EXE" or ".COM". Host forms are
// refused before the drive map sees them: a leading "/" (DOS would take
// "/bin/sh" as a path on the current drive, which is never what the caller
// meant), "~", and NULs, which no DOS name holds.
bool is_program_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '~') return false;
  if (name.find('\0') != std::string_view::npos) return false;
  size_t dot = name.rfind('.');
  size_t sep = name.find_last_of("\\/:");
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return false;
  std::string_view ext = name.substr(dot + 1);
  return iequals(ext, "EXE") || iequals(ext, "COM");
}

// The drive map in the TXDRIVES syntax, so the next program sees the map
// this one uses even when it was not read from the environment.
std::string drive_map_setting() {
  std::string spec;
  for (const dos::DriveEntry& d : dos::drive_map()) {
    if (!spec.empty()) spec += ';';
    spec += d.letter;
    spec += '=';
    spec += d.host_root.empty() ? "/" : d.host_root;  // "" is the host's "/"
    if (d.remote) spec += ",remote";
    if (d.not_ready) spec += ",notready";
  }
  return spec;
}

// "C:\VELTAX\PTPG92": the current drive and its current directory.
std::string current_dir_setting() {
  int drive = dos::current_drive();
  std::string dir;
  if (drive < 1 || drive > 26 || dos::current_dir(0, dir) != 0) return "";
  return std::string(1, static_cast<char>('A' + drive - 1)) + ":" + dir;
}

bool is_ours(std::string_view entry) {
  for (std::string_view name :
       {std::string_view(kFdSetting), std::string_view("TXCURDIR"), std::string_view("TXDRIVES")}) {
    if (entry.size() > name.size() && entry.substr(0, name.size()) == name &&
        entry[name.size()] == '=')
      return true;
  }
  return false;
}

std::vector<std::string> child_environment(int fd) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (!is_ours(*e)) env.emplace_back(*e);
  env.push_back(std::string(kFdSetting) + "=" + std::to_string(fd));
  std::string curdir = current_dir_setting();
  if (!curdir.empty()) env.push_back("TXCURDIR=" + curdir);
  std::string drives = drive_map_setting();
  if (!drives.empty()) env.push_back("TXDRIVES=" + drives);
  return env;
}

// The block in a sealed memory file without close-on-exec. -1 on failure.
int make_block_file(const std::string& bytes) {
  int fd = memfd_create("txchain", MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  // Sealed so that the block the next program reads is the one written;
  // the next program reads nothing else.
  if (fcntl(fd, F_ADD_SEALS, kBlockSeals) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// 0 when the resolved name is a program file that exists, else its error.
int check_program(std::string_view program, dos::ResolvedPath& where) {
  if (!is_program_name(program)) return kFileNotFound;
  if (dos::resolve(program, where) != 0 || !where.exists) return kFileNotFound;
  struct stat st {};
  if (stat(where.host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kFileNotFound;
  // Root may exec anything with one execute bit; a file with none is not
  // a program for anyone.
  if ((st.st_mode & 0111) == 0) return kPermissionDenied;
  return 0;
}

int start_program(const dos::ResolvedPath& where, const std::vector<std::string>& members,
                  const std::vector<std::string>& args) {
  int fd = make_block_file(encode(members));
  if (fd < 0) return kPermissionDenied;
  std::vector<std::string> argv_texts{where.dos_path};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<std::string> env_texts = child_environment(fd);
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<char*> envp = pointers(env_texts);

  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  video::suspend();
  execve(where.host_path.c_str(), argv.data(), envp.data());
  int err = errno;
  close(fd);
  video::resume();
  return err == ENOENT ? kFileNotFound : kPermissionDenied;
}

}  // namespace

int transfer(std::string_view program, const std::vector<std::string>& members,
             const std::vector<std::string>& args) noexcept {
  try {
    dos::ResolvedPath where;
    int rc = check_program(program, where);
    if (rc != 0) return rc;
    return start_program(where, members, args);
  } catch (...) {
    return kPermissionDenied;  // out of memory building the block
  }
}

}  // namespace platform::chain
