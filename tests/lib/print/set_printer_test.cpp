// Tests of SetPrinter: the initialisation bytes of each printer type,
// width and spacing; the ports of the slots, SYSOPEN and a caller's
// device; the network commands of a slot in journal order; the close and
// field 235.
#include "tests/lib/print/print_fixture.h"
#include "tools/mkinstall/printer_files.h"

namespace {

using namespace print_test;
using tools::mkinstall::network_command_bytes;
using tools::mkinstall::printer_file_bytes;
using tools::mkinstall::PrinterDefinition;
namespace sys = lib::system;

const std::string kEsc = "\x1b";

// Printer types 1 to 12, each with the strings "s1" to "s12".
std::string numbered_printers() {
  std::vector<PrinterDefinition> all{{"", {}}};
  for (int type = 1; type <= 12; ++type) {
    PrinterDefinition p{"TYPE " + std::to_string(type), {}};
    for (int k = 1; k <= 12; ++k) p.strings.push_back("s" + std::to_string(k));
    all.push_back(p);
  }
  return printer_file_bytes(all);
}

TEST_F(PrintTest, InitialisationBytesByTypeWidthAndSpacing) {
  write_common("EXTRPRNT", numbered_printers());
  struct Case {
    const char* type;
    int16_t width, lpi;
    const char* mode;
    std::string bytes;
  };
  const Case cases[] = {
      {"01", 10, 6, "D", "s1\r"},
      {"01", 12, 8, "Q", "s8\r"},
      {"01", 15, 6, "B", "s9\r"},  // forms strings only for types 11 and 12
      {"11", 10, 6, "B", "s1\r" + kEsc + "&l1e0l66f6D" + kEsc + "&a0R\r\n"},
      {"11", 15, 8, "Q", "s12\r"},
      {"12", 15, 6, "D", "s9\r" + kEsc + "m660,0,0,3,510"},
      {"12", 10, 6, "b", "s1\r" + kEsc + "m660,0,0,0,510\r\n"},
      {"12", 15, 8, "B", "s11\r" + kEsc + "m660,0,0,3,510" + kEsc + "m660,0,0,0,510\r\n"},
      {"29", 10, 6, "D", "\r"},  // customisable without its file: a carriage return alone
      {"40", 10, 6, "D", ""},    // 32 and above: no strings
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "/" + std::to_string(c.width) + "/" + std::to_string(c.lpi) +
                 c.mode);
    set_slot(1, std::string(c.type) + "   *00");
    std::string mode = c.mode;
    int16_t width = c.width, lpi = c.lpi, action = 0;
    std::string device;
    ASSERT_EQ(lib::print::SetPrinter(mode, width, lpi, device, action), 0);
    EXPECT_EQ(lib::print::PrinterState.device, "LPT1:BIN");
    EXPECT_EQ(lib::print::PrinterState.printerType, std::stoi(c.type));
    if (std::string(c.mode) == "b" || std::string(c.mode) == "B") {
      EXPECT_EQ(mode, "D");
    }
    ASSERT_EQ(close_printer(), 0);
    EXPECT_EQ(read("LPT1"), c.bytes);
  }
  set_slot(1, "05   *00");
  fs::remove(root_ / "c/VELTAX/TXPG92/EXTRPRNT");
  EXPECT_EQ(open(), 53);  // the printer definition file is missing
  EXPECT_EQ(sys::TraceBlock.ErrProcName, "TXPRSETP(SetPrinter)");
}

TEST_F(PrintTest, PortsSysopenAndACallersDevice) {
  set_slot(3, "40   *13");
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(lib::print::PrinterState.device, "COM1:9600,N,8,1");
  ASSERT_EQ(lib::print::PrintLine("serial", 0), 0);
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(read("COM1"), "serial\r\n");
  setenv("SYSOPEN", "C:\\VELTAX\\SYSOPEN.PRN", 1);
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(lib::print::PrinterState.device, "C:\\VELTAX\\SYSOPEN.PRN");
  ASSERT_EQ(close_printer(), 0);
  // A caller's device is used as it is: no SYSOPEN, no network command.
  set_slot(3, "40NA *13");
  ASSERT_EQ(open("D", 10, 6, "C:\\VELTAX\\MINE.PRN", 2), 0);
  EXPECT_EQ(lib::print::PrinterState.device, "C:\\VELTAX\\MINE.PRN");
  EXPECT_TRUE(fs::exists(root_ / "c/VELTAX/MINE.PRN"));
  ASSERT_EQ(close_printer(), 0);
  EXPECT_FALSE(fs::exists(root_ / "journal"));
  // The print-file port: the laser work-file directory, named by type.
  unsetenv("SYSOPEN");
  set_slot(3, "12   *15");
  ASSERT_EQ(open("D", 10, 6, "", 2), 0);
  EXPECT_EQ(lib::print::PrinterState.device, "C:\\VELTAX\\PTLW92\\WKOUTP01.P12");
  ASSERT_EQ(close_printer(), 0);
}

TEST_F(PrintTest, AFileIsOpenedEvenWithNoSlotSelected) {
  ASSERT_EQ(open("D", 10, 6, "C:\\VELTAX\\REPORT.TMP", 2), 0);
  EXPECT_NE(lib::print::PrinterState.channel, 0);
  ASSERT_EQ(close_printer(), 0);
  EXPECT_TRUE(fs::exists(root_ / "c/VELTAX/REPORT.TMP"));
}

// With no printer slot selected and no device named, nothing can be
// opened: the open says so, and no line is ever written to channel 0
// (which would end in the "Error printing" exception).
TEST_F(PrintTest, NoSlotSelectedAndNoDeviceIsAnError) {
  std::vector<std::string> shown;
  static std::vector<std::string>* sink = nullptr;
  sink = &shown;
  sys::SetMessageHook([](std::string_view t) { sink->emplace_back(t); });
  set_slot(1, "05    00");  // a slot, but not marked
  for (int16_t action : {0, 2}) {
    SCOPED_TRACE(action);
    shown.clear();
    EXPECT_EQ(open("D", 10, 6, "", action), 68);
    EXPECT_EQ(lib::print::PrinterState.channel, 0);
    EXPECT_EQ(lib::print::PrinterState.printerType, 0);  // kept as it was
    EXPECT_EQ(shown, std::vector<std::string>{"No printer selected"});
  }
  sys::SetMessageHook(nullptr);
  EXPECT_EQ(sys::TraceBlock.ErrProcName, "TXPRSETP(SetPrinter)");
  EXPECT_TRUE(dialogs.exceptions.empty());
  EXPECT_EQ(close_printer(), 0);
}

TEST_F(PrintTest, NetworkSlotCommandsInJournalOrder) {
  setenv("TXQUEUES", ("LASER=append:" + path("laser")).c_str(), 1);
  // Letter C: command 2 of a file of start commands only.
  write_common("TXFDNTSP", network_command_bytes({"", "", "CAPTURE L=1 Q=LASER NB"}, {}));
  set_slot(2, "40NC *00");
  ASSERT_EQ(open(), 0);
  ASSERT_EQ(lib::print::PrintLine("captured", 0), 0);
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(read("laser"), "captured\r\n");
  EXPECT_EQ(read("LPT1"), "");
  // Letter A, a blank start command and an NPRINT end command: the slot's
  // print file, printed when the channel closes.
  write_common("TXFDNTSP", network_command_bytes({""}, {"NPRINT Q=LASER NB"}));
  set_slot(2, "12NA *00");
  std::string mode = "D", device;
  int16_t width = 10, lpi = 6, action = 2;
  ASSERT_EQ(lib::print::SetPrinter(mode, width, lpi, device, action), 0);
  EXPECT_EQ(device, "C:\\VELTAX\\PTLW92\\WKOUTP01.P12");  // handed back
  ASSERT_EQ(lib::print::PrintLine("by nprint", 0), 0);
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(read("laser"), "captured\r\nby nprint\r\n");
  EXPECT_EQ(read("journal"),
            "CAPTURE L=1 Q=LASER NB -> LPT1 captured to queue LASER\n"
            "ENDCAP>NUL -> LPT1 capture ended\n"
            "NPRINT C:\\VELTAX\\PTLW92\\WKOUTP01.P12 Q=LASER NB -> "
            "C:\\VELTAX\\PTLW92\\WKOUTP01.P12 sent to queue LASER\n");
}

TEST_F(PrintTest, NetworkCommandsFromTheControlRecordAndBadLetters) {
  std::vector<std::string> shown;
  static std::vector<std::string>* sink = nullptr;
  sink = &shown;
  sys::SetMessageHook([](std::string_view t) { sink->emplace_back(t); });
  sys::PutSysField(41, "CAPTURE", "");
  sys::PutSysField(42, "L=1 NB", "");
  set_slot(1, "40NA *00");
  ASSERT_EQ(open(), 0);
  ASSERT_EQ(close_printer(), 0);
  // Without the file only A to H name a command; any other letter runs
  // nothing and the slot's port is opened.
  for (const char* slot : {"40NI *00", "40N@ *00", "40Nz *00"}) {
    set_slot(1, slot);
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(lib::print::PrinterState.device, "LPT1:BIN");
    ASSERT_EQ(close_printer(), 0);
  }
  write_common("TXFDNTSP", network_command_bytes({}, {}));
  set_slot(1, "40NP *00");  // with the file, A to O
  ASSERT_EQ(open(), 0);
  ASSERT_EQ(close_printer(), 0);
  sys::SetMessageHook(nullptr);
  EXPECT_EQ(read("journal"),
            "CAPTURE L=1 NB -> LPT1 captured to the default queue\n"
            "ENDCAP>NUL -> LPT1 capture ended\n");
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], "Printer slot names no network command: \"I\"");
}

// The network command file is read through the registry of open files,
// binary read, shared, and closed again: the level-1500 trace shows both.
TEST_F(PrintTest, NetworkCommandFileGoesThroughTheRegistry) {
  std::vector<std::string> shown;
  static std::vector<std::string>* sink = nullptr;
  sink = &shown;
  sys::SetMessageHook([](std::string_view t) { sink->emplace_back(t); });
  write_common("TXFDNTSP", network_command_bytes({"CAPTURE L=1 NB"}, {}));
  set_slot(1, "40NA *00");
  sys::TraceBlock.TraceLevel = 1500;
  ASSERT_EQ(open(), 0);
  sys::TraceBlock.TraceLevel = 0;
  ASSERT_EQ(close_printer(), 0);
  sys::SetMessageHook(nullptr);
  std::vector<std::string> traced;  // action and the mode word of each
  for (const std::string& m : shown) {
    if (m.find("TXFDNTSP;") == std::string::npos) continue;
    traced.push_back(m.substr(0, m.find(')') + 1) + m.substr(m.rfind(';', m.size() - 1) - 4));
  }
  EXPECT_EQ(traced, (std::vector<std::string>{"OCDOSFile:( 0)4120;-1", "OCDOSFile:( 1)4120;-1"}));
}

// A job the host could not deliver (a print program that failed, a spool
// folder gone) is not passed off as printed: the close says so.
TEST_F(PrintTest, AJobThatIsNotDeliveredIsReportedAtClose) {
  std::vector<std::string> shown;
  static std::vector<std::string>* sink = nullptr;
  sink = &shown;
  sys::SetMessageHook([](std::string_view t) { sink->emplace_back(t); });
  set_slot(1, "40   *00");
  setenv("TXLPT1", "pipe:false", 1);
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(close_printer(), 25);
  EXPECT_EQ(shown, std::vector<std::string>{"Print job not delivered: LPT1:BIN, ERR =  25"});
  shown.clear();
  setenv("TXLPT1", ("file:" + path("LPT1")).c_str(), 1);
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(close_printer(), 0);
  sys::SetMessageHook(nullptr);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(lib::print::PrinterState.channel, 0);
}

// A device that cannot be opened (a print program that is not there, a
// file in a folder that is not there) is not passed off as printed
// either: the open says so, once, and the close after it adds nothing.
TEST_F(PrintTest, AnOpenThatFailsIsReportedOnce) {
  std::vector<std::string> shown;
  static std::vector<std::string>* sink = nullptr;
  sink = &shown;
  sys::SetMessageHook([](std::string_view t) { sink->emplace_back(t); });
  set_slot(1, "40   *00");
  struct Case {
    std::string target;
    const char* device;
  };
  const Case cases[] = {
      {"pipe:no-such-print-program -d office", ""},
      {"file:" + path("no/such/folder/LPT1"), ""},
      {"", "C:\\NO\\SUCH\\REPORT.TXT"},  // a caller's file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + c.device);
    shown.clear();
    if (!c.target.empty()) setenv("TXLPT1", c.target.c_str(), 1);
    const std::string device = *c.device != '\0' ? c.device : "LPT1:BIN";
    EXPECT_NE(open("D", 10, 6, c.device, 0), 0);
    EXPECT_EQ(lib::print::PrinterState.channel, 0);
    EXPECT_EQ(close_printer(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, 25 + device.size() + 8),
              "Print job not delivered: " + device + ", ERR = ");
  }
  sys::SetMessageHook(nullptr);
  EXPECT_TRUE(dialogs.exceptions.empty());
}

TEST_F(PrintTest, CloseSetsField235) {
  set_slot(1, "40   *00");
  sys::PutSysField(235, "ABCDEFGHIJ", "");
  ASSERT_EQ(open(), 0);
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(sys::ChainCommon.SysCtlRecord.substr(234 * 10, 10), "ABCDEFGH0 ");
  sys::PutSysField(235, "", "");
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(sys::ChainCommon.SysCtlRecord.substr(234 * 10, 10), "0         ");
  EXPECT_EQ(lib::print::PrinterState.channel, 0);
  EXPECT_EQ(lib::print::PrinterState.device, "");
}

}  // namespace
