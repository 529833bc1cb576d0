// menu_option.cpp: QueueMenuOption: from the menu-option file's record of
// the option in field 97 to the program-control queue. Its messages
// ("Invalid option:", "Error adding process ", "Error reading option
// file:") and the trace name "TXSYOPSN" are the sign-on program's, which
// has always been its caller.
#include "lib/ui/menu_option.h"

#include <string>

#include "lib/data/btrieve_far.h"
#include "lib/data/nm_file.h"
#include "lib/system/control_record.h"
#include "lib/system/program_queue.h"
#include "lib/system/text_helpers.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/program_exception.h"

namespace lib::ui {

namespace {

namespace sys = lib::system;
namespace data = lib::data;

// Adds the record's processes up to the first number 0; the status of the
// last AddProcess.
int16_t add_processes(const data::NMProcessList& processes) {
  int16_t rc = 0;
  for (int k = 0; k < data::kNMProcesses; ++k) {
    if (processes.Numbers[k] == 0) break;
    sys::ProcessEntry entry;
    entry.Number = processes.Numbers[k];
    entry.FlagA = processes.FlagsA[k];
    entry.FlagB = processes.FlagsB[k];
    rc = sys::AddProcess(entry);
    if (rc != 0) {
      ErrorBox("Error adding process " + sys::NumText(static_cast<long>(entry.Number)) +
               entry.FlagA + entry.FlagB);
    }
  }
  return rc;
}

}  // namespace

int16_t QueueMenuOption() noexcept {
  try {
    const std::string option = sys::GetSysField(97);
    sys::PutSysField(201, option, "");
    sys::PutSysField(sys::kQueueField, "", "");
    std::string record(static_cast<size_t>(data::kNMFixedBytes), ' ');
    std::string key = option.substr(0, 4);
    key.resize(4, ' ');
    record.replace(0, 5, "0" + key);
    int16_t file = 0;
    std::string name;
    int16_t rc = data::OpenCloseNMFile(0, file, name, 0);
    data::NMProcessList processes;
    std::string text;
    if (rc == 0) rc = data::GetNMRecord(file, record, processes, text, 2, "=", 0);
    if (rc == 0) {
      rc = add_processes(processes);
    } else if (rc == data::kBtrKeyNotFound || rc == data::kBtrEndOfFile) {
      ErrorBox("Invalid option:" + option);
    } else {
      ProgramException("Error reading option file:" + name, rc, "TXSYOPSN");
    }
    std::string no_name = name;
    (void)data::OpenCloseNMFile(1, file, no_name, 0);
    return rc;
  } catch (...) {
    return sys::kOutOfMemory;
  }
}

}  // namespace lib::ui
