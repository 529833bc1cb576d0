// dc_editor.h: the DC editor (module "TXUPDCFL", screen "DCFL1"): the
// installed states and modules of the DC file edited directly on one form
// of 60 state rows and 80 module rows, written back on F5.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/ui/forms.h"

namespace programs::setup {

inline constexpr int kDCEditorStates = 60;
inline constexpr int kDCEditorModules = 80;
inline constexpr int kDCEditorFields = 2 * (kDCEditorStates + kDCEditorModules);

// Runs the editor. The DC file stays open, closed to other writers, while
// the form runs. F5 writes the states (sorted) and the modules as the form
// shows them; Esc writes nothing. A DC file that cannot be opened or read
// is reported and never written. Modules behind the 80th, which the form
// cannot show, are announced when the editor starts and kept behind the
// 80 rows.
void EditDCFile() noexcept;

// The FieldEnd handler of "DCFL1": F1 shows the help of topic "DCFL1".
void EditDCFieldEnd(const std::string& screen, std::vector<lib::ui::FieldPos>& positions,
                    std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
                    int16_t& field, int16_t& exit) noexcept;

// The form's page lines, positions and types (for tests and the editor).
struct DCEditorForm {
  std::vector<std::string> page_lines;
  std::vector<lib::ui::FieldPos> positions;
  std::vector<std::string> types;
  std::vector<std::string> edit_lists;
  std::vector<std::string> values;
};
DCEditorForm BuildDCEditorForm();

}  // namespace programs::setup
