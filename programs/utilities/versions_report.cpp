// versions_report.cpp: the versions as a report ("D" on the command
// line): the report file TempDir + "WKVERS" + workstation id + ".TMP",
// a blank heading (the page header's defaults: product title, tax group,
// tax year, page number), width code 10, blocks of 55 rows each under
// the column header and its rule, shown in the report viewer.
#include <string>
#include <vector>

#include "lib/print/print.h"
#include "lib/system/control_record.h"
#include "lib/ui/report_viewer.h"
#include "programs/utilities/versions.h"

namespace programs::utilities {

void ShowVersionsReport(const std::vector<std::string>& rows) noexcept {
  try {
    const std::string base = lib::system::TempDir() + "WKVERS" + lib::system::WorkstationId();
    std::string report = base + ".TMP";
    const std::string view = base + ".SCR";
    int16_t mode = 0;
    int16_t separator = 0;
    int16_t width = 10;
    int32_t entries = 0;
    lib::print::ReportHeading heading;
    lib::print::ReportControl(mode, separator, width, heading, report, entries);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i % 55 == 0) {
        lib::print::ReportLine(std::string(7, ' '));
        lib::print::ReportLine(std::string(7, ' ') + VersionsHeader());
        lib::print::ReportLine(std::string(6, ' ') + VersionsRule());
      }
      lib::print::ReportLine(std::string(6, ' ') + rows[i]);
    }
    mode = 1;
    lib::print::ReportControl(mode, separator, width, heading, report, entries);
    lib::ui::ViewFile(report, view, 80, 0, "Installed Versions");
  } catch (...) {
  }
}

}  // namespace programs::utilities
