// The program-exception screen as cells, the open-files screen, the key
// loop with its help line and hidden keys, and the unattended log with
// field 98.
#include "lib/ui/program_exception.h"

#include <sys/stat.h>

#include "tests/lib/ui/exception/exception_fixture.h"

namespace {

using exception_test::ExceptionTest;
using exception_test::help_calls;
using ui_test::row_text;
namespace sys = lib::system;

// 80 blanks with each text laid in from its column.
std::string row_of(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string row(80, ' ');
  // Columns count from 1. A later part overwrites an earlier one, as the release text does on the
  // ruled line of row 11. A part that runs past column 80 would lengthen the row and fail the
  // comparison.
  for (const auto& [col, text] : parts)
    row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return row;
}

// The double horizontal line of code page 437.
const std::string kDouble(80, '\xCD');
// 130 characters: 1-50 on row 6, 51-120 on row 7, the rest not shown.
const std::string kMessage = [] {
  std::string m;
  for (int i = 0; i < 13; ++i) m += "0123456789";
  // Overwrites characters 121 to 130 with a text of its own, so that a message running on too far
  // would show up in a row.
  return m.replace(120, 10, "NOTSHOWN!!");
}();

// Gives the rows for the last errors and traces, 12 to 15, a distinct value for most of their
// parts, so that two swapped figures would be noticed.
void set_last_errors() {
  sys::LastErrorBlock.LastDOSError = 53;
  sys::LastErrorBlock.LastDOSFile = "C:\\VELTAX\\PTPG92\\PTFDDC32";
  sys::LastErrorBlock.LastBtrieveError = 19012;
  sys::LastErrorBlock.LastBtrieveFile = "PTFSNM32.BTV";
  sys::TraceBlock.LastErr = 53;
  sys::TraceBlock.LastErl = 120;
  sys::TraceBlock.ErrProcName = "TXDBDCIN/GetDCModuleList";
  sys::TraceBlock.ProcTraceName = "LoadDC";
  sys::TraceBlock.ModuleName = "TXUPFMNT";
}

TEST_F(ExceptionTest, ExceptionScreenCells) {
  set_last_errors();
  // Filled beforehand, because on an empty screen a row that was blanked looks the same as one
  // left alone.
  for (int r : {1, 23, 24})
    lib::ui::PrintField(static_cast<int16_t>(r), 1, 80, 1, 0, "", std::string(80, 'x'));
  lib::ui::ShowExceptionScreen(kMessage, 53, "TXDBDCIN");
  // 31 + 19 + 30 characters make the full 80 columns.
  const std::string other =
      std::string(31, '\xC4') + " Other Information " + std::string(30, '\xC4');
  const std::string digits = "0123456789";
  // The message as the screen splits it: 50 digits from column 23 of row 6, then 70 from column 3
  // of row 7, both ending in column 72.
  std::string five, seven;
  for (int i = 0; i < 5; ++i) five += digits;
  for (int i = 0; i < 7; ++i) seven += digits;
  // Entry 0 is unused, so that the index is the screen row.
  const std::string expected[26] = {
      "",
      std::string(80, 'x'),  // rows 1, 23 and 24 are left as they were
      kDouble,
      row_of({{22, "PROGRAM EXCEPTION HAS OCCURRED"}}),
      row_of({}),
      row_of({}),
      row_of({{3, "PROGRAM EXCEPTION:"}, {23, five}}),
      row_of({{3, seven}}),
      row_of({{3, "STATUS CODE:"}, {23, "   53"}}),
      row_of({}),
      row_of({{3, "MODULE:"}, {23, "TXDBDCIN"}}),
      row_of({{1, other}, {2, " Rel:1.00  "}}),
      row_of({{2, "LAST DOSFile ERR/FILE"}, {23, " 53/C:\\VELTAX\\PTPG92\\PTFDDC32"}}),
      row_of({{2, "LAST BTRIEVE ERR/FILE"}, {23, " 19012/PTFSNM32.BTV"}}),
      row_of({{2, "LAST RUNTIME ERR/LINE"}, {23, " 53/ 120/TXDBDCIN/GetDCModuleList( 0/)"}}),
      row_of({{2, "LAST TRACECODE/PROC"}, {23, " 0/LoadDC| 0/TXUPFMNT"}}),
      row_of({{2, "Far/Str/CM/DG/Stk/EMS"}, {23, " 512000/ 0| 0/ 0/ 5120/ 0/88|noEMM"}}),
      row_of({}),
      row_of({{3, "Please press Shift-PrtSc to make a copy of this screen.  Have that printout"}}),
      row_of({{3, "available along with your customer number when you call the Customer"}}),
      row_of({{3, "Support Department at 1-800-555-0199."}}),
      row_of({{29, "PRESS ENTER TO EXIT"}}),
      kDouble,
      std::string(80, 'x'),
      std::string(80, 'x'),
      row_of({{1, "Enter=Exit  F1=Redisplay Help"}}),
  };
  for (int r = 1; r <= 25; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(row_text(r), expected[r]);
  }
  struct Cell {
    int row, col, colour_class;
  };
  // Chosen at the borders between colours, such as label and value on row 6, the last message
  // character at 7,72, and the line and release text on row 11.
  const Cell cells[] = {{2, 1, 5},  {22, 80, 5}, {3, 22, 1},  {6, 3, 1},  {6, 23, 7},
                        {7, 72, 7}, {8, 27, 7},  {10, 23, 7}, {11, 1, 1}, {11, 2, 7},
                        {12, 2, 1}, {12, 23, 7}, {16, 79, 7}, {20, 3, 1}, {25, 1, 0}};
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    EXPECT_EQ(ui_test::attr(c.row, c.col), ui_test::class_attr(c.colour_class));
  }
}

TEST_F(ExceptionTest, SupportNumberBySiteKind) {
  // Field 6 chooses the support number. The test above leaves it unset and gets the one ending in
  // 0199.
  ui_test::set_field(6, "KQ");
  lib::ui::ShowExceptionScreen("X", 1, "M");
  EXPECT_EQ(ui_test::cells_text(20, 3, 37), "Support Department at 1-800-555-0142.");
}

TEST_F(ExceptionTest, OpenFilesScreen) {
  auto& dos_table = sys::ChainCommon.DOSFileTable;
  // Slots 1, 4 and 9 leave gaps, yet the screen lists them on rows 4, 5 and 6 without any. The
  // number shown for a DOS file comes from its entry, 3 for slot 1, while the Btrieve file shows
  // its slot, 2.
  dos_table[1] = {"C:\\VELTAX\\PTPG92\\PTFDDC32", 3, 0x4320, -1};
  dos_table[4] = {"C:\\TRACE\\WKSEL301.TMP", 12, 0x1320, 102};
  dos_table[9] = {"C:\\TRACE\\WKDSPM01.TMP", 123, 0x8, 0};  // only the last two digits
  sys::ChainCommon.BtrieveFileTable[2] = {"C:\\VELTAX\\TXPG92\\TXFSEH32", std::string(128, '\0')};
  lib::ui::ShowOpenFiles();
  EXPECT_EQ(row_text(2), kDouble);
  EXPECT_EQ(ui_test::attr(2, 1), ui_test::class_attr(8));
  EXPECT_EQ(row_text(3), row_of({{1, "DOS FILES"}, {45, "BTRIEVE FILES"}}));
  EXPECT_EQ(row_text(4), row_of({{1, " 3 4320 -1 C:\\VELTAX\\PTPG92\\PTFDDC32"},
                                 {45, " 2 C:\\VELTAX\\TXPG92\\TXFSEH32"}}));
  // The last figure keeps a place for its sign, so 102 has two blanks before it where -1 has one.
  EXPECT_EQ(row_text(5), row_of({{1, "12 1320  102 C:\\TRACE\\WKSEL301.TMP"}}));
  EXPECT_EQ(row_text(6), row_of({{1, "23 8  0 C:\\TRACE\\WKDSPM01.TMP"}}));
  EXPECT_EQ(row_text(7), row_of({}));
  EXPECT_EQ(ui_test::cells_text(17, 32, 19), " Other Information ");
  EXPECT_EQ(ui_test::attr(4, 1), ui_test::class_attr(7));
  // These files were never opened, so their entries must be gone before TearDown closes all files.
  for (auto& e : dos_table) e = sys::DOSFileEntry{};
  sys::ChainCommon.BtrieveFileTable[2] = sys::BtrieveSlot{};
}

TEST_F(ExceptionTest, HelpDecidesTheKeyLine) {
  struct Case {
    int16_t status;
    int16_t help_status;  // the viewer's answer in its field argument
    const char* topic;
    const char* key_line;
  };
  // The topic is the status padded with zeros to five digits. The viewer's answer decides whether
  // the key line offers F1.
  const Case cases[] = {
      {53, 0, "00053", " Enter=Exit F1=Help"},
      {53, 19004, "00053", " Enter=Exit"},  // topic or file missing
      {19085, 0, "19085", " Enter=Exit F1=Help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    help_calls.clear();
    exception_test::help_status = c.help_status;
    std::vector<std::string> key_lines;
    // Row 25 is read while the screen waits for a key, because it is blank again by the time the
    // call returns.
    ui_test::on_wait = [&] { key_lines.push_back(row_text(25)); };
    ui_test::keys = {ui_test::kEnter};
    ui_test::beeps = 0;
    lib::ui::ProgramException("BAD", c.status, "TXMOD");
    ASSERT_EQ(help_calls.size(), 1u);
    EXPECT_EQ(help_calls[0].topic, c.topic);
    EXPECT_EQ(help_calls[0].field, 0);
    EXPECT_EQ(help_calls[0].file, "C:\\VELTAX\\TXPG92\\TXFSEH32");
    ASSERT_EQ(key_lines.size(), 1u);
    EXPECT_EQ(key_lines[0], row_of({{1, c.key_line}}));
    EXPECT_EQ(ui_test::beeps, 2);
    EXPECT_EQ(row_text(25), std::string(80, ' '));  // blanked on the way out
    int row = 0, col = 0;
    platform::video::cursor(row, col);
    // Row and column in one number: 102 is row 1, column 2.
    EXPECT_EQ(row * 100 + col, 102);
    EXPECT_FALSE(platform::video::cursor_visible());
  }
}

TEST_F(ExceptionTest, KeysOfTheExceptionScreen) {
  // F1 asks again (this time the help is missing), Alt-H shows the open
  // files, Esc redraws the screen, other keys do nothing, Enter leaves.
  std::vector<std::string> row3, key_lines;
  // Runs before each key is taken, so entry 0 is the screen as first shown and entry n is the
  // screen after key n. Six keys make six entries.
  ui_test::on_wait = [&] {
    row3.push_back(ui_test::cells_text(3, 1, 9));
    key_lines.push_back(ui_test::cells_text(25, 1, 20));
    // Set at the first wait, when the opening help request has already been answered with 0, so
    // that F1 is the first to find the help missing.
    exception_test::help_status = 19004;
  };
  ui_test::keys = {ui_test::kF1, ui_test::ext(35), ui_test::kEsc,
                   "x",          ui_test::ext(99), ui_test::kEnter};
  lib::ui::ProgramException("BAD", 53, "TXMOD");
  // One request on entry and one for F1. Esc redraws the screen without asking again.
  EXPECT_EQ(help_calls.size(), 2u);
  ASSERT_EQ(row3.size(), 6u);
  EXPECT_EQ(row3[1], std::string(9, ' '));  // the exception screen
  EXPECT_EQ(row3[2], "DOS FILES");          // after Alt-H
  EXPECT_EQ(row3[3], std::string(9, ' '));  // redrawn by Esc
  EXPECT_EQ(key_lines[0], " Enter=Exit F1=Help ");
  EXPECT_EQ(key_lines[1], " Enter=Exit         ");  // the help went missing
  EXPECT_EQ(key_lines[5], " Enter=Exit         ");
}

TEST_F(ExceptionTest, CommandShellNeedsASettingAndAnOperator) {
  // Alt-S: never by default, and never headless or unattended even when
  // the setting allows it; a refusal beeps.
  struct Case {
    const char* allow;  // TXALLOWSHELL, nullptr unset
    const char* field98;
  };
  const Case cases[] = {{nullptr, ""}, {"0", ""}, {"1", ""}, {"1", "12340"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allow ? c.allow : "(unset)");
    if (c.allow != nullptr) {
      setenv("TXALLOWSHELL", c.allow, 1);
    } else {
      unsetenv("TXALLOWSHELL");
    }
    ui_test::set_field(98, c.field98);
    EXPECT_FALSE(lib::ui::shell_allowed());
    ui_test::beeps = 0;
    EXPECT_EQ(lib::ui::command_shell(), 70);
    EXPECT_EQ(ui_test::beeps, 1);
  }
  // With the last case's 12340 still in field 98, the call would take the unattended path and
  // never read the keys.
  ui_test::set_field(98, "");
  setenv("TXALLOWSHELL", "1", 1);
  ui_test::keys = {ui_test::ext(31), ui_test::kEnter};
  lib::ui::ProgramException("BAD", 53, "TXMOD");
  // Enter still ended the screen after the refused Alt-S, and the counting shell was not reached.
  EXPECT_EQ(exception_test::shells_run, 0);
}

TEST_F(ExceptionTest, AltQEndsTheProgramWhenThereIsNoWayBack) {
  // No program to return to, or one that cannot be started: the program
  // ends, with an exit code that says it ended on an error.
  for (const char* back : {"", "C:\\VELTAX\\TXPG92\\TXSYMENU.EXE"}) {
    SCOPED_TRACE(back);
    sys::ChainCommon.ReturnProgram = back;
    // Set anew in each round: the exit happens in a child process, so the keys it takes stay in
    // this one's list.
    ui_test::keys = {ui_test::ext(16)};
    EXPECT_EXIT(lib::ui::ProgramException("BAD", 53, "TXMOD"), ::testing::ExitedWithCode(1), "");
  }
  sys::ChainCommon.ReturnProgram.clear();
}

TEST_F(ExceptionTest, KeyLineOnTheLastRowOfATallScreen) {
  platform::video::set_rows(43);
  // Set together with the video rows, so that the screen code and the display agree on where the
  // last row is.
  lib::ui::ScreenBlock.ScreenRows = 43;
  std::vector<std::string> key_lines;
  ui_test::on_wait = [&] { key_lines.push_back(row_text(43)); };
  ui_test::keys = {ui_test::kEnter};
  lib::ui::ProgramException("BAD", 53, "TXMOD");
  ASSERT_EQ(key_lines.size(), 1u);
  EXPECT_EQ(key_lines[0], row_of({{1, " Enter=Exit F1=Help"}}));
  EXPECT_EQ(ui_test::cells_text(25, 1, 10), std::string(10, ' '));
  // Drawn directly, the screen writes its own longer key line, which must follow the last row as
  // well.
  lib::ui::ShowExceptionScreen("BAD", 53, "TXMOD");
  EXPECT_EQ(ui_test::cells_text(43, 1, 29), "Enter=Exit  F1=Redisplay Help");
  // Both row counts are shared state, and the other tests here read their key line from row 25.
  platform::video::set_rows(25);
  lib::ui::ScreenBlock.ScreenRows = 25;
}

TEST_F(ExceptionTest, UnattendedRunLogsAndMarksField98) {
  // The first four characters name the log, WK1234__.TMP, and the fifth is the error mark, which
  // goes from 0 to 1.
  ui_test::set_field(98, "12340");
  // The copy SetUp wrote has no field 98 yet, and the mark is checked in the file below.
  write_control_file();
  // No keys: the call must not wait for one.
  lib::ui::ProgramException("CANNOT OPEN DC FILE", 53, "TXDBDCIN");
  lib::ui::ProgramException("LOCKED", 19085, "TXDBBTRV");
  lib::ui::ProgramException("NO ROOM", -1, "TXSYOTHR");  // a sign, not a blank
  const std::string entry1 =
      "The following error occured while processing which may effect the\r\n"
      "results of your request:\r\n"
      "PROGRAM EXCEPTION:    CANNOT OPEN DC FILE\r\n"
      "STATUS CODE:           53  MODULE: TXDBDCIN\r\n"
      "GROUP/TIN IN PROCESS: C:ABC/123456789\r\n"
      "12-27-1992 09:15:30  WS01\r\n";
  const std::string entry2 =
      "The following error occured while processing which may effect the\r\n"
      "results of your request:\r\n"
      "PROGRAM EXCEPTION:    LOCKED\r\n"
      "STATUS CODE:           19085  MODULE: TXDBBTRV\r\n"
      "GROUP/TIN IN PROCESS: C:ABC/123456789\r\n"
      "12-27-1992 09:15:30  WS01\r\n";
  const std::string entry3 =
      "The following error occured while processing which may effect the\r\n"
      "results of your request:\r\n"
      "PROGRAM EXCEPTION:    NO ROOM\r\n"
      "STATUS CODE:          -1  MODULE: TXSYOTHR\r\n"
      "GROUP/TIN IN PROCESS: C:ABC/123456789\r\n"
      "12-27-1992 09:15:30  WS01\r\n";
  // The three entries in order show that each call adds to the log and does not replace it.
  EXPECT_EQ(read_host("VELTAX/TXPG92/WK1234__.TMP"), entry1 + entry2 + entry3);
  struct stat st {};
  ASSERT_EQ(stat((root_ / "VELTAX/TXPG92/WK1234__.TMP").c_str(), &st), 0);
  // The mask leaves the permission bits: the owner may read and write, others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Field 98 starts at byte (98 - 1) * 10 = 970.
  EXPECT_EQ(read_host("PTFDSC01").substr(970, 10), "12341     ");  // written to the file
  EXPECT_TRUE(help_calls.empty());
  // Two beeps for each of the three calls, even with no operator.
  EXPECT_EQ(ui_test::beeps, 6);
  // Neither the log nor the control file may stay in the table of open files.
  for (const auto& e : sys::ChainCommon.DOSFileTable) EXPECT_TRUE(e.FileName.empty());
}

TEST_F(ExceptionTest, UnattendedLogNeverFollowsALink) {
  ui_test::set_field(98, "77");
  write_control_file();
  const std::filesystem::path target = root_ / "elsewhere.txt";
  { std::ofstream(target) << "keep"; }
  // Put under the very name the log will get, 77 padded with two underscores, so that a write
  // through the link would change the target.
  std::filesystem::create_symlink(target, root_ / "VELTAX/TXPG92/WK77__.TMP");
  lib::ui::ProgramException("X", 53, "M");
  EXPECT_EQ(read_host("elsewhere.txt"), "keep");
  // The mark keeps its fifth place when the number is shorter, with blanks between. It is set even
  // though the log could not be written through the link.
  EXPECT_EQ(read_host("PTFDSC01").substr(970, 10), "77  1     ");  // marked all the same
}

}  // namespace
