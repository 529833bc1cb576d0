// firm_positions.h: the firm print positions (module "TXFRMPOS"): the
// operator picks tax returns or organizers, a state and one signature page
// of its laser forms, and enters for each of the ten firm fields its print
// line and column on that page. The positions go into the PX file of the
// product and state (page_files.h), from which the tax programs print.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/ui/forms.h"
#include "programs/setup/page_files.h"

namespace programs::setup::firm_positions {

inline constexpr int kFirmFields = 10;
inline constexpr int kFormFields = 2 * kFirmFields;

// The set-up selection: choice, state, both files opened, the page loop,
// both files closed.
void Main() noexcept;

// The page list of the open PX file (filled from the P file first when
// created is set) and the loop over the pages the operator picks. table
// receives the list (0 again once freed); lastKey 27 when the list was
// left with Esc. Always 0.
int16_t BuildPageList(int16_t& pxFileNo, int16_t& pFileNo, int16_t& created, int16_t& table,
                      int16_t& lastKey) noexcept;

// Builds the form of one page from its positions (pairs 1 to 10) and
// opens its window, whose number comes back in window.
void EnterFirmLocations(int16_t pxFileNo, int16_t page, const std::string& description,
                        int16_t lineCode, const PositionPairs& positions,
                        std::vector<std::string>& values, std::vector<lib::ui::FieldPos>& fields,
                        std::vector<std::string>& types, std::vector<std::string>& pageLines,
                        int16_t& window) noexcept;

// The FieldEnd handler of "FirmPositions": F1 help, F7 clears, and the
// checks of a line or column as the operator leaves it.
void FirmPositionsFieldEnd(const std::string& screen, std::vector<lib::ui::FieldPos>& positions,
                           std::vector<std::string>& values, std::vector<std::string>& types,
                           int16_t& key, int16_t& field, int16_t& exit) noexcept;

// ---- the conversions between the form and the PX record ----

// A stored line as the form shows it: on a half-line page a value above
// 66 is that line less 66 and a half ("12.5" for 78).
std::string LineText(int16_t stored, bool halfLines);
// The value the form's line field stores: on a half-line page a value
// with a fraction is its whole part + 66. 0 for an empty field, and for
// what no byte of the record can carry (a half line above line 1, whose
// byte would read as line 66; anything outside 0 to 255).
int16_t StoredLine(const std::string& text, bool halfLines);

// The page being edited, as FirmPositionsFieldEnd checks against it.
struct PageState {
  std::vector<PFileEntry> Entries = std::vector<PFileEntry>(kPFileEntries + 1);
  int16_t PageWidth = 0;
};
extern PageState CurrentPage;

}  // namespace programs::setup::firm_positions
