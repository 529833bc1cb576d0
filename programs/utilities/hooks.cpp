// hooks.cpp: the utilities program's function table and hooks. Screen
// names are compared exactly; a screen or list that no row names leaves
// the hook without effect.
//   HOOK          SCREEN OR LIST             HANDLER
//   FieldBegin    "Select Group"             the group screen's
//   FieldEnd      "Select Group"             the group screen's
//   FieldEnd      "Display Module Versions"  help topic "VERS" on F1
//   FieldEnd      "Delete Work Files"        WorkfileOptionsFieldEnd
//   FieldEnd      "Delete Laser Forms"       LaserFormOptionsFieldEnd
//   ScreenBegin   "Select Group"             the group screen's
//   SelPreInput   a list of kind "S"         the group screen's list
//   ScreenAccept, SelPostInput: nothing
#include "programs/utilities/hooks.h"

#include "lib/ui/help.h"
#include "programs/utilities/group_screen.h"
#include "programs/utilities/utilities.h"
#include "programs/utilities/versions.h"

namespace programs::utilities {

void RunUtility(int16_t function, int16_t& as_report) noexcept {
  switch (function) {
    case 401:
      (void)RunDeleteWorkfiles();
      break;
    case 406:
      DisplayVersions(as_report);
      break;
    case 408:
      (void)RemovePriorYear();
      break;
    case 409:
      (void)RunDeleteLaserForms();
      break;
    default:
      break;
  }
}

void UtilFieldBegin(const std::string& screen, std::vector<lib::ui::FieldPos>& positions,
                    std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
                    int16_t& field, int16_t& exit) {
  if (screen == "Select Group") GroupFieldBegin(values, key, field, exit, positions, types);
}

void UtilFieldEnd(const std::string& screen, std::vector<lib::ui::FieldPos>& positions,
                  std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
                  int16_t& field, int16_t& exit) {
  (void)positions, (void)values, (void)types;
  if (screen == "Select Group") {
    GroupFieldEnd(screen, key, field, exit);
  } else if (screen == "Display Module Versions") {
    HelpOnF1(key, "VERS");
  } else if (screen == "Delete Work Files") {
    WorkfileOptionsFieldEnd(screen, key, field, exit);
  } else if (screen == "Delete Laser Forms") {
    LaserFormOptionsFieldEnd(screen, key, field, exit);
  }
}

void UtilScreenBegin(const std::string& screen, std::vector<lib::ui::FieldPos>& positions,
                     std::vector<std::string>& values, std::vector<std::string>& types,
                     int16_t& key, int16_t& field, int16_t& exit) {
  (void)positions, (void)values, (void)types, (void)key, (void)field, (void)exit;
  if (screen == "Select Group") GroupScreenBegin();
}

void UtilSelPreInput(std::string& text, lib::ui::SelectListSpec& spec, int16_t& action) noexcept {
  if (spec.ListKind == "S") GroupListFieldBegin(text, spec, action);
}

void InstallUtilityHooks() noexcept {
  lib::ui::FormHooks hooks;
  hooks.FieldBegin = UtilFieldBegin;
  hooks.FieldEnd = UtilFieldEnd;
  hooks.ScreenBegin = UtilScreenBegin;
  lib::ui::SetFormHooks(std::move(hooks));
  lib::ui::SelectListHooks lists;
  lists.SelPreInput = UtilSelPreInput;
  lib::ui::SetSelectListHooks(lists);
  lib::ui::set_form_required_rule(true);
}

}  // namespace programs::utilities
