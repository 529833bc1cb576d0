// group_screen.h: the library's "Select Group" screen as the utilities
// program's hooks reach it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/ui/forms.h"
#include "lib/ui/select_list.h"

namespace programs::utilities {

void GroupFieldBegin(std::vector<std::string>& values, int16_t& key, int16_t& field, int16_t& exit,
                     std::vector<lib::ui::FieldPos>& positions, std::vector<std::string>& types);
void GroupFieldEnd(const std::string& screen, int16_t& key, int16_t& field, int16_t& exit);
void GroupScreenBegin();
void GroupListFieldBegin(std::string& text, lib::ui::SelectListSpec& spec, int16_t& action);

}  // namespace programs::utilities
