// select_group.h: the "Select Group" screen: the operator chooses a drive
// and one or more tax groups (entities for the entity products) whose
// work files an operation is to act on, from a pick list of the groups
// that have such files on the drive. The list is built from a directory
// scan, sorted and made unique through the record-manager file WKSELG.
// The utilities program's form hooks hand the screen's calls to the
// handlers below, and its SelPreInput hands lists of kind "S" to
// SGListFieldBegin.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/ui/forms.h"
#include "lib/ui/select_list.h"

namespace lib::ui {

// The modes: which files a group must have.
inline constexpr int16_t kSGWorkFiles = 7;  // "PL" + group + ???.TMP in the work directory
inline constexpr int16_t kSGSavedReturns =
    8;                                  // "SV" + group + ???.BTV in the laser work-file directory
inline constexpr int16_t kSGBoth = 15;  // the "SV" files, then the "PL" files

// Results of SelectGroup besides a code-list table.
inline constexpr int16_t kSGLeft = -1;   // Esc, or the form ended otherwise
inline constexpr int16_t kSGTyped = -3;  // the group was taken as typed

// The screen's state between the calls of one SelectGroup.
struct SelectGroupState {
  int16_t Mode = 0;
  int16_t CodeLen = 3;  // 6 for the entity products
  std::string Label;    // "Tax Group" or "Entity"
  bool ListsAllowed = true;
  int16_t ListTable = 0;  // the pick list's code list; 0 none yet
  std::string ListDrive;  // the drive that list was built for
  std::string ScanDrive;  // the drive of the last scan that found a file
  int16_t Current = 0;    // the list's position, kept between showings
  int16_t CursorRow = 0;
  bool Typed = false;  // the typed group was taken instead of an item
};
extern SelectGroupState SelGroup;

// Shows the screen in a window titled title and returns the code list
// (1 to 9) whose marked items (character 175) are the chosen groups (the
// caller reads them and frees the list), -3 when the group was accepted
// as typed, or -1 after Esc. drive (one letter) and group are the starting
// values and receive the operator's on acceptance. A mode other than 7,
// 8 and 15 gives -1 at once. Group codes in the list and the one
// accepted are always 3 (6) letters, digits or "_", never a wildcard.
int16_t SelectGroup(std::string_view title, std::string& drive, std::string& group,
                    int16_t mode) noexcept;

// The form's ScreenBegin handler: F1 "Help" and the list frame.
void SGScreenBegin() noexcept;
// The form's FieldBegin handler: on the group field, builds (or shows
// again) the pick list, or offers F6 "List" while lists are hidden.
void SGFieldBegin(std::vector<std::string>& values, int16_t& key, int16_t& field, int16_t& exit,
                  std::vector<FieldPos>& positions, std::vector<std::string>& types) noexcept;
// The form's FieldEnd handler: F1 help "SELG2", F6 switches lists on.
void SGFieldEnd(const std::string& screen, int16_t& key, int16_t& field, int16_t& exit) noexcept;
// The SelPreInput handler of lists of kind "S": the list's entry field
// is edited with the field editor in place of the list's own keys.
void SGListFieldBegin(std::string& text, SelectListSpec& spec, int16_t& action) noexcept;

// ---- shared by the screen's files ----

// True for a group code of exactly length characters A-Z, 0-9 or "_".
bool valid_group_code(std::string_view code, int16_t length) noexcept;
// Builds the pick list of drive into SelGroup.ListTable: 0; or the scan's
// failure, reported already (field is set to the drive field, 1).
int16_t build_group_list(std::string& drive, std::vector<FieldPos>& positions,
                         std::vector<std::string>& values, std::vector<std::string>& types,
                         int16_t& field) noexcept;
// The run-time number of a group file search's DOS status; 0 also for
// "no file".
int16_t group_search_error(int16_t dos) noexcept;
// The error box of a drive that is not valid or holds no diskette; false,
// and no box, for any other error.
bool drive_error_box(int16_t err, const std::string& drive);
// Frees the pick list SelGroup.ListTable, if any, and forgets it.
void free_group_list();
// WorkDir + "WKSELG" + workstation id + ".TMP".
std::string sort_file_name();

}  // namespace lib::ui
