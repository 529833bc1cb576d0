// menu_option.h: QueueMenuOption, which puts the processes of the menu
// option in system-control field 97 into the program-control queue. The
// sign-on program calls it for an option given on its command line; the
// menu program may call it too. The file reader is lib/data/nm_file.h,
// the queue lib/system/program_queue.h.
#pragma once

#include <cstdint>

namespace lib::ui {

// Sets field 201 to field 97, empties the queue (field 168), reads the
// option's record from the menu-option file and adds its processes in
// order up to the first process number 0. Everything changes in memory
// only. Returns the status of the last AddProcess (0, or -1 with the
// error box "Error adding process ..." for each entry that did not fit);
// 19004 or 19009 after the error box "Invalid option:" + option when the
// file has no such option; another status after the program-exception
// screen "Error reading option file:" + file name.
[[nodiscard]] int16_t QueueMenuOption() noexcept;

}  // namespace lib::ui
