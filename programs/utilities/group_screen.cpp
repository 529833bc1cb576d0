// group_screen.cpp: PENDING the library's Select Group screen and BE file.
#include "programs/utilities/group_screen.h"

#include "programs/utilities/utilities.h"

namespace programs::utilities {

void GroupFieldBegin(std::vector<std::string>&, int16_t&, int16_t&, int16_t&,
                     std::vector<lib::ui::FieldPos>&, std::vector<std::string>&) {}
void GroupFieldEnd(const std::string&, int16_t&, int16_t&, int16_t&) {}
void GroupScreenBegin() {}
void GroupListFieldBegin(std::string&, lib::ui::SelectListSpec&, int16_t&) {}

ProcStatus ChooseGroups(std::string&, std::string&, int16_t) noexcept {
  return -1;
}
std::string CalcLockWarning(const std::string&) noexcept {
  return {};
}

}  // namespace programs::utilities
