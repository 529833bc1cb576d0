// installation.cpp: the layout of an installation, its directory tree, the
// settings that reach it (drive map, start directory, workstation id), and
// the list of file families that mkinstall writes. Control files are
// control_files.cpp; record-manager files go through record_writer.h.
#include "tools/mkinstall/installation.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/system/control_record.h"
#include "platform/dos/dos.h"
#include "tools/mkinstall/sd_formats.h"

namespace tools::mkinstall {
namespace {

namespace fs = std::filesystem;

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// A text in single quotes for a POSIX shell.
std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The installation directory as an absolute host path without a final "/".
// The drive map names drives as "C=<dir>;..." with ",remote" flags, so a
// directory holding these characters could not be mapped as given.
int absolute_host_dir(const std::string& dir, std::string& host, std::string& error) {
  if (dir.empty()) {
    error = "no installation directory given";
    return 1;
  }
  std::error_code ec;
  host = fs::absolute(dir, ec).lexically_normal().string();
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  if (ec || host.find_first_of(";,=\n\r") != std::string::npos) {
    error = "the installation directory cannot hold ';', ',', '=' or line breaks: \"" + host + "\"";
    return 1;
  }
  return 0;
}

}  // namespace

std::string InstallLayout::dir_name(const std::string& owner, const std::string& kind,
                                    const std::string& year) const {
  return owner + kind + year;
}

std::string InstallLayout::dos_dir(const std::string& name) const {
  return std::string(1, drive) + ":\\" + root + "\\" + name;
}

std::string InstallLayout::system_dir() const {
  return dos_dir(dir_name(product, "PG", tax_year));
}
std::string InstallLayout::common_dir() const {
  return dos_dir(dir_name("TX", "PG", tax_year));
}

std::string InstallLayout::host_path(const std::string& dos_path) const {
  std::string rest = dos_path.substr(2);  // after "C:"
  for (char& c : rest)
    if (c == '\\') c = '/';
  return drive_root + rest;
}

int make_layout(const InstallOptions& options, InstallLayout& layout, std::string& error) {
  std::string product = upper(options.product);
  if (product.size() != 2 || !std::isupper(static_cast<unsigned char>(product[0])) ||
      !std::isupper(static_cast<unsigned char>(product[1]))) {
    error = "the product code must be two letters: \"" + options.product + "\"";
    return 1;
  }
  // The programs' own rule: an id they would refuse is never installed.
  std::string ws = upper(options.workstation);
  if (!lib::system::ValidWorkstationId(ws)) {
    error =
        "the workstation id must be empty (a single workstation), or one or two letters or "
        "digits, and not TL: \"" +
        lib::system::PrintableText(options.workstation) + "\"";
    return 1;
  }
  std::string host;
  if (absolute_host_dir(options.dir, host, error) != 0) return 1;
  layout.host_dir = host;
  layout.drive_root = host + "/c";
  layout.product = product;
  layout.workstation = ws;
  layout.workstation_file = options.workstation_file;
  layout.build_dir = options.build_dir;
  return 0;
}

std::vector<NamedDir> named_directories(const InstallLayout& l) {
  const std::string& p = l.product;
  const std::string& yy = l.tax_year;
  return {
      {"system", l.dos_dir(l.dir_name(p, "PG", yy))},
      {"group data", l.dos_dir(l.dir_name(p, "DT", yy))},
      {"work", l.dos_dir(l.dir_name(p, "WK", yy))},
      {"laser forms", l.dos_dir(l.dir_name(p, "LS", yy))},
      {"prior year", l.dos_dir(l.dir_name(p, "PG", l.prior_year))},
      {"laser work files", l.dos_dir(l.dir_name(p, "LW", yy))},
      {"common laser forms", l.dos_dir(l.dir_name("LA", "SR", yy))},
      {"common", l.dos_dir(l.dir_name("TX", "PG", yy))},
      {"control data", l.dos_dir(l.dir_name(p, "CD", yy))},
  };
}

// Through the system's one whole-file writer, as the programs write:
// owner and group only when new (less the umask), the bits kept when the
// file is there already, never a torn or leftover file.
int write_host_file(const std::string& path, const std::string& bytes, std::string& error) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat old {};
  const bool had_file = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  platform::dos::FileWriter w;
  int err = w.begin(dir, dir);
  if (err == 0) err = w.write(bytes);
  if (err == 0) {
    err = w.place(name, platform::dos::FileWriter::Place::kReplace,
                  had_file ? old.st_mode & 07777 : platform::dos::new_file_mode());
  }
  if (err != 0) {
    error = "cannot write " + path + ": " + std::strerror(err);
    return 1;
  }
  return 0;
}

int write_directories(const InstallLayout& layout, std::string& error) {
  for (const NamedDir& d : named_directories(layout)) {
    std::error_code ec;
    fs::create_directories(layout.host_path(d.dos_path), ec);
    if (ec) {
      error = "cannot create " + layout.host_path(d.dos_path) + ": " + ec.message();
      return 1;
    }
  }
  return 0;
}

// <dir>/txdrives holds the TXDRIVES value; <dir>/env sets every setting a
// program of the installation needs, to be read with ". <dir>/env". The
// programs start in the system directory, which holds this workstation's
// control file. TMP and TEMP are cleared because the system takes them as
// DOS directories: a host "/tmp" there would name no DOS directory, and
// without them the work directory serves as the temporary directory.
int write_settings(const InstallLayout& layout, std::string& error) {
  const std::string drives = std::string(1, layout.drive) + "=" + layout.drive_root;
  int rc = write_host_file(layout.host_dir + "/txdrives", drives + "\n", error);
  if (rc != 0) return rc;
  std::string env;
  env += "# Settings of this installation; read them with: . " +
         shell_quote(layout.host_dir + "/env") + "\n";
  env += "export TXDRIVES=" + shell_quote(drives) + "\n";
  env += "export TXCURDIR=" + shell_quote(layout.system_dir()) + "\n";
  env += "export WSID=" + shell_quote(layout.workstation) + "\n";
  env += "unset TMP TEMP\n";
  return write_host_file(layout.host_dir + "/env", env, error);
}

// Maps drive C: of this process onto the installation, so the writers
// after it can name their files by DOS path through platform/dos (as the
// record-manager files of record_writer.h are).
int map_drive(const InstallLayout& layout, std::string& error) {
  std::string spec = std::string(1, layout.drive) + "=" + layout.drive_root;
  if (platform::dos::set_drive_map(spec) != 0) {
    error = "cannot map drive " + spec;
    return 1;
  }
  return 0;
}

// The file families of an installation, in the order they are written.
// Later layers add theirs here, one writer function per family (its own
// file in tools/mkinstall), after the control files they depend on:
// the DC file; the record-manager files (formats, help, configuration,
// menu options, entities) through record_writer.h; default configuration
// files; printer files; install logs; laser forms; the prior year's
// system; the programs under their DOS names.
int write_installation(const InstallLayout& layout, std::string& error) {
  using Writer = int (*)(const InstallLayout&, std::string&);
  static const Writer families[] = {
      write_directories,         map_drive,           write_settings,      write_control_files,
      write_exception_help,      write_product_help,  write_demo_entities, write_dc_file,
      write_page_files,          write_sd_formats,    write_menu_options,  write_default_configs,
      write_configuration_files, write_utility_files, write_programs,      write_printer_files,
  };
  for (Writer w : families)
    if (int rc = w(layout, error); rc != 0) return rc;
  return 0;
}

}  // namespace tools::mkinstall
