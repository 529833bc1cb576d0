// setup_option.cpp: the main module's option (trace name "TXUPFMNT"):
// read from the command line or from field 198 of the menu, and run by
// the option table. The start and the way back to the menu are
// setup_main.cpp.
#include <string>
#include <string_view>
#include <vector>

#include "lib/system/boundary.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "programs/setup/dc_editor.h"
#include "programs/setup/firm_positions.h"
#include "programs/setup/passwords.h"
#include "programs/setup/setup.h"

namespace programs::setup {
namespace {

namespace sys = lib::system;
namespace ui = lib::ui;
using sys::NumText;

constexpr char kModule[] = "TXUPFMNT";
constexpr size_t kMostWords = 8;

// The DC file's number, which the password option hands on and which the
// editor runs receive as their data file's number.
int16_t dc_file_no = 0;

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  // Only the first eight words are looked at.
  if (words.size() > kMostWords) words.resize(kMostWords);
  return words;
}

// One editor run of the option table, with its message on failure.
void edit_records(const char* type, int16_t keyType, char recType, int16_t typePos,
                  const std::string& sdPath, const char* failure) {
  std::string name = type;
  const ProcStatus rc = GNUpdateData(dc_file_no, name, keyType, recType, typePos, sdPath);
  if (rc != 0 && failure != nullptr) ui::ErrorBox(failure + NumText(rc));
}

}  // namespace

SetupRequest ReadSetupOption(std::string_view command, std::string& returnProgram,
                             std::string_view field198) noexcept {
  SetupRequest r;
  try {
    const bool from_dos = returnProgram.empty();
    const std::string text = from_dos ? std::string(command) : std::string();
    const std::vector<std::string> words = split_words(text);
    if (from_dos && sys::NumericValue(text) > 0) {
      r.SetupSelect = sys::NumericValue16(text);
    } else if (!words.empty()) {
      for (const std::string& w : words) {
        const std::string head = sys::UpperAscii(w.substr(0, 2));
        if (head == "-S") {
          r.SetupSelect = 503;
        } else if (head == "-F") {
          r.SetupSelect = 506;
          GNHelpNo = 1;
        } else if (head == "-P") {
          r.SetupSelect = 508;
          GNHelpNo = 2;
        } else if (head == "-C") {
          r.SetupSelect = 1112;
        } else {
          r.usage = true;
          return r;
        }
      }
    } else {
      r.SetupSelect = sys::NumericValue16(field198);
      return r;
    }
    returnProgram = "1";
    r.from_dos = true;
  } catch (...) {
    (void)sys::CaughtModuleError(__LINE__, kModule);
  }
  return r;
}

std::vector<std::string> UsageLines() {
  const std::string indent(13, ' ');
  return {"",
          "USAGE IS:" + std::string(8, ' '),
          "",
          indent + "-S =Passwords",
          indent + "-F =Firm",
          indent + "-P =Preparer",
          ""};
}

void RunSetupOption(int16_t SetupSelect, const std::string& sdPath) noexcept {
  try {
    switch (SetupSelect) {
      case 503: {
        std::string dc_name;
        programs::setup::PasswordOption(dc_file_no, dc_name);
        break;
      }
      case 506:
        GNHelpNo = 1;
        edit_records("PF", 5, 'F', 1, sdPath, "Error updating Firm data ");
        break;
      case 508:
        GNHelpNo = 2;
        edit_records("PF", 6, 'P', 1, sdPath, "Error updating Preparer data ");
        break;
      case 1112:
        edit_records("BE", 15, 'E', 1, sdPath, nullptr);
        break;
      case 507:
        programs::setup::firm_positions::Main();
        break;
      case 34:
        programs::setup::EditDCFile();
        break;
      case 512:
        GNHelpNo = 3;
        BillingMode = 25;
        edit_records("bl", 25, ' ', 0, sdPath, "Error updating Billing data ");
        break;
      default:
        ui::ErrorBox("ELSE SetupSelect =[" + NumText(SetupSelect) + "]");
        break;
    }
  } catch (...) {
    (void)sys::CaughtModuleError(__LINE__, kModule);
  }
}

}  // namespace programs::setup
