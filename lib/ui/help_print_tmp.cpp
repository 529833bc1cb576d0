/*
 * Both print calls succeed at once with 0, print nothing and leave topic and field untouched.
 */
#include "lib/ui/help.h"
namespace lib::ui {
ProcStatus PrintHelpTopic(std::string&, int16_t&) noexcept {
  return 0;
}
ProcStatus PrintHelpTopics(std::string&, int16_t&) noexcept {
  return 0;
}
}  // namespace lib::ui
