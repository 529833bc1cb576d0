// printer_install.cpp: writes the printing files of an installation (the
// byte images are printer_files.cpp): "EXTRPRNT", "EXTRUNSP" and
// "TXFDNTSP" in the common directory, the workstation's BC list file in
// the work directory.
#include <string>

#include "tools/mkinstall/installation.h"
#include "tools/mkinstall/printer_files.h"

namespace tools::mkinstall {

int write_printer_files(const InstallLayout& layout, std::string& error) {
  const std::string common = layout.host_path(layout.common_dir()) + "/";
  int rc = write_host_file(common + "EXTRPRNT", printer_file_bytes(installed_printers()), error);
  if (rc == 0)
    rc = write_host_file(common + "EXTRUNSP", printer_file_bytes(installed_custom_printers()),
                         error);
  // Slot letters A and B capture LPT1 to a queue; C prints the slot's
  // print file with NPRINT when the channel closes.
  if (rc == 0)
    rc = write_host_file(
        common + "TXFDNTSP",
        network_command_bytes({"CAPTURE L=1 Q=PRINTQ_0 NB TI=5 >NUL", "SPOOL Q=LASER >NUL", ""},
                              {"ENDCAP >NUL", "ENDSPOOL >NUL", "NPRINT Q=PRINTQ_0 NB >NUL"}),
        error);
  // The BC list of the workstation for the group of the record (blank
  // until a group is chosen).
  const std::string work =
      layout.host_path(layout.dos_dir(layout.dir_name(layout.product, "WK", layout.tax_year)));
  if (rc == 0)
    rc = write_host_file(work + "/BC_" + layout.workstation + ".TMP",
                         bc_file_bytes({{1, "001"}, {2, "002"}, {3, "003"}}), error);
  return rc;
}

}  // namespace tools::mkinstall
