// page_record.cpp: the packer of a P file's page record (layout in
// page_record.h).
#include "lib/data/page_record.h"

#include <string>

#include "platform/memory/byte_layout.h"

namespace lib::data {

std::string PackPageRecord(const PageRecordFields& page, bool wide) {
  // Starts at full length and all zero, so gaps and absent entries stay zero; later steps only
  // overwrite in place, because a changed length would shift every following page of the file.
  std::string r(static_cast<size_t>(wide ? kWidePageBytes : kNarrowPageBytes), '\0');
  std::string desc = page.description.substr(0, kPageDescriptionBytes);
  // Exactly 20 bytes, so the replace below neither grows nor shrinks the record.
  desc.resize(kPageDescriptionBytes, ' ');
  r.replace(0, kPageDescriptionBytes, desc);
  platform::memory::put_u16_le(r, kPageLineCodeAt, static_cast<uint16_t>(page.line_code));
  platform::memory::put_u16_le(r, kPageWidthAt, static_cast<uint16_t>(page.page_width));
  r[kPageFlagsAt] = static_cast<char>(page.flags);
  // Entries past 200 are dropped: a narrow entry 201 would start at 40 + 5 x 200 = 1040, just past
  // the page.
  for (size_t i = 1; i <= page.entries.size() && i <= kPFileEntries; ++i) {
    const PageEntryFields& e = page.entries[i - 1];
    const size_t at = PageEntryAt(i, wide);
    // e.line is ignored on a wide page, e.value on a narrow one.
    if (wide) {
      platform::memory::put_u16_le(r, at + kWideValueAt, e.value);
      r[at + kWideColumnAt] = static_cast<char>(e.column);
      r[at + kWideWidthAt] = static_cast<char>(e.width);
    } else {
      r[at + kNarrowLineAt] = static_cast<char>(e.line);
      r[at + kNarrowColumnAt] = static_cast<char>(e.column);
      r[at + kNarrowWidthAt] = static_cast<char>(e.width);
    }
  }
  return r;
}

}  // namespace lib::data
