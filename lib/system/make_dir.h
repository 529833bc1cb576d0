// make_dir.h: making sure a directory path exists and can be written
// (MakeDirPath, trace name "TXMAKDIR"), and finding a file on the RAM drive
// that VELDORAM names (RamDirPath). The two dialogs MakeDirPath needs, the
// error box and the yes/no question, belong to lib/ui, which installs them
// here when the screen starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/system/status.h"

namespace lib::system {

// The dialogs of lib/ui (ErrorBox, AskYN). Until they are installed (no
// screen), an error box's lines go to stderr and every question is
// answered "N", so a run without an operator never retries for ever.
using ErrorBoxHook = void (*)(std::string_view message);
using AskYNHook = std::string (*)(std::string_view prompt, std::string_view valid,
                                  std::string_view default_answer);
void SetDialogHooks(ErrorBoxHook error_box, AskYNHook ask_yn) noexcept;

// Makes sure path (a full DOS path with drive, with or without a final
// "\") exists and can be written. A directory that holds files is taken
// as it is. Otherwise every level is created in turn; a level that exists
// already is proved writable by creating and deleting the probe file
// "\WKMDIR" + workstation id + ".TMP" in it.
// Returns 0, or the error number of the first level that failed: 25, 57,
// 61, 68, 70, 72, 71 (drive not ready and the operator did not retry),
// the probe's error, any other error of the create. When the probe was
// written but cannot be found again the walk goes on and the result is
// 53 unless a later level failed otherwise. When show is not 0 each
// failure is explained in an error box; the not-ready question is asked
// whatever show is. Nothing is left behind but the levels created.
[[nodiscard]] ProcStatus MakeDirPath(std::string_view path, int16_t show) noexcept;

// The full name under which to open file: the RAM drive's letter + ":\" +
// the name found there, when VELDORAM names a drive that holds the file;
// otherwise WorkDir() + file for kinds 53 and 59, SystemDir() + file for
// any other kind. Never fails: any trouble with the RAM drive selects the
// disk directory.
std::string RamDirPath(int16_t kind, std::string_view file) noexcept;

}  // namespace lib::system
