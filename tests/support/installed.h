// installed.h: mkinstall's installation entered in this process as one of
// its programs sees it, for the tests that read its files back through the
// system's own readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/system/chain_common.h"
#include "platform/dos/dos.h"
#include "tests/support/process.h"

namespace test_support {

// Runs mkinstall (at path mkinstall) into <TX_TEST_TMP>/install, maps
// drive C: onto it, enters C:\VELTAX\PTPG92 as workstation 01 and starts
// with a fresh chain block. Call under ASSERT_NO_FATAL_FAILURE.
inline void enter_installation(const std::string& mkinstall) {
  const std::string dir = std::string(std::getenv("TX_TEST_TMP")) + "/install";
  std::filesystem::remove_all(dir);
  ASSERT_EQ(run_mkinstall(mkinstall, dir), 0);
  ASSERT_EQ(platform::dos::set_drive_map("C=" + dir + "/c"), 0);
  ASSERT_EQ(platform::dos::change_dir("C:\\VELTAX\\PTPG92"), 0);
  setenv("WSID", "01", 1);
  lib::system::ChainCommon = lib::system::ChainCommonBlock{};
}

}  // namespace test_support
