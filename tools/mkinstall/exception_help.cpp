// exception_help.cpp: the exception help file of an installation,
// "TXFSEH" + field 7 in the common directory: one topic per status number
// that the program-exception screen explains, written through
// help_writer.h; a topic is the status as five digits with leading
// zeros. Reading it is the help viewer's (lib/ui).
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/mkinstall/help_writer.h"
#include "tools/mkinstall/installation.h"

namespace tools::mkinstall {
namespace {

// Each entry gives only topic, field 0 and text, so the window keeps HelpText's defaults. The
// longest topic has 6 lines, which fits one page of 8. help_records writes the topics in the order
// listed, so keep them ascending by status number to hold key order; a topic longer than 5
// characters would be cut.
const std::vector<HelpText>& status_topics() {
  static const std::vector<HelpText> topics = {
      {"00053",
       0,
       {"FILE NOT FOUND", "", "A file the program needs is missing. The lines LAST",
        "DOSFile and LAST BTRIEVE below name the file. Check that",
        "the product is installed completely, then start the", "program again."}},
      {"00057",
       0,
       {"DEVICE I/O ERROR", "", "The disk or the device could not be read or written.",
        "Check the drive and its connection, then try again."}},
      {"00061",
       0,
       {"DISK FULL", "", "There is no room left on the disk. Delete the work files",
        "you no longer need (Utilities, Delete Work Files) or free",
        "space on the drive, then try again."}},
      {"00068",
       0,
       {"DEVICE UNAVAILABLE", "", "The drive or device named is not available on this",
        "workstation. Check the drive letters of the installation", "and the network connection."}},
      {"00070",
       0,
       {"PERMISSION DENIED", "", "The disk is write-protected, the file is read-only, or",
        "you have no rights to the directory. Ask your network",
        "supervisor for rights to the product's directories."}},
      {"00071",
       0,
       {"DRIVE NOT READY", "", "The drive did not answer. Check that the disk is in",
        "place and the drive is connected, then try again."}},
      {"19012",
       0,
       {"DATA FILE NOT FOUND", "", "A data file of the record manager is missing. The line",
        "LAST BTRIEVE below names it. Reinstall the product or",
        "restore the file from your backup."}},
      {"19085",
       0,
       {"FILE LOCKED", "", "Another workstation is using the file. Wait until it has",
        "finished, then try again. If no one else is working,",
        "start that workstation's program again to release it."}},
  };
  return topics;
}

}  // namespace

// Takes the suffix from the master on disk rather than working it out again, so
// write_control_files must have run first. write_dc_file uses it too, and both files carry the
// same suffix.
int field7(const InstallLayout& layout, std::string& suffix, std::string& error) {
  const std::string master =
      layout.host_path(layout.system_dir()) + "/" + layout.product + "FDSCTL";
  std::ifstream in(master, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Field 7 starts at offset (7-1)*10 = 60 and ends at 70. A master that cannot be opened reads as
  // empty and fails here as well.
  if (bytes.size() < 70) {
    error = "cannot read field 7 from " + master;
    return 1;
  }
  // For tax year 92 the field holds "32" and eight blanks, which leaves "32". An all-blank field
  // gives an empty suffix and still returns 0.
  suffix = bytes.substr(60, 10);
  while (!suffix.empty() && suffix.back() == ' ') suffix.pop_back();
  return 0;
}

int write_exception_help(const InstallLayout& layout, std::string& error) {
  std::string suffix;
  if (field7(layout, suffix, error) != 0) return 1;
  // This path is a DOS path, unlike field7's host path, so map_drive must come earlier in the
  // families list.
  return write_help_file(layout.common_dir() + "\\TXFSEH" + suffix, status_topics(), error);
}

}  // namespace tools::mkinstall
