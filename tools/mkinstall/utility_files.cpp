// utility_files.cpp: the files the utilities program works on, as a
// practice's disk holds them after a season: the install logs of this and
// last year in the root of the installations; work files of several tax
// groups, returns and workstations in the work and laser work-file
// directories, with each workstation's consolidation list and system work
// files; the laser forms and interview sheets of the installed states and
// the forms common to the products (some read-only, as the installation
// leaves them); last year's system with its program, laser and data
// directories, the common software's and the shared laser directory of
// that year; and the start batch file in the drive's root.
//
// Install log lines (fixed columns, CR LF; the reader is the utilities'):
//   COLUMNS  CONTENT
//   1-4      item number
//   5-6      blanks
//   7-8      product code
//   9-10     state code, blank for the federal part
//   11-12    module number, blank when the line is not about a module
//   13-14    item type: PG program, LB laser forms and interview sheets,
//            LI interview sheets only, LF laser forms only, HL help
//   15-19    blanks
//   20-23    version
//   24-      a description (not read)
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "tools/mkinstall/installation.h"
#include "tools/mkinstall/record_writer.h"

namespace tools::mkinstall {
namespace {

struct LogLine {
  const char* item;
  const char* product;  // "" = the installation's product
  const char* state;
  const char* module;
  const char* type;
  const char* version;
  const char* text;
};

// This year's log: the federal part, New York with two modules, New
// Jersey with its interview sheets and laser forms on separate lines,
// Connecticut, a module line of another product, and a line whose item
// number the reader ignores.
const LogLine kThisYear[] = {
    {"0001", "", "", "", "PG", "9201", "Federal program"},
    {"0002", "", "", "", "LB", "9201", "Federal laser forms"},
    {"0003", "", "", "", "HL", "9201", "Federal help"},
    {"0010", "", "NY", "", "PG", "9202", "New York program"},
    {"0011", "", "NY", "", "LB", "9202", "New York laser forms"},
    {"0012", "", "NY", "", "HL", "9202", "New York help"},
    {"0013", "", "NY", "01", "PG", "9203", "New York module 01"},
    {"0014", "", "NY", "01", "LB", "9203", "New York module 01 forms"},
    {"0020", "", "NJ", "", "PG", "9204", "New Jersey program"},
    {"0021", "", "NJ", "", "LI", "9204", "New Jersey interview sheets"},
    {"0022", "", "NJ", "", "LF", "9204", "New Jersey laser forms"},
    {"0030", "", "CT", "", "PG", "9205", "Connecticut program"},
    {"0031", "", "CT", "", "LB", "9205", "Connecticut laser forms"},
    {"0040", "BC", "NY", "01", "HL", "9206", "Another product's module"},
    {"9999", "", "NY", "", "PG", "0000", "Ignored: item number 9999"},
};

const LogLine kPriorYear[] = {
    {"0001", "", "", "", "PG", "9101", "Federal program"},
    {"0002", "", "", "", "LB", "9101", "Federal laser forms"},
    {"0010", "", "NY", "", "PG", "9102", "New York program"},
};

std::string log_text(const InstallLayout& l, const LogLine* lines, size_t count) {
  std::string out;
  auto two = [](const char* s) {
    std::string t(s);
    t.resize(2, ' ');
    return t;
  };
  for (size_t i = 0; i < count; ++i) {
    const LogLine& x = lines[i];
    out += std::string(x.item) + "  " + (*x.product != '\0' ? two(x.product) : l.product) +
           two(x.state) + two(x.module) + x.type + "     " + x.version + " " + x.text + "\r\n";
  }
  return out;
}

// One file family: a directory (DOS), the files in it, which of them are
// read-only.
struct FileSet {
  std::string dir;
  std::vector<std::string> names;
  std::vector<std::string> read_only;
};

int write_directory(const InstallLayout& l, const std::string& dos_dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(l.host_path(dos_dir), ec);
  if (ec) error = "cannot create " + l.host_path(dos_dir) + ": " + ec.message();
  return ec ? 1 : 0;
}

int write_set(const InstallLayout& l, const FileSet& set, std::string& error) {
  for (const std::string& name : set.names) {
    if (write_host_file(l.host_path(set.dir) + "/" + name, name + "\r\n", error) != 0) return 1;
  }
  for (const std::string& name : set.read_only) {
    const std::string path = set.dir + "\\" + name;
    if (write_host_file(l.host_path(set.dir) + "/" + name, name + "\r\n", error) != 0) return 1;
    if (platform::dos::set_attr(path, platform::dos::kAttrReadOnly) != 0) {
      error = "cannot make " + path + " read-only";
      return 1;
    }
  }
  return 0;
}

// Work files of groups ACM and SMI, returns 001 and 002, workstations 01
// and 02 (whatever workstation this installation is for, so that files of
// another workstation are always there to be left alone).
std::vector<FileSet> work_file_sets(const InstallLayout& l) {
  const std::string p = l.product;
  const std::string w = l.dos_dir(l.dir_name(p, "WK", l.tax_year));
  const std::string lw = l.dos_dir(l.dir_name(p, "LW", l.tax_year));
  FileSet work{w, {}, {}};
  FileSet laser{lw, {}, {}};
  for (const std::string g : {"ACM", "SMI"}) {
    for (const std::string r : {"001", "002"}) {
      for (const char* n : {"AO", "BD", "BW", "PL", "RD", "SO"})
        work.names.push_back(n + g + r + ".TMP");
      for (const char* n : {"AO", "PL", "RD", "SO"}) work.names.push_back(n + g + r + ".PRE");
      for (const char* n : {"SP", "PC", "EF"}) laser.names.push_back(n + g + r + ".TMP");
      laser.names.push_back("SP" + g + r + ".PRE");
      laser.names.push_back("PC" + g + r + ".LOG");
      laser.names.push_back("EF" + g + r + ".LOG");
      laser.names.push_back("SV" + g + r + ".PRE");
    }
    for (const std::string ws : {"01", "02"}) work.names.push_back("BC" + g + "_" + ws + ".TMP");
    for (const char* n : {"EOV", "ESM", "ESP", "EFT"}) laser.names.push_back(p + n + g);
  }
  for (const std::string ws : {"01", "02"}) {
    work.names.push_back("WKVERS" + ws + ".TMP");
    work.names.push_back("WKPRNT" + ws + ".SCR");
  }
  work.names.push_back("CALC.STC");
  return {work, laser};
}

// The saved returns and the consolidation lists are record-manager files.
int write_record_files(const InstallLayout& l, std::string& error) {
  const std::string p = l.product;
  const std::string w = l.dos_dir(l.dir_name(p, "WK", l.tax_year));
  const std::string lw = l.dos_dir(l.dir_name(p, "LW", l.tax_year));
  RecordFileSpec spec;
  spec.record_length = 64;
  spec.keys = 1;
  spec.segments = {RecordKeySegment{1, 12, false, false, false, 0}};
  const std::vector<std::string> records = {std::string("000000001   ") + std::string(52, ' ')};
  std::vector<std::string> files;
  for (const std::string ws : {"01", "02"}) files.push_back(w + "\\BECON" + ws + ".BTV");
  for (const std::string g : {"ACM", "SMI"})
    for (const std::string r : {"001", "002"}) files.push_back(lw + "\\SV" + g + r + ".BTV");
  for (const std::string& f : files)
    if (write_record_file(f, spec, records, error) != 0) return 1;
  return 0;
}

// The entity files of groups ACM and SMI (the groups of the configuration
// files, whose empty BE files are given entities here) in the group data
// directory, in the layout of demo_entities.cpp: in ACM the second
// entity's calculation lock is set (bytes 403-404 = 1, a calculation
// running elsewhere), in SMI none is.
int write_entity_files(const InstallLayout& l, std::string& error) {
  RecordFileSpec spec;
  spec.record_length = 116;
  spec.keys = 1;
  spec.variable_length = true;
  spec.segments = {RecordKeySegment{1, 14, false, true, false, 0}};
  const std::string dir = l.dos_dir(l.dir_name(l.product, "DT", l.tax_year));
  for (const std::string g : {"ACM", "SMI"}) {
    std::vector<std::string> records;
    for (const char* tin : {"123456789", "234567890"}) {
      std::string r = std::string("E") + tin + "    " + "ENTITY " + tin;
      r.resize(404, ' ');
      const bool locked = g == "ACM" && std::string(tin) == "234567890";
      r[402] = locked ? '\x01' : '\0';
      r[403] = '\0';
      records.push_back(r);
    }
    if (write_record_file(dir + "\\BE" + g + ".BTV", spec, records, error) != 0) return 1;
  }
  return 0;
}

// The laser forms and interview sheets: y is the tax year's last digit.
std::vector<FileSet> laser_form_sets(const InstallLayout& l) {
  const std::string p = l.product;
  const std::string y = l.tax_year.substr(1);
  FileSet forms{l.dos_dir(l.dir_name(p, "LS", l.tax_year)), {}, {}};
  for (const char* s : {"NY", "NJ", "CT", "FD"}) {
    const std::string st = s;
    forms.names.push_back(p + st + "I001.FRM");
    forms.names.push_back("TX" + st + y + "001.FRM");
    forms.read_only.push_back("TX" + st + y + "002.FRM");
  }
  forms.read_only.push_back(p + "NYI002.FRM");
  FileSet common{l.dos_dir(l.dir_name("LA", "SR", l.tax_year)), {}, {}};
  common.names = {"TXCM" + y + "001.FRM", "TXW2" + y + "001.FRM"};
  common.read_only = {"TXCM" + y + "002.FRM"};
  return {forms, common};
}

// Last year's system: its program, laser and data directories, the common
// software's program directory and the shared laser directory of that year.
std::vector<FileSet> prior_year_sets(const InstallLayout& l) {
  const std::string p = l.product;
  const std::string yy = l.prior_year;
  const std::string y = yy.substr(1);
  return {
      {l.dos_dir(l.dir_name(p, "PG", yy)),
       {"TXUTIL.EXE", p + "FDSCTL", p + "FDSC01"},
       {p + "FDDC" + y + y}},
      {l.dos_dir(l.dir_name(p, "LS", yy)),
       {"TXNY" + y + "001.FRM", p + "NYI001.FRM"},
       {"TXFD" + y + "001.FRM"}},
      {l.dos_dir(l.dir_name(p, "DT", yy)), {"BEACM.BTV", "BESMI.BTV"}, {}},
      {l.dos_dir(l.dir_name("TX", "PG", yy)), {"TXSYMENU.EXE", "TXFDSCTL"}, {}},
      {l.dos_dir(l.dir_name("LA", "SR", yy)), {"TXCM" + y + "001.FRM"}, {}},
  };
}

}  // namespace

int write_utility_files(const InstallLayout& l, std::string& error) {
  const std::string root = std::string(1, l.drive) + ":\\" + l.root;
  // Install logs: product + "AX" + (tax year's last digit + 1) + "100".
  auto log_name = [&l](const std::string& year) {
    return l.product + "AX" + std::to_string((year[1] - '0') + 1) + "100";
  };
  if (write_host_file(l.host_path(root) + "/" + log_name(l.tax_year),
                      log_text(l, kThisYear, std::size(kThisYear)), error) != 0 ||
      write_host_file(l.host_path(root) + "/" + log_name(l.prior_year),
                      log_text(l, kPriorYear, std::size(kPriorYear)), error) != 0) {
    return 1;
  }
  std::vector<FileSet> sets = work_file_sets(l);
  for (const FileSet& s : laser_form_sets(l)) sets.push_back(s);
  for (const FileSet& s : prior_year_sets(l)) {
    if (write_directory(l, s.dir, error) != 0) return 1;
    sets.push_back(s);
  }
  for (const FileSet& s : sets)
    if (write_set(l, s, error) != 0) return 1;
  if (write_record_files(l, error) != 0 || write_entity_files(l, error) != 0) return 1;
  // The start batch file in the drive's root.
  return write_host_file(l.drive_root + "/VELDO.BAT",
                         "@echo off\r\ncd \\" + l.root + "\\" +
                             l.dir_name(l.product, "PG", l.tax_year) + "\r\nTXSIGNON\r\n",
                         error);
}

}  // namespace tools::mkinstall
