// help_stub.cpp: ShowHelp until the help viewer is built: it shows nothing
// and leaves the caller's arguments as they were, so F1 in a message box
// simply returns to the box.
#include "lib/ui/help.h"

namespace lib::ui {

void ShowHelp(std::string& topic, int16_t& field, std::string& help_file) noexcept {
  (void)topic;
  (void)field;
  (void)help_file;
}

}  // namespace lib::ui
