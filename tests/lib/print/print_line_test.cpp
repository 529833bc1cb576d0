// Tests of PrintLine: the bytes of each mode, the device-error dialogs by
// injected faults (prompt, retry, refusal, what later lines do), disk
// full, the serial port's time-outs, and Esc between lines.
#include "platform/dos/dos.h"
#include "tests/lib/print/print_fixture.h"

namespace {

using namespace print_test;
using lib::print::PrinterState;
using lib::print::PrintLine;

// The tests print through slot 1 or to a named file, and close the printer before they compare the
// bytes that arrived.
class PrintLineTest : public PrintTest {
 protected:
  void SetUp() override {
    // The base must run first: it blanks the control record, and a slot set earlier would be lost.
    PrintTest::SetUp();
    set_slot(1, "40   *00");  // LPT1, no initialisation
  }
  // The last two characters choose the port: in these tests 00 prints to LPT1, 11 to LPT2 and 13
  // to COM1. A failed assertion here leaves only this helper, not the calling test.
  void open_port(const char* slot) {
    set_slot(1, slot);
    ASSERT_EQ(open(), 0);
  }
};

// Mode 0 trims trailing blanks and ends with CR LF, mode 3 trims and ends with CR alone, and mode
// 2 sends the text untouched. Mode 1 adds no line end, so an empty text leaves no bytes.
TEST_F(PrintLineTest, BytesOfEachMode) {
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(PrintLine("three blanks   ", 0), 0);
  EXPECT_EQ(PrintLine("cr only  ", 3), 0);
  EXPECT_EQ(PrintLine("", 1), 0);  // nothing written
  EXPECT_EQ(PrintLine(" raw  ", 2), 0);
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(read("LPT1"), "three blanks\r\ncr only\r raw  ");
}

TEST_F(PrintLineTest, DeviceErrorsAskAndRetryTheWholeLine) {
  struct Case {
    int error;
    const char* prompt;
  };
  const Case cases[] = {
      {24, "Device time-out ( 24) -- lost connection.  Continue?"},
      {25, "Device fault ( 25) -- lost connection.  Continue?"},
      {27, "Printer out of paper or not on-line ( 27).  Continue?"},
      {68, "Device Unavailable ( 68).  Continue?"},
      {71, "Print Spooler Stopped -- Please Check the Printer. ( 71).  Continue?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The second write to LPT1 fails twice with the given error. "one" passes, "two" fails at two
    // attempts and gets through on the third, hence two questions and a single copy of "two" in
    // the file.
    setenv("TXPORTFAULT", ("LPT1:2=" + std::to_string(c.error) + "x2").c_str(), 1);
    dialogs = Dialogs{};
    dialogs.answers = {"Y", "Y"};
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(PrintLine("one", 0), 0);
    EXPECT_EQ(PrintLine("two", 0), 0);  // fails twice, the operator retries
    ASSERT_EQ(close_printer(), 0);
    EXPECT_EQ(dialogs.asked, std::vector<std::string>(2, c.prompt));
    EXPECT_EQ(read("LPT1"), "one\r\ntwo\r\n");
  }
}

TEST_F(PrintLineTest, DecliningSendsTheRestOfTheJobToNul) {
  setenv("TXPORTFAULT", "LPT1:2=27", 1);
  dialogs.answers = {"N"};
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(PrintLine("one", 0), 0);
  // Only the refused line reports -1. The device then becomes NUL, so later lines return 0 without
  // a second question.
  EXPECT_EQ(PrintLine("two", 0), -1);
  EXPECT_EQ(PrinterState.device, "NUL");
  EXPECT_EQ(PrintLine("three", 0), 0);  // as if written
  EXPECT_EQ(PrintLine("four", 0), 0);
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(read("LPT1"), "one\r\n");
  EXPECT_EQ(dialogs.asked.size(), 1u);
}

TEST_F(PrintLineTest, FatalDiskFullAndOtherErrors) {
  // Neither error is put to the operator: both raise a program exception and come back as the
  // result, 57 with the fatal text and 99 with the general one.
  setenv("TXPORTFAULT", "LPT1:1=57;LPT2:1=99", 1);
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(PrintLine("x", 0), 57);
  EXPECT_EQ(dialogs.exceptions, std::vector<std::string>{"Fatal Device I/O Error|57|PrintLine%"});
  ASSERT_EQ(close_printer(), 0);
  open_port("40   *11");
  EXPECT_EQ(PrintLine("x", 0), 99);
  EXPECT_EQ(dialogs.exceptions.back(), "Error printing|99|PrintLine%");
  ASSERT_EQ(close_printer(), 0);
  // A full disk under a file target.
  if (fs::exists("/dev/full")) {
    // The injected fault has to go, or it would strike the first write before the full disk could.
    unsetenv("TXPORTFAULT");
    setenv("TXLPT1", "append:/dev/full", 1);
    open_port("40   *00");
    EXPECT_EQ(PrintLine("x", 0), -1);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Disk Full -- LPT1:BIN"});
    EXPECT_EQ(PrintLine("later", 0), 0);
    ASSERT_EQ(close_printer(), 0);
  }
}

TEST_F(PrintLineTest, DiskFullWhileWritingAReportFile) {
  ASSERT_EQ(open("D", 10, 6, "C:\\VELTAX\\PTWK92\\REPORT.TMP", 2), 0);
  ASSERT_EQ(PrintLine("kept", 0), 0);
  // The host write is replaced only after "kept" has gone out, so the failure falls on the second
  // line alone.
  platform::dos::host_calls().write = [](int, const void*, unsigned long) -> long {
    errno = ENOSPC;
    return -1;
  };
  EXPECT_EQ(PrintLine("lost", 0), -1);
  // Writing works again from here. That "dropped" is still missing from the file shows that the
  // job stays discarded after a full disk, not that its write failed too.
  platform::dos::reset_host_calls();
  EXPECT_EQ(PrintLine("dropped", 0), 0);
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Disk Full -- C:\\VELTAX\\PTWK92\\REPORT.TMP"});
  EXPECT_EQ(read("c/VELTAX/PTWK92/REPORT.TMP"), "kept\r\n");
}

TEST_F(PrintLineTest, SerialTimeOutsResumeAtTheCharacterThatFailed) {
  // The third write is the letter c, because a serial port is written one character at a time. It
  // fails four times and passes on the fifth attempt, with a and b not sent again.
  setenv("TXPORTFAULT", "COM1:3=24x4", 1);
  open_port("40   *13");
  EXPECT_EQ(PrintLine("abcde", 1), 0);  // no dialog: the third is written again
  EXPECT_TRUE(dialogs.asked.empty());
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(read("COM1"), "abcde");
  // Another device error on a serial port asks, and "Y" writes the same
  // character again.
  setenv("TXPORTFAULT", "COM1:2=25", 1);
  dialogs.answers = {"Y"};
  open_port("40   *13");
  EXPECT_EQ(PrintLine("xyz", 1), 0);
  EXPECT_EQ(dialogs.asked,
            std::vector<std::string>{"Device fault ( 25) -- lost connection.  Continue?"});
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(read("COM1"), "xyz");
  dialogs = Dialogs{};
  // Esc during the time-outs, and the operator stops.
  setenv("TXPORTFAULT", "COM1:3=24x1000", 1);
  // The first poll finds no key and the second finds Esc, which brings up the question while c is
  // still timing out. The refusal leaves "ab" in the file.
  dialogs.keys = {"", "\x1b"};
  dialogs.answers = {"N"};
  open_port("40   *13");
  EXPECT_EQ(PrintLine("abcde", 1), -1);
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"Continue Printing?"});
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(read("COM1"), "ab");
}

TEST_F(PrintLineTest, WithoutAnOperatorSerialTimeOutsEnd) {
  // With this field filled no question is asked, and the time-outs end by the clock instead.
  lib::system::PutSysField(98, "1234", "");
  static int64_t fake_ms = 0;
  fake_ms = 0;
  lib::print::PrintDialogs d = lib::print::print_dialogs();
  // Each reading moves the clock on by one second, so the limit is reached without real waiting.
  // The counter is static because the callback cannot capture a local variable.
  d.clock_ms = []() noexcept { return fake_ms += 1000; };
  lib::print::SetPrintDialogs(d);
  setenv("TXPORTFAULT", "COM1:2=24x100000", 1);
  open_port("40   *13");
  // The error number itself is returned here, unlike the -1 of an operator's refusal, but the
  // device becomes NUL in the same way.
  EXPECT_EQ(PrintLine("abc", 1), 24);
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_EQ(PrinterState.device, "NUL");
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(read("COM1"), "a");
}

TEST_F(PrintLineTest, EscBetweenLinesAsksToContinue) {
  ASSERT_EQ(open(), 0);
  dialogs.keys = {"\x1b"};
  dialogs.answers = {"Y"};
  EXPECT_EQ(PrintLine("one", 0), 0);
  // The x is taken at "two" and asks nothing; Esc stays queued until "three".
  dialogs.keys = {"x", "\x1b"};  // only one key is read per line
  EXPECT_EQ(PrintLine("two", 0), 0);
  dialogs.answers = {"N"};
  // The key is looked at after the line has been written, so "three" is in the file although its
  // call returns -1. Only "four" is lost.
  EXPECT_EQ(PrintLine("three", 0), -1);
  EXPECT_EQ(PrintLine("four", 0), 0);
  ASSERT_EQ(close_printer(), 0);
  EXPECT_EQ(read("LPT1"), "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(dialogs.asked, std::vector<std::string>(2, "Continue Printing?"));
}

}  // namespace
