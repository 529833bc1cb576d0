// page_files.cpp: the demo installation's page files: SystemDir + product
// + state + "P" + kind + field 7 (+ field 105, blank here), one for the
// tax returns (kind "5") of every demo state and of the federal forms,
// the federal organizers (kind "2") and a file of wide pages (kind "1")
// per state. Each has signature pages (whole lines and half lines) among
// other pages; Connecticut's returns have none, so that its choice shows
// "There are no signature forms for this state.".
// The records are packed by lib/data's PackPageRecord, the layout the
// set-up program reads.
#include "tools/mkinstall/page_files.h"

#include <string>
#include <vector>

#include "lib/data/page_record.h"
#include "tools/mkinstall/installation.h"

namespace tools::mkinstall {
namespace {

constexpr size_t kFirmBase = lib::data::kFirmEntryBase;

// The ten firm fields in the order of the firm-positions screen, one
// line apart from `line`, widths to suit each.
std::vector<FirmDefault> firm_block(uint8_t line, uint8_t column, bool half_lines) {
  static const uint8_t widths[10] = {30, 30, 30, 10, 10, 1, 12, 30, 11, 14};
  std::vector<FirmDefault> out;
  for (uint8_t k = 0; k < 10; ++k) {
    uint8_t l = static_cast<uint8_t>(line + k);
    if (half_lines && k % 2 == 1) l = static_cast<uint8_t>(line + k - 1 + 66);  // x.5
    out.push_back({l, column, widths[k]});
  }
  return out;
}

DemoPage page(const char* description, bool signature, int16_t width = 80, bool half = false,
              uint8_t line = 56, uint8_t column = 10) {
  DemoPage p;
  p.description = description;
  p.signature = signature;
  p.page_width = width;
  p.line_code = half ? 132 : 6;
  if (signature) p.firm = firm_block(line, column, half);
  return p;
}

}  // namespace

std::string page_record(const DemoPage& p, bool wide) {
  lib::data::PageRecordFields r;
  r.description = p.description;
  r.line_code = p.line_code;
  r.page_width = p.page_width;
  r.flags = p.signature ? lib::data::kPageSignature : 0;
  // The tax programs' own entries: a field per line down the page.
  for (size_t i = 1; i <= kFirmBase; ++i) {
    const uint8_t line = static_cast<uint8_t>(1 + (i - 1) % 60);
    lib::data::PageEntryFields e;
    e.line = line;
    e.value = static_cast<uint16_t>(line * 10);
    e.column = static_cast<uint8_t>(1 + ((i - 1) / 60) * 25);
    e.width = 12;
    r.entries.push_back(e);
  }
  for (size_t k = 0; k < p.firm.size() && k < 20; ++k) {
    const FirmDefault& f = p.firm[k];
    r.entries.push_back({f.line, f.line, f.column, f.width});
  }
  return lib::data::PackPageRecord(r, wide);
}

const std::vector<DemoPageFile>& demo_page_files() {
  static const std::vector<DemoPageFile> files = {
      {"FD",
       "5",
       {page("1040 PAGE 1", false), page("1040 PAGE 2", true, 80, false, 58, 12),
        page("SCHEDULE A", false), page("8879 E-FILE AUTH", true, 80, true, 40, 8)}},
      {"FD", "2", {page("ORGANIZER COVER", false), page("ORGANIZER SIGN", true, 80, false, 50)}},
      {"NY",
       "5",
       {page("IT-201 PAGE 1", false), page("IT-201 PAGE 2", true), page("IT-201 PAGE 3", false),
        page("IT-201 PAGE 4", true, 96, true, 30, 20)}},
      {"NJ", "5", {page("NJ-1040 PAGE 1", false), page("NJ-1040 PAGE 2", true, 80, false, 60)}},
      {"CT", "5", {page("CT-1040 PAGE 1", false), page("CT-1040 PAGE 2", false)}},
      {"NY", "1", {page("IT-201 WIDE 1", false, 132), page("IT-201 WIDE 2", true, 132)}},
      {"NJ", "1", {page("NJ-1040 WIDE", true, 132)}},
      {"CT", "1", {page("CT-1040 WIDE", false, 132)}},
  };
  return files;
}

int write_page_files(const InstallLayout& layout, std::string& error) {
  std::string suffix;
  if (field7(layout, suffix, error) != 0) return 1;
  const std::string dir = layout.host_path(layout.system_dir()) + "/";
  for (const DemoPageFile& f : demo_page_files()) {
    std::string bytes;
    for (const DemoPage& p : f.pages) bytes += page_record(p, f.kind == "1");
    const std::string name = layout.product + f.state + "P" + f.kind + suffix;
    if (write_host_file(dir + name, bytes, error) != 0) return 1;
  }
  return 0;
}

}  // namespace tools::mkinstall
