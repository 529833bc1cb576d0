// txsignon.cpp: TXSIGNON, the start-up and sign-on program, main module
// TXSYOPSN: the workstation's control file, the current directory, the
// screen and its banner, the work directories, the sign-on, the queue of
// a command-line menu option, and CleanUp with the hand-over to the menu
// program. The sign-on itself is operator_signon.cpp.
//
// Exit codes: 2 the sign-on was refused or failed; 0 the transfer to the
// menu program failed; 1 the settings are wrong (nothing was touched).
// On success control passes to the menu program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/data/btrieve_far.h"
#include "lib/data/dos_file_registry.h"
#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "lib/system/make_dir.h"
#include "lib/system/program_start.h"
#include "lib/system/text_helpers.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/help.h"
#include "lib/ui/input.h"
#include "lib/ui/menu_option.h"
#include "lib/ui/program_exception.h"
#include "lib/ui/screen.h"
#include "lib/ui/windows.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"
#include "platform/video/video.h"
#include "programs/signon/code_list_btrieve.h"
#include "programs/signon/signon.h"
#include "programs/signon/signon_selections.h"

namespace programs::signon {

SignOnRun Run;

namespace {

namespace sys = lib::system;
namespace ui = lib::ui;

constexpr int kStackBytes = 4096;
constexpr int64_t kBannerMs = 3000;
constexpr char kShade = '\xB0';  // "░" in code page 437

// Stops before the screen starts: the lines go to stderr, and the program
// ends as a failed sign-on, with nothing written.
[[noreturn]] void stop_at_start(const std::string& message) {
  std::fprintf(stderr, "TXSIGNON: %s\n", sys::PrintableText(message).c_str());
  std::exit(2);
}

// The workstation as the stop messages name it: without WSID the single
// workstation, whose control file has no id ("??FDSC").
std::string workstation_named() {
  const std::string ws = sys::WorkstationId();
  return ws.empty() ? std::string("the single workstation (WSID not set)")
                    : "workstation \"" + ws + "\"";
}

// The workstation's control file in the system directory; the product's
// own master of the start directory is copied there when it is missing.
// The copy is done natively and takes only this product's master: a
// pattern such as "??FDSCTL" would join every product's master into one
// file, as DOS COPY does with several matches.
void ensure_workstation_file() {
  sys::LoadSysCtl();
  if (sys::ChainCommon.SysCtlName.empty()) {
    stop_at_start("no control file for " + workstation_named() + " (??FDSC" + sys::WorkstationId() +
                  ") in the start directory; the sign-on cannot start.");
  }
  const std::string product = sys::GetSysField(18);
  const std::string target = sys::SystemDir() + product + "FDSC" + sys::WorkstationId();
  if (platform::dos::file_exists(target)) return;
  const int rc = platform::dos::copy_command(product + "FDSCTL " + target);
  if (rc != 0) {
    stop_at_start("cannot copy the master control file " + product + "FDSCTL to " + target +
                  " (error " + std::to_string(rc) + ").");
  }
}

// The system directory becomes the current directory of its drive, and
// the record is loaded again from there.
void change_to_system_dir() {
  std::string dir = sys::SystemDir();
  if (dir.size() > 1 && dir.back() == '\\') dir.pop_back();
  const int rc = platform::dos::change_dir(dir);
  if (rc != 0) sys::ModuleError(rc, __LINE__, "TXSYOPSN");
  sys::ChainCommon.SysCtlFileNo = 0;
  sys::LoadSysCtl();
  if (sys::ChainCommon.SysCtlFileNo == 0 || sys::ChainCommon.SysCtlName.empty()) {
    stop_at_start("the control file of " + workstation_named() + " cannot be loaded again from " +
                  dir + "; the sign-on cannot start.");
  }
}

// The banner of an interactive start: background, shaded rows 2 and 23,
// the key line and the window of notices. Returns the window's slot.
int16_t show_banner() {
  ui::ClearScreenTitle(std::string_view{});
  FillBackground();
  ui::place_cursor(2, 1, false);
  ui::put_text(2, 1, std::string(80, kShade));
  ui::put_text(23, 1, std::string(80, kShade));
  ui::ShowKeyLine();
  int16_t slot = 0;
  ui::WindowOp(slot, 1, 9, 18, 10, 70, "");
  const std::string release = sys::GetSysField(1);
  const struct {
    int16_t row;
    int16_t mode;
    std::string text;
  } lines[] = {
      {11, 0, sys::ProductTitle()},
      {12, 6, "Release " + release},
      {13, 6, "Start-Up and Operator Sign-On"},
      {15, 6, "Licensed to the practice that installed it."},
      {16, 6, "Unauthorized copying or use is prohibited."},
  };
  for (const auto& l : lines)
    ui::PrintField(l.row, 13, 55, 1, l.mode, "", sys::CenterText(l.text, 55));
  return slot;
}

// Until a key (consumed) or three seconds after the banner began. The
// clock is monotonic, so a start just before midnight ends too.
void wait_banner(int64_t start_ms) {
  while (platform::keyboard::monotonic_ms() - start_ms < kBannerMs) {
    if (platform::keyboard::key_pending()) {
      (void)platform::keyboard::read_key();
      return;
    }
    if (!platform::video::headless()) usleep(10 * 1000);
  }
}

// One work directory; the error box names it. The start status.
int16_t make_work_dir(const std::string& path, const std::string& what) {
  const int16_t rc = sys::MakeDirPath(path, -1);
  if (rc != 0) ui::ErrorBox("Cannot create " + what + path + "|Unable to proceed.");
  return rc;
}

int16_t make_work_dirs() {
  const std::string work = sys::WorkDir();
  int16_t status = make_work_dir(work, "work directory:");
  const std::string laser = sys::LaserWorkDir();
  if (status == 0 && laser != work) status = make_work_dir(laser, "Laser Work-files directory:");
  const std::string temp = sys::TempDir();
  if (status == 0 && temp != work) status = make_work_dir(temp, "Temp files directory:");
  std::string f133 = sys::GetSysField(133);
  if (status == 0 && !f133.empty() && f133[0] != ' ') {
    const std::string data =
        sys::GetSysField(251) + ":\\" + sys::GetSysField(249) + sys::GetSysField(250);
    status = make_work_dir(data, "Control data directory:");
  }
  return status;
}

std::string command_tail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace

void CleanUp(int16_t& status) noexcept {
  if (sys::NumericValue(sys::GetSysField(97)) == 0 && status == 0) ui::ShowMessage("Loading Menu");
  if (sys::TraceBlock.TraceLevel >= sys::kTraceLevelErrors)
    ui::ShowStatus("Stack Unused:" + sys::NumText(static_cast<long>(sys::StackUnused())));
  if (sys::ModuleErr != 0)
    ui::ProgramException("Error in Operator Sign-On", sys::ModuleErr, "TXSYOPSN/CleanUp");
  int16_t file_no = 0;
  int16_t mode = 0;
  int16_t rec_len = 0;
  std::string name;
  (void)lib::data::OpenCloseDOSFile(lib::data::kDOSCloseAll, file_no, name, mode, rec_len, 0);
  int16_t len = 0;
  std::string key;
  (void)lib::data::BtrieveFar(28, file_no, nullptr, len, key, 0);
  if (status != 0) std::exit(2);
  const std::string program = sys::CommonInOwnDir() != 0
                                  ? sys::CommonDir() + "TXSYMENU.EXE"
                                  : sys::SystemDir() + sys::GetSysField(18) + "SYMENU.EXE";
  const sys::ProcStatus rc = sys::TransferControl(program);
  sys::ModuleErr = 0;
  sys::ModuleError(rc, __LINE__, "TXSYOPSN");
  ui::ProgramException("Error Chaining to " + program, sys::ModuleErr, "TXSYOPSN/CleanUp");
}

}  // namespace programs::signon

int main(int argc, char** argv) {
  namespace sys = lib::system;
  namespace ui = lib::ui;
  using namespace programs::signon;
  if (sys::StartProgram("TXSYOPSN", kStackBytes) != 0) return 1;
  Run.CommandLine = command_tail(argc, argv);
  Run.Interactive = sys::TrimRight(Run.CommandLine).size() < 10;
  ensure_workstation_file();
  change_to_system_dir();
  ui::set_ask_yn_rule(ui::AskYNRule::kSignOn);
  ui::SetHelpViewer(SignOnShowHelp);
  InstallFormHooks();
  // The sign-on keeps its code lists in record-manager work files.
  InstallCodeListEngine();
  InstallSelectListHooks();
  (void)ui::InitScreen();
  if (sys::TraceBlock.TraceLevel >= sys::kTraceLevelErrors && !Run.CommandLine.empty())
    ui::ShowStatus("COMMAND$=|" + Run.CommandLine + "|");
  Run.ProductEW = sys::GetSysField(18) == "EW";
  Run.ProductFA = sys::GetSysField(18) == "FA";
  int64_t banner_start = 0;
  int16_t banner = 0;
  if (Run.Interactive) {
    banner_start = platform::keyboard::monotonic_ms();
    banner = show_banner();
  }
  int16_t status = make_work_dirs();
  if (Run.Interactive) {
    wait_banner(banner_start);
    ui::WindowOp(banner, 0, 0, 0, 0, 0, "");
  }
  if (status == 0) status = OperatorSignOn();
  if (status == 0 && sys::NumericValue(sys::GetSysField(97)) != 0) status = ui::QueueMenuOption();
  // The workstation is marked in use only now, after every check that can
  // refuse the sign-on: a refused one leaves the control file as it was.
  if (status == 0) RecordSignOn();
  CleanUp(status);
  return 0;
}
