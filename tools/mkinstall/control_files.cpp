// control_files.cpp: the system-control files of an installation: the
// product's master ("PTFDSCTL") and the workstation's copy ("PTFDSC01") in
// the system directory, and the common software's master ("TXFDSCTL") in
// the common directory. Reading them is lib/system's; this file only
// builds the record and writes it.
//
// A control file is exactly one record and nothing else:
//   BYTES       CONTENT
//   1-3000      300 fields of 10 characters; field n at (n-1)*10+1,
//               left-justified, blank-padded (a longer value is cut)
#include <string>

#include "tools/mkinstall/installation.h"

namespace tools::mkinstall {
namespace {

constexpr size_t kFieldBytes = 10;
constexpr int kFields = 300;
constexpr size_t kRecordBytes = 3000;
static_assert(kFieldBytes * kFields == kRecordBytes);

// Lays value over field n and the fields after it (a value longer than 10
// characters spans consecutive fields, as the product title does).
void put_field(std::string& record, int n, const std::string& value, size_t width = kFieldBytes) {
  std::string text = value.substr(0, width);
  text.resize(width, ' ');
  record.replace(static_cast<size_t>(n - 1) * kFieldBytes, width, text);
}

// A directory triple: first part, second part, drive. The "\" between the
// parts belongs to the second part, except where the builders insert it
// themselves (sep_inserted: product "UT", system and work directories).
void put_dir(std::string& record, int first, const InstallLayout& layout, const std::string& name,
             bool sep_inserted) {
  put_field(record, first, layout.root);
  put_field(record, first + 1, (sep_inserted ? "" : "\\") + name);
  put_field(record, first + 2, std::string(1, layout.drive));
}

std::string product_title(const InstallLayout& layout) {
  struct Title {
    const char* product;
    const char* name;
  };
  static const Title titles[] = {
      {"PT", "Individual Tax"},  {"BC", "Corporate Tax"},   {"BS", "S-Corporation Tax"},
      {"BP", "Partnership Tax"}, {"BF", "Fiduciary Tax"},   {"EB", "5500 Series"},
      {"GT", "Gift Tax"},        {"TX", "Common Software"},
  };
  std::string name = "Product " + layout.product;
  for (const Title& t : titles)
    if (layout.product == t.product) name = t.name;
  return name + " 19" + layout.tax_year;
}

// The product's record, as the installation leaves it before any sign-on.
// Fields not set here are blank; those the sign-on or the suite's other
// programs fill (operator, group, queue, expanded memory, module flags)
// start blank on purpose: a non-blank field 126, for one, would mean the
// workstation is in use.
std::string product_record(const InstallLayout& layout) {
  const std::string& p = layout.product;
  const std::string& yy = layout.tax_year;
  const bool ut = p == "UT";  // the builders insert "\" for this product
  std::string r(kRecordBytes, ' ');
  put_field(r, 1, "1.00");  // release of the product
  put_field(r, 2, "   3");  // character 4: colour display
  put_field(r, 6, "");      // ordinary site (neither "KQ" nor "ZM")
  // Character 1 is the install-log digit: the tax year's last digit plus 1
  // ("PTAX3100" for 92); character 2 the year's last digit. Names built
  // from it ("PTFDDC32", "TXFSEH32", "PTFSNM32.BTV") stay 8.3 names.
  const int log_digit = (yy[1] - '0') + 1;
  put_field(r, 7, log_digit == 10 ? "10" : std::to_string(log_digit) + yy[1]);
  put_field(r, 9, yy);
  put_field(r, 12, "0");     // no trace level of its own
  put_field(r, 13, "1.00");  // release of the common software required
  put_field(r, 17, "NY");    // home state
  put_field(r, 18, p);
  put_field(r, 20, "1");  // default pass of the default configuration
  // Printer slots (characters 3-10): type, "N" network, command letter,
  // -, "*" selected, port ("11" LPT2, "13" COM1, "14" COM2, "15" a file).
  put_field(r, 36, "  01   *15");   // slot 1: type 1, selected, to a print file
  put_field(r, 40, "  11    00");   // slot 2: a laser printer on LPT1
  put_field(r, 117, "  12NA  00");  // slot 3: a network laser, command A
  put_field(r, 121, "  05    13");  // slot 4: a dot-matrix printer on COM1
  put_field(r, 125, "  40    11");  // slot 5: type 40 (no codes) on LPT2
  // The network commands without TXFDNTSP: field 41 + " " + field 42 + k.
  put_field(r, 41, "CAPTURE");
  put_field(r, 42, "L=1 NB");
  put_field(r, 43, "Q=LASER");
  put_dir(r, 50, layout, layout.dir_name(p, "PG", yy), ut);
  put_dir(r, 53, layout, layout.dir_name(p, "DT", yy), false);
  put_dir(r, 59, layout, layout.dir_name(p, "WK", yy), ut);
  put_dir(r, 65, layout, layout.dir_name(p, "LS", yy), false);
  put_dir(r, 68, layout, layout.dir_name(p, "PG", layout.prior_year), false);
  put_dir(r, 72, layout, layout.dir_name(p, "LW", yy), false);
  // The electronic-filing party's transfer directory is recorded as on
  // drive C:, so a sign-on with the filing module asks for no drive.
  put_field(r, 78, "NELCO" + yy);
  put_field(r, 80, std::string(1, layout.drive));
  put_dir(r, 81, layout, layout.dir_name("LA", "SR", yy), false);
  put_dir(r, 87, layout, layout.dir_name("TX", "PG", yy), false);
  put_field(r, 104, "0");  // no diagnostic switch
  put_field(r, 106, "0");
  put_field(r, 139, "X");  // the common software has its own directory
  put_field(r, 151, product_title(layout), 40);
  put_dir(r, 249, layout, layout.dir_name(p, "CD", yy), false);
  return r;
}

// The common software's master: the product's record as the common
// software's own ("TX", its directory as the system directory, its title).
// The system reads field 1 (its release) and field 13 (the product release
// it requires).
std::string common_record(const InstallLayout& layout) {
  InstallLayout common = layout;
  common.product = "TX";
  std::string r = product_record(common);
  put_field(r, 1, "1.00");
  put_field(r, 13, "1.00");
  return r;
}

}  // namespace

int write_control_files(const InstallLayout& layout, std::string& error) {
  const std::string record = product_record(layout);
  const std::string system = layout.host_path(layout.system_dir()) + "/";
  int rc = write_host_file(system + layout.product + "FDSCTL", record, error);
  if (rc == 0 && layout.workstation_file)
    rc = write_host_file(system + layout.product + "FDSC" + layout.workstation, record, error);
  if (rc == 0)
    rc = write_host_file(layout.host_path(layout.common_dir()) + "/TXFDSCTL", common_record(layout),
                         error);
  return rc;
}

}  // namespace tools::mkinstall
