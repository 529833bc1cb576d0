// ShowHelp against real help files on drive C: a missing file or topic is
// never taken for help shown. The exception help file answers with the
// status in the field argument, a product help file with the error box;
// the exception screen offers F1 only when the topic is there. A topic
// that is there is shown until Esc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exception_fixture.h"
#include "lib/data/btrieve_create.h"
#include "lib/data/btrieve_far.h"
#include "lib/ui/help.h"

namespace {

using exception_test::ExceptionTest;
using ui_test::row_text;

constexpr char kExceptionHelp[] = "C:\\VELTAX\\TXPG92\\TXFSEH32";
constexpr char kProductHelp[] = "C:\\VELTAX\\TXPG92\\TXFSHL32";

// A help file holding the header and one line of each topic (field 0).
void write_help_file(const std::string& name, const std::vector<std::string>& topics) {
  const std::string spec =
      lib::data::BtrieveFileSpec(83, 1, 0, 0, 0) + lib::data::BtrieveKeySpec(1, 7, 0, 0, 0, 0);
  ASSERT_EQ(lib::data::CreateBtrieveFile(name, spec, 0), 0);
  int16_t file_no = 0;
  int16_t len = 0;
  std::string key = name + " ";
  ASSERT_EQ(lib::data::BtrieveFar(0, file_no, nullptr, len, key, 0), 0);
  for (const std::string& topic : topics) {
    for (char line : {'\0', '\1'}) {
      std::string record = topic + '\0' + line + std::string(76, ' ');
      if (line == '\0') record.replace(7, 4, std::string{60, 8, 1, 10});
      len = 83;
      key.assign(7, ' ');
      ASSERT_EQ(lib::data::BtrieveFar(2, file_no, record.data(), len, key, 0), 0);
    }
  }
  len = 0;
  ASSERT_EQ(lib::data::BtrieveFar(1, file_no, nullptr, len, key, 0), 0);
}

class ShowHelpTest : public ExceptionTest {
 protected:
  void SetUp() override {
    ExceptionTest::SetUp();
    lib::ui::SetExceptionHelp(nullptr);  // the library's own viewer
  }
  // Every row of the screen each time a key is awaited.
  std::string seen_;
  void watch_screen() {
    ui_test::on_wait = [this] {
      for (int row = 1; row <= 25; ++row) seen_ += row_text(row) + "\n";
    };
  }
};

TEST_F(ShowHelpTest, OtherFilesAnswerInTheFieldArgument) {
  write_help_file(kExceptionHelp, {"00053"});
  struct Case {
    const char* what;
    const char* file;
    const char* topic;
    int16_t field;
    int16_t field_after;
  };
  const Case cases[] = {
      {"topic there", kExceptionHelp, "00053", 0, 0},
      {"topic missing", kExceptionHelp, "00054", 0, lib::data::kBtrKeyNotFound},
      {"field missing", kExceptionHelp, "00053", 3, lib::data::kBtrKeyNotFound},
      {"file missing", "C:\\VELTAX\\TXPG92\\TXFSEH99", "00053", 0, lib::data::kBtrFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen_.clear();
    watch_screen();
    ui_test::keys = {ui_test::kEsc};
    std::string topic = c.topic;
    int16_t field = c.field;
    std::string file = c.file;
    lib::ui::ShowHelp(topic, field, file);
    EXPECT_EQ(field, c.field_after);
    EXPECT_EQ(topic, c.topic);
    EXPECT_EQ(file, c.file);
    // Shown: the viewer waited for Esc; missing: no box, nothing waited.
    EXPECT_EQ(ui_test::keys.empty(), c.field_after == 0);
    EXPECT_EQ(seen_.find(" HELP ") != std::string::npos, c.field_after == 0);
  }
  // The file is closed again on every path: no slot is left behind.
  for (const auto& slot : lib::system::ChainCommon.BtrieveFileTable) EXPECT_EQ(slot.FileName, "");
}

TEST_F(ShowHelpTest, ProductHelpShowsTheErrorBox) {
  write_help_file(kProductHelp, {"VERS "});
  struct Case {
    const char* what;
    const char* topic;
    bool box;
  };
  const Case cases[] = {
      {"topic there", "VERS", false},
      {"topic missing", "DELW1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen_.clear();
    watch_screen();
    ui_test::keys = {c.box ? ui_test::kEnter : ui_test::kEsc};
    std::string topic = c.topic;
    int16_t field = 0;
    std::string file;  // "": the product help file
    lib::ui::ShowHelp(topic, field, file);
    EXPECT_EQ(field, 0);  // never a status for a product help file
    EXPECT_TRUE(ui_test::keys.empty());
    EXPECT_EQ(seen_.find("Help is not available (DELW1/ 0/ 19004)") != std::string::npos, c.box)
        << seen_;
  }
  // A missing product help file, named by the caller.
  seen_.clear();
  ui_test::keys = {ui_test::kEnter};
  std::string topic = "VERS";
  int16_t field = 2;
  std::string file = "C:\\VELTAX\\TXPG92\\PTFSHL32";
  lib::ui::ShowHelp(topic, field, file);
  EXPECT_EQ(field, 2);
  EXPECT_NE(seen_.find("Help is not available (VERS/ 2/ 19012)"), std::string::npos) << seen_;
}

TEST_F(ShowHelpTest, ExceptionScreenOffersHelpOnlyWhenItIsThere) {
  struct Case {
    const char* what;
    bool file;
    int16_t status;
    const char* key_line;
  };
  const Case cases[] = {
      {"topic there", true, 53, " Enter=Exit F1=Help"},
      {"topic missing", true, 61, " Enter=Exit"},
      {"no help file", false, 53, " Enter=Exit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)platform::dos::delete_file(kExceptionHelp);
    if (c.file) write_help_file(kExceptionHelp, {"00053"});
    // The exception screen's key line each time it waits; the viewer's
    // own waits (Esc leaves it) are passed over.
    std::vector<std::string> key_lines;
    ui_test::on_wait = [&] {
      if (ui_test::keys.front() != ui_test::kEsc) key_lines.push_back(row_text(25));
    };
    const bool shown = c.file && c.status == 53;
    if (shown) {
      ui_test::keys = {ui_test::kEsc, ui_test::kF1, ui_test::kEsc, ui_test::kEnter};
    } else {
      ui_test::keys = {ui_test::kF1, ui_test::kEnter};
    }
    lib::ui::ProgramException("BAD", c.status, "TXMOD");
    ASSERT_EQ(key_lines.size(), 2u);
    EXPECT_EQ(key_lines[0].substr(0, 20), std::string(c.key_line).append(20, ' ').substr(0, 20));
    EXPECT_EQ(key_lines[1], key_lines[0]);  // F1 asked again, with the same answer
  }
}

}  // namespace
