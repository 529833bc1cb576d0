// group_screen.cpp: the library's "Select Group" screen and the BE file as
// the utilities program uses them: the group choice of "Delete Work
// Files", its four hook handlers, and the calculation-lock check before a
// group's files on a network drive are deleted.
#include "programs/utilities/group_screen.h"

#include <string>

#include "lib/data/be_file.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/select_group.h"
#include "programs/utilities/utilities.h"

namespace programs::utilities {

void GroupFieldBegin(std::vector<std::string>& values, int16_t& key, int16_t& field, int16_t& exit,
                     std::vector<lib::ui::FieldPos>& positions, std::vector<std::string>& types) {
  lib::ui::SGFieldBegin(values, key, field, exit, positions, types);
}
void GroupFieldEnd(const std::string& screen, int16_t& key, int16_t& field, int16_t& exit) {
  lib::ui::SGFieldEnd(screen, key, field, exit);
}
void GroupScreenBegin() {
  lib::ui::SGScreenBegin();
}
void GroupListFieldBegin(std::string& text, lib::ui::SelectListSpec& spec, int16_t& action) {
  lib::ui::SGListFieldBegin(text, spec, action);
}

ProcStatus ChooseGroups(std::string& drive, std::string& group, int16_t mode) noexcept {
  return lib::ui::SelectGroup("Select Workfiles to Delete", drive, group, mode);
}

// Walks the group's entities ("F", then "+", no lock) while the record's
// calculation lock is 0 and the status is 0.
std::string CalcLockWarning(const std::string& group) noexcept {
  try {
    lib::data::BEHandle handle;
    std::string name;
    ProcStatus rc = lib::data::OpenCloseBEFile(0, handle, name, 0);
    bool locked = false;
    if (rc == 0) {
      std::string tin;
      std::string record;
      rc = lib::data::GetBERecord(handle, tin, record, "F", 0);
      while (rc == 0 && !locked) {
        locked = lib::data::BECalcLock(record) != 0;
        if (!locked) rc = lib::data::GetBERecord(handle, tin, record, "+", 0);
      }
      (void)lib::data::OpenCloseBEFile(1, handle, name, 0);
    }
    if (rc != 0 && rc != 19004 && rc != 19009) {
      return "An error has occured while accessing the BE file|(BEstatus=" +
             lib::system::NumText(static_cast<long>(rc)) +
             ").  Multi-user checks are NOT possible|at this time for group " + group + ".";
    }
    if (locked) return "One or more TINs in group " + group + " has an active calc lock";
    return {};
  } catch (...) {
    return {};
  }
}

}  // namespace programs::utilities
