// lists_fixture.h: the exception harness (scratch drive C:, TMP C:\TRACE,
// workstation 01) with every code list free, a short helper for each
// SetCodeList call, and the unattended exception log, where the code-list
// engine's error reports land.
#pragma once

#include <cstdlib>
#include <string>

#include "lib/ui/code_list.h"
#include "lib/ui/select_list.h"
#include "tests/lib/ui/exception/exception_fixture.h"

namespace lists_test {

using lib::ui::CodeListBlock;
using lib::ui::ProcStatus;

struct Call {
  ProcStatus rc = 0;
  std::string code;
  std::string mark;
  std::string desc;
  int16_t n = 0;
};

class ListsTest : public exception_test::ExceptionTest {
 protected:
  void SetUp() override {
    ExceptionTest::SetUp();
    unsetenv("TXARRAYMEM");
    CodeListBlock = lib::ui::CodeListBlockRecord{};
    lib::ui::SetSelectListHooks({});
    // Error reports go to the log instead of waiting for a key.
    ui_test::set_field(98, "12340");
    write_control_file();
  }
  void TearDown() override {
    unsetenv("TXARRAYMEM");
    lib::ui::SetSelectListHooks({});
    ExceptionTest::TearDown();
  }

  // SetCodeList (op, code, mark, desc, n, table).
  Call op(int16_t op, int16_t& table, int16_t n = 0, std::string code = "", std::string mark = "",
          std::string desc = "") {
    Call c;
    c.code = std::move(code);
    c.mark = std::move(mark);
    c.desc = std::move(desc);
    c.n = n;
    c.rc = lib::ui::SetCodeList(op, c.code, c.mark, c.desc, c.n, table);
    return c;
  }
  // A list of count items "C<i>" / "ITEM <i>", created with op create.
  int16_t build(int16_t create, int count, int16_t capacity = 1) {
    int16_t t = 0;
    EXPECT_EQ(op(create, t, capacity).rc, 0);
    for (int i = 1; i <= count; ++i) {
      EXPECT_EQ(
          op(lib::ui::kCLAppend, t, 0, "C" + std::to_string(i), "", "ITEM " + std::to_string(i)).rc,
          0);
    }
    return t;
  }
  // The exception log so far ("" when nothing was reported).
  std::string reports() const { return read_host("VELTAX/TXPG92/WK1234__.TMP"); }
  std::string work_file(int16_t t) const {
    return read_host("TRACE/WKSEL" + std::to_string(t) + "01.TMP");
  }
  bool work_file_exists(int16_t t) const {
    return std::filesystem::exists(root_ / ("TRACE/WKSEL" + std::to_string(t) + "01.TMP"));
  }
};

}  // namespace lists_test
