// hooks.h: the utilities program's dispatch and its six hooks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/ui/forms.h"
#include "lib/ui/select_list.h"

namespace programs::utilities {

// Runs function 401, 406, 408 or 409; any other number runs nothing.
void RunUtility(int16_t function, int16_t& as_report) noexcept;

// Registers the form and selection-list hooks below with the library.
void InstallUtilityHooks() noexcept;

void UtilFieldBegin(const std::string& screen, std::vector<lib::ui::FieldPos>& positions,
                    std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
                    int16_t& field, int16_t& exit);
void UtilFieldEnd(const std::string& screen, std::vector<lib::ui::FieldPos>& positions,
                  std::vector<std::string>& values, std::vector<std::string>& types, int16_t& key,
                  int16_t& field, int16_t& exit);
void UtilScreenBegin(const std::string& screen, std::vector<lib::ui::FieldPos>& positions,
                     std::vector<std::string>& values, std::vector<std::string>& types,
                     int16_t& key, int16_t& field, int16_t& exit);
void UtilSelPreInput(std::string& text, lib::ui::SelectListSpec& spec, int16_t& action) noexcept;

}  // namespace programs::utilities
