// txvideo_fuzz.cpp: the TXVIDEO setting (the adapter's forced answers) as a
// test script may write it, read for a terminal described by the first
// input byte (bit 0: colours; the byte's value: its rows), then the same
// words as the setting of a headless run and the screen started on them
// with field 2 asking for the rows from DOS. Every answer is one a PC
// could give, and the screen always gets 25 to kMaxRows rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/system/chain_common.h"
#include "lib/system/screen_memory.h"
#include "lib/ui/screen.h"
#include "platform/video/adapter.h"
#include "platform/video/video.h"
#include "tests/fuzz/fuzz_support.h"

namespace video = platform::video;

namespace {

void check_answers(const video::AdapterAnswers& a) {
  FUZZ_CHECK(a.equipment_bits >= 1 && a.equipment_bits <= 3);
  FUZZ_CHECK(a.mode == 0 || a.mode == 2 || a.mode == 3 || a.mode == 7);
  FUZZ_CHECK(a.terminal_rows >= 25 && a.terminal_rows <= video::kMaxRows);
  FUZZ_CHECK(a.ioctl_rows >= 0 && a.ioctl_rows <= 0x7FFF);
  FUZZ_CHECK(a.display_combination >= 0 && a.display_combination <= 0xFF);
  FUZZ_CHECK(a.ega_information >= 0 && a.ega_information <= 0xFF);
}

// A headless run: a key script (empty) and no screen dumps.
void headless_once() {
  static const bool done = [] {
    const std::filesystem::path keys = fuzz::scratch_dir() / "keys";
    std::ofstream(keys) << "";
    setenv("TXKEYS", keys.c_str(), 1);
    unsetenv("TXSCREENDUMP");
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  video::TerminalFacts facts;
  facts.colours = (data[0] & 1) != 0;
  facts.rows = data[0];
  std::string_view words = fuzz::as_text(data + 1, size - 1);
  int bad = 0;
  const video::AdapterAnswers a = video::adapter_answers(facts, words, bad);
  check_answers(a);
  FUZZ_CHECK(bad >= 0);

  headless_once();
  const std::string setting(words.substr(0, words.find('\0')));
  setenv("TXVIDEO", setting.c_str(), 1);
  video::reload_adapter();
  const int16_t type = lib::system::DetectScreenType();
  FUZZ_CHECK(type == 1 || type == 2 || type == 3 || type == 5 || type == 7);
  FUZZ_CHECK(lib::system::ScreenRowsIoctl() >= 1);
  FUZZ_CHECK(video::terminal_rows() >= 25 && video::terminal_rows() <= video::kMaxRows);

  // Field 2 "   3X": colour, with the rows from DOS on an EGA or VGA.
  lib::system::ChainCommon.SysCtlFileNo = 1;
  lib::system::ChainCommon.SysCtlRecord.replace(10, 10, "   3X     ");
  const int16_t shown = lib::ui::InitScreen();
  FUZZ_CHECK(shown == 1 || shown == 2 || shown == 3 || shown == 5 || shown == 7);
  const int rows = lib::ui::ScreenBlock.ScreenRows;
  FUZZ_CHECK(rows >= 25 && rows <= video::kMaxRows && video::rows() == rows);
  FUZZ_CHECK(video::cells_size() == static_cast<size_t>(rows) * video::kCols * 2);
  return 0;
}
