// installation.h: what mkinstall writes and where. The options a fixture
// may change, the layout every name is built from (drive, root, product,
// tax year, workstation), and one writer per file family. The families
// themselves live in installation.cpp (directories, drive map, settings)
// and control_files.cpp (the system-control files).
#pragma once

#include <string>
#include <vector>

namespace tools::mkinstall {

struct InstallOptions {
  std::string dir;                 // host directory that receives everything
  std::string product = "PT";      // field 18: two letters
  std::string workstation = "01";  // WSID: empty, or one or two letters or digits, not TL
  bool workstation_file = true;    // write the workstation control file
  std::string build_dir;           // build tree holding the programs; "" = mkinstall's own
};

// Every DOS directory is "C:\" + root + "\" + a six-character name made of
// a two-letter owner, a two-letter kind and the tax year ("PTPG92"), so
// each name is a valid 8.3 name and the fixed-position names that the
// utilities build from the prior-year directory (ppLSyy, TXPGyy, LASRyy,
// the install logs in the root) fall out of it.
struct InstallLayout {
  std::string host_dir;    // absolute host directory of the installation
  std::string drive_root;  // host directory of drive C:
  char drive = 'C';
  std::string root = "VELTAX";  // root directory of the installations
  std::string product = "PT";
  std::string tax_year = "92";
  std::string prior_year = "91";
  std::string workstation = "01";
  bool workstation_file = true;
  std::string build_dir;  // build tree of the programs; "" = the one mkinstall lies in

  // "PTPG92" style names; owner "TX" is the common software.
  std::string dir_name(const std::string& owner, const std::string& kind,
                       const std::string& year) const;
  // "C:\VELTAX\" + name, without a final "\".
  std::string dos_dir(const std::string& name) const;
  std::string system_dir() const;  // C:\VELTAX\PTPG92
  std::string common_dir() const;  // C:\VELTAX\TXPG92
  // The host path of a DOS path on drive C: ("C:\VELTAX\X" -> <c>/VELTAX/X).
  std::string host_path(const std::string& dos_path) const;
};

// Checks the options and builds the layout. 0, or 1 with a reason.
int make_layout(const InstallOptions& options, InstallLayout& layout, std::string& error);

// Writes the whole installation. 0, or 1 with a reason in error.
int write_installation(const InstallLayout& layout, std::string& error);

// ------------------------------------------------------- file families
// Each returns 0, or 1 with a reason in error.
int write_directories(const InstallLayout& layout, std::string& error);
// Maps drive C: onto the installation for the writers that use DOS paths.
int map_drive(const InstallLayout& layout, std::string& error);
int write_settings(const InstallLayout& layout, std::string& error);
int write_control_files(const InstallLayout& layout, std::string& error);
// The exception help file "TXFSEH" + field 7 in the common directory
// (exception_help.cpp; after the control files, whose field 7 it reads).
int write_exception_help(const InstallLayout& layout, std::string& error);
// The DC file: passwords, installed states, module list (dc_file.cpp).
int write_dc_file(const InstallLayout& layout, std::string& error);
// The page files of the laser forms: the demo states' tax returns, the
// federal organizers and wide pages (page_files.cpp).
int write_page_files(const InstallLayout& layout, std::string& error);
// Field 7 of the product's record (the suffix of its data and help files),
// as the control files written before hold it.
int field7(const InstallLayout& layout, std::string& suffix, std::string& error);
// What a sign-on reads besides the control and DC files (signon_files.cpp):
// the menu-option file and the default configuration (D0) files; its help
// topics are in the product help file (product_help.cpp).
int write_menu_options(const InstallLayout& layout, std::string& error);
int write_default_configs(const InstallLayout& layout, std::string& error);
// The product help file, "TXFSHL" + field 7 in the common directory and
// the product's own in the system directory (product_help.cpp).
int write_product_help(const InstallLayout& layout, std::string& error);
// The demo tax group's entity file (demo_entities.cpp); demo_group() is
// its code.
std::string demo_group();
int write_demo_entities(const InstallLayout& layout, std::string& error);
// Two operators' configuration (CFG) files and two tax groups' BE files
// (configuration_files.cpp).
int write_configuration_files(const InstallLayout& layout, std::string& error);
// What the utilities work on: install logs, work files of several groups,
// returns and workstations, laser forms, last year's system, the start
// batch file (utility_files.cpp; after the directories and the drive map).
int write_utility_files(const InstallLayout& layout, std::string& error);
// The built programs under their DOS names (programs.cpp).
int write_programs(const InstallLayout& layout, std::string& error);
// The printer definition files, the network print command file and the
// workstation's BC list file (printer_files.cpp).
int write_printer_files(const InstallLayout& layout, std::string& error);

// The DOS directories that the control record names, one per directory
// builder of the system (system, group data, work, laser forms, prior
// year, laser work files, common, common laser forms, control data).
struct NamedDir {
  const char* role;
  std::string dos_path;  // without a final "\"
};
std::vector<NamedDir> named_directories(const InstallLayout& layout);

// Writes bytes to a host file (created or replaced). 0, or 1 with a reason.
int write_host_file(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace tools::mkinstall
