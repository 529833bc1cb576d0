// main.cpp: the mkinstall command: reads the options and writes an
// installation (installation.cpp lists what it holds).
//
//   mkinstall [--product XX] [--ws NN] [--no-workstation-file] [--build DIR] <dir>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/mkinstall/installation.h"

namespace {

// Returns 2 for a command line that can't be used, so a script can tell it from the 1 that main()
// returns when the layout or the writing fails.
int usage() {
  std::fputs(
      "usage: mkinstall [--product XX] [--ws NN] [--no-workstation-file] [--build DIR] <dir>\n"
      "  writes an installation into <dir>: drive C: in <dir>/c, the drive map in\n"
      "  <dir>/txdrives, the settings in <dir>/env (read them with \". <dir>/env\")\n"
      "  --build DIR: the build tree whose programs are installed (default: the\n"
      "  tree this mkinstall was built in)\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tools::mkinstall::InstallOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // The test of i + 1 keeps ++i inside argv. With "--ws" as the last argument it fails, no later
    // branch takes a word starting with "-", and the run ends in usage().
    if ((arg == "--product" || arg == "--ws") && i + 1 < argc) {
      (arg == "--product" ? options.product : options.workstation) = argv[++i];
    } else if (arg == "--build" && i + 1 < argc) {
      options.build_dir = argv[++i];
    } else if (arg == "--no-workstation-file") {
      options.workstation_file = false;
    } else if (!arg.empty() && arg[0] != '-' && options.dir.empty()) {
      // Filled once: in "mkinstall a b" the "b" finds dir already set and ends in usage().
      options.dir = argv[i];
    } else {
      return usage();
    }
  }
  if (options.dir.empty()) return usage();
  tools::mkinstall::InstallLayout layout;
  std::string error;
  int rc = tools::mkinstall::make_layout(options, layout, error);
  // Runs only with a layout that make_layout() accepted; otherwise error still holds its reason
  // for the message below.
  if (rc == 0) rc = tools::mkinstall::write_installation(layout, error);
  if (rc != 0) {
    std::fprintf(stderr, "mkinstall: %s\n", error.c_str());
    return 1;
  }
  std::printf("mkinstall: installation written in %s\n", layout.host_dir.c_str());
  return 0;
}
