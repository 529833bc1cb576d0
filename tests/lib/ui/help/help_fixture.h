// help_fixture.h: help files written record by record on the scratch
// drive C: of the exception fixture (its common directory holds the
// product help file "TXFSHL32"), with any header the test asks for, and a
// watcher that keeps what the screen showed at each key the viewer read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/ui/help.h"
#include "tests/lib/ui/exception/exception_fixture.h"

namespace help_test {

using lib::ui::HelpHeader;
using lib::ui::HelpRecord;

inline constexpr char kProductHelp[] = "C:\\VELTAX\\TXPG92\\TXFSHL32";

struct Topic {
  std::string topic;
  int16_t field = 0;
  HelpHeader header;  // Width, Lines, Pages, LeftCol
  std::vector<std::string> lines;
};

// n numbered lines "<prefix> line <i>".
inline std::vector<std::string> numbered(const std::string& prefix, int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back(prefix + " line " + std::to_string(i));
  return lines;
}

inline void write_help(const std::string& name, const std::vector<Topic>& topics) {
  const std::string spec =
      lib::data::BtrieveFileSpec(83, 1, 0, 0, 0) + lib::data::BtrieveKeySpec(1, 7, 0, 0, 0, 0);
  ASSERT_EQ(lib::data::CreateBtrieveFile(name, spec, 0), 0);
  int16_t file_no = 0;
  int16_t len = 0;
  std::string key = name + " ";
  ASSERT_EQ(lib::data::BtrieveFar(0, file_no, nullptr, len, key, 0), 0);
  auto insert = [&](HelpRecord r) {
    std::string bytes = lib::ui::encode_help_record(r);
    len = static_cast<int16_t>(bytes.size());
    key.assign(7, ' ');
    ASSERT_EQ(lib::data::BtrieveFar(2, file_no, bytes.data(), len, key, 0), 0);
  };
  for (const Topic& t : topics) {
    HelpRecord r;
    r.Topic = t.topic;
    r.FieldNo = static_cast<uint8_t>(t.field);
    r.LineNo = 0;
    r.Text = std::string{static_cast<char>(t.header.Width), static_cast<char>(t.header.Lines),
                         static_cast<char>(t.header.Pages), static_cast<char>(t.header.LeftCol)};
    insert(r);
    for (size_t i = 0; i < t.lines.size(); ++i) {
      r.LineNo = static_cast<uint8_t>(i + 1);
      r.Text = t.lines[i];
      insert(r);
    }
  }
  len = 0;
  ASSERT_EQ(lib::data::BtrieveFar(1, file_no, nullptr, len, key, 0), 0);
}

// What the screen showed when the viewer read a key.
struct Seen {
  std::vector<std::string> rows;  // rows 1 to 25
  std::string screen;             // the cells: character, attribute
  int16_t top_line = 0;
  uint8_t attr(int row, int col) const {
    const int at = (row - 1) * 160 + (col - 1) * 2 + 1;
    return static_cast<uint8_t>(screen[static_cast<size_t>(at)]);
  }
};

class HelpTest : public exception_test::ExceptionTest {
 protected:
  void SetUp() override {
    ExceptionTest::SetUp();
    lib::ui::SetExceptionHelp(nullptr);
    lib::ui::HelpState = lib::ui::HelpViewerState{};
    ui_test::on_wait = [this] {
      Seen s;
      for (int row = 1; row <= 25; ++row) s.rows.push_back(ui_test::row_text(row));
      s.screen = ui_test::screen_bytes();
      s.top_line = lib::ui::HelpState.TopLine;
      seen.push_back(s);
    };
  }
  // ShowHelp of topic in the product help file (or file), typing keys.
  void show(const std::string& topic, std::vector<std::string> keys, int16_t field = 0,
            std::string file = "") {
    seen.clear();
    ui_test::keys.assign(keys.begin(), keys.end());
    std::string t = topic;
    int16_t f = field;
    lib::ui::ShowHelp(t, f, file);
    field_after = f;
    EXPECT_TRUE(ui_test::keys.empty()) << "keys left over";
  }
  static std::string cells(const Seen& s, int row, int col, int len) {
    return s.rows[static_cast<size_t>(row - 1)].substr(static_cast<size_t>(col - 1),
                                                       static_cast<size_t>(len));
  }

  std::vector<Seen> seen;
  int16_t field_after = 0;
};

}  // namespace help_test
