// report_viewer.h: the report viewer (trace name "TXUIVIEW"): a text
// report copied into a view file of fixed-length records, then paged on
// the screen, shown in an 80-column window over reports up to 160
// columns wide, and printed on F7.
#pragma once

#include <cstdint>
#include <string>

#include "lib/system/status.h"

namespace lib::ui {

using lib::system::ProcStatus;

// Copies the report (lines ending in CR LF, or in a CR alone) into the
// view file: record n (width + 2 bytes: a 16-bit little-endian length,
// then the text) holds report line n padded or cut to width, record N + 1
// the end marker.
// recordCount comes back as N + 2. 0, or the error number after its
// error box ("Cannot Open View File, ERR = n", "Insufficient disk space
// to view complete file.", "TXUIVIEW: Error creating viewfile:|...").
[[nodiscard]] ProcStatus BuildViewFile(const std::string& report, const std::string& viewFile,
                                       int16_t width, int16_t& reportFileNo, int16_t& viewFileNo,
                                       int32_t& recordCount) noexcept;
// Shows the report under title until Esc: Home, End, Up, Down, PgUp, PgDn,
// Left and Right (over 80 columns), F7 prints. mode 0 deletes the view
// file at the end, 1 and 2 keep it. The screen and hot keys come back.
void ViewFile(const std::string& report, const std::string& viewFile, int16_t width, int16_t mode,
              const std::string& title) noexcept;
// Discards up to 18 waiting keys, then beeps.
void FlushKeysBeep() noexcept;

}  // namespace lib::ui
