// print_fuzz_setup.h: the scratch installation the printing fuzz targets
// share: drive C: in the target's scratch folder with a common, work and
// laser work-file directory, a control record in memory naming them, and
// every port and queue sent to the null target.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "lib/system/chain_common.h"
#include "lib/system/control_record.h"
#include "platform/dos/dos.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

inline void print_installation() {
  static bool done = false;
  if (done) return;
  done = true;
  namespace sys = lib::system;
  const std::filesystem::path c = scratch_dir() / "c";
  for (const char* d : {"COMMON", "WORK", "LWORK"})
    std::filesystem::create_directories(c / "VELTAX" / d);
  if (platform::dos::set_drive_map("C=" + c.string()) != 0) std::abort();
  sys::ChainCommon.SysCtlRecord.assign(sys::kSysCtlBytes, ' ');
  sys::ChainCommon.SysCtlFileNo = 1;
  const std::pair<int16_t, const char*> fields[] = {
      {8, "123"},     {18, "PT"},     {50, "VELTAX"},   {51, "\\COMMON"}, {52, "C"},
      {59, "VELTAX"}, {60, "\\WORK"}, {61, "C"},        {72, "VELTAX"},   {73, "\\LWORK"},
      {74, "C"},      {87, "VELTAX"}, {88, "\\COMMON"}, {89, "C"},        {139, "X"}};
  for (const auto& [n, v] : fields) sys::PutSysField(n, v, "");
  setenv("WSID", "01", 1);
  for (const char* port : {"TXLPT1", "TXLPT2", "TXLPT3", "TXCOM1", "TXCOM2"})
    setenv(port, "null", 1);
  setenv("TXQUEUES", "*=null", 1);
  unsetenv("TXPORTJOURNAL");
  unsetenv("TXPORTFAULT");
  unsetenv("SYSOPEN");
}

// Writes bytes as a host file of C:\VELTAX ("COMMON/EXTRPRNT").
inline void put_file(const std::string& rel, std::string_view bytes) {
  std::ofstream(scratch_dir() / "c/VELTAX" / rel, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzz
