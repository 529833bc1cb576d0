// sd_formats.h: the set-up program's format file "TXUPFMNT.BTV" in the
// common directory, written from a readable table (sd_format_table.cpp):
// each format's screen text ("S" record) and field definitions ("F"
// record), in the layouts of lib/data/sd_format.h.
//
// The table, one directive a line ('#' starts a comment):
//   format TYPE NUMBER kind K reclen N keys F... title "TEXT"
//   line "TEXT"                 a line of the screen page
//   field TYPE LEN DEC POS ROW COL FLAGS OPTS LIST MARKER
//       POS "+" places the field right after the one before it;
//       FLAGS the descriptor flags set, as digits 1-8 ("-" none);
//       OPTS "+" no negative value, "2" the layout's second flag ("-" none)
//   group2                      the fields after it form the second group
//   grid N TYPE LEN             N text fields one after another, 8 a row
//   list KIND WIDTH "ITEMS"     the next edit list: items of WIDTH
//                               characters, one separator between them
//   end
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/mkinstall/installation.h"

namespace tools::mkinstall {

// The demo formats of an installation.
std::string_view sd_format_table();

// The records of a table, in the order written. 0, or 1 with the line and
// the reason in error.
int sd_format_records(std::string_view table, std::vector<std::string>& records,
                      std::string& error);

// Writes CommonDir + "TXUPFMNT.BTV" (a variable-length file, key 0 the
// first 4 bytes: type, number, record kind).
int write_sd_formats(const InstallLayout& layout, std::string& error);

}  // namespace tools::mkinstall
