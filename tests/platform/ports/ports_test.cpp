// Tests of the port targets (file, append, spool, pipe, null, the default
// spool), fault injection with the exact bytes delivered, the serial port
// character by character, and the DOS layer's devices reaching them.
#include <fcntl.h>
#include <sys/wait.h>

#include "platform/ports/ports_internal.h"
#include "tests/platform/ports/ports_support.h"

namespace {

using namespace ports_test;
namespace ports = platform::ports;
namespace dos = platform::dos;

// Each call of job opens and closes the device once, so two calls are two jobs. That is what
// separates the targets: file: keeps only the last job, append: joins them.
TEST_F(PortsTest, FileAndAppendTargets) {
  setenv("TXLPT1", ("file:" + path("out.prn")).c_str(), 1);
  setenv("TXLPT2", ("append:" + path("all.prn")).c_str(), 1);
  ASSERT_EQ(job("LPT1", "first"), 0);
  ASSERT_EQ(job("LPT1", "second"), 0);
  EXPECT_EQ(read("out.prn"), "second");  // emptied per job
  ASSERT_EQ(job("LPT2", "one;"), 0);
  ASSERT_EQ(job("LPT2", "two"), 0);
  EXPECT_EQ(read("all.prn"), "one;two");
  setenv("TXLPT3", "null", 1);
  EXPECT_EQ(job("LPT3", "gone"), 0);
}

TEST_F(PortsTest, SpoolJobsAreNumberedAtClose) {
  setenv("TXCOM2", ("spool:" + path("spool")).c_str(), 1);
  fs::create_directories(root_ / "spool");
  int h = -1;
  ASSERT_EQ(ports::open_device("COM2", h), 0);
  ASSERT_EQ(ports::write_device(h, "job one"), 0);
  // The name is the job number in seven digits, with an extension made of the device's first two
  // letters and its port digit: COM2 gives CO2, LPT1 gives LP1.
  EXPECT_FALSE(fs::exists(root_ / "spool/J0000001.CO2"));  // not there before the close
  ASSERT_EQ(ports::close_device(h), 0);
  ASSERT_EQ(job("COM2", "job two"), 0);
  EXPECT_EQ(read("spool/J0000001.CO2"), "job one");
  EXPECT_EQ(read("spool/J0000002.CO2"), "job two");
  int files = 0;
  // Each regular file adds 1, so a leftover temporary file would raise the count above 2.
  for (const auto& e : fs::directory_iterator(root_ / "spool")) files += e.is_regular_file();
  EXPECT_EQ(files, 2);  // no temporary file left
}

// A new job takes the number after the highest in the folder: after an
// operator deleted early jobs the next one still sorts last, whatever
// extension the others have. A leftover temporary of a killed print with
// this process's number (the former ".J<pid>-<n>.tmp") blocks nothing.
TEST_F(PortsTest, ANewJobTakesTheNumberAfterTheHighest) {
  setenv("TXLPT1", ("spool:" + path("spool")).c_str(), 1);
  fs::create_directories(root_ / "spool");
  for (int n = 1; n <= 50; ++n) {
    std::ofstream(root_ / "spool" /
                  (".J" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp"))
        << "half a job";
  }
  std::ofstream(root_ / "spool/J0000007.CO1") << "old";
  std::ofstream(root_ / "spool/J0000003.LP1") << "old";
  std::ofstream(root_ / "spool/NOTES.TXT") << "not a job";
  ASSERT_EQ(job("LPT1", "eighth"), 0);
  ASSERT_EQ(job("LPT1", "ninth"), 0);
  EXPECT_EQ(read("spool/J0000008.LP1"), "eighth");
  EXPECT_EQ(read("spool/J0000009.LP1"), "ninth");
  EXPECT_FALSE(fs::exists(root_ / "spool/J0000001.LP1"));
  for (const auto& e : fs::directory_iterator(root_ / "spool"))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST_F(PortsTest, WithoutASettingJobsSpoolIntoTheInstallation) {
  ASSERT_EQ(job("LPT1", "default"), 0);
  // SetUp maps C: to the folder c and creates nothing below it, so the SPOOL folder has to come
  // from the port layer. The same holds for "elsewhere" below, where numbering starts again at 1.
  EXPECT_EQ(read("c/SPOOL/J0000001.LP1"), "default");
  setenv("TXSPOOLDIR", path("elsewhere").c_str(), 1);
  ASSERT_EQ(job("LPT2", "moved"), 0);
  EXPECT_EQ(read("elsewhere/J0000001.LP2"), "moved");
}

TEST_F(PortsTest, TwoProcessesSpoolingIntoOneFolderKeepEveryJob) {
  setenv("TXLPT1", ("spool:" + path("spool")).c_str(), 1);
  fs::create_directories(root_ / "spool");
  constexpr int kJobs = 20;
  // The child inherits the settings and the scratch folder, so both processes draw job numbers
  // from the same folder at the same time.
  const pid_t child = ::fork();
  if (child == 0) {
    int failed = 0;
    for (int i = 0; i < kJobs; ++i) failed += job("LPT1", "child") != 0;
    // _Exit ends the child without returning into GoogleTest. A plain return would run TearDown
    // there and delete the folder while the parent still uses it. The failure count, at most 20,
    // fits in an exit status.
    std::_Exit(failed);
  }
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(job("LPT1", "parent"), 0);
  int status = 0;
  // The files are counted only after the child has ended, when its last job is closed.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Jobs are told apart by content because the numbers of the two processes interleave. If both
  // took the same number, one file would replace the other and a count would fall below 20.
  int parent = 0, kid = 0;
  for (const auto& e : fs::directory_iterator(root_ / "spool")) {
    const std::string text = read_path(e.path());
    parent += text == "parent";
    kid += text == "child";
  }
  EXPECT_EQ(parent, kJobs);
  EXPECT_EQ(kid, kJobs);
}

TEST_F(PortsTest, PipeIntoAProgramWithoutAShell) {
  const std::string out = path("piped.txt");
  // Without if=, dd copies its standard input, which is the job, and status=none keeps its
  // statistics quiet. The file is read right after job returns, so the close has to wait until dd
  // has finished.
  setenv("TXLPT1", ("pipe:dd status=none of=" + out).c_str(), 1);
  ASSERT_EQ(job("LPT1", "to the queue\r\n"), 0);
  EXPECT_EQ(read("piped.txt"), "to the queue\r\n");
  // A shell's characters are plain arguments: nothing is run for them.
  setenv("TXLPT1", ("pipe:dd status=none of=" + out + ";touch " + path("ran")).c_str(), 1);
  // Split at the blanks, dd gets of= with ";touch" at the end of the file name, then the path as
  // an operand of its own. It refuses an operand without "=", so the job fails and no touch runs.
  EXPECT_NE(job("LPT1", "x"), 0);
  EXPECT_FALSE(fs::exists(root_ / "ran"));
  setenv("TXLPT1", "pipe:/no/such/program", 1);
  EXPECT_EQ(job("LPT1", "x"), 68);
  setenv("TXLPT1", "pipe:false", 1);
  EXPECT_EQ(job("LPT1", ""), 25);  // the program failed
}

// A pipe's words: blanks split them, except inside single or double
// quotes; no other shell syntax is read.
TEST_F(PortsTest, PipeArgumentsInQuotes) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* text;
    int rc;
    Words argv;
  };
  const Case cases[] = {
      {"pipe:lp -d office", 0, {"lp", "-d", "office"}},
      {"pipe:  lp\t-d   office  ", 0, {"lp", "-d", "office"}},
      {"pipe:lp -t \"Billing codes\"", 0, {"lp", "-t", "Billing codes"}},
      {"pipe:lp -t 'Billing codes' -d office", 0, {"lp", "-t", "Billing codes", "-d", "office"}},
      {"pipe:lp -t \"it's\" 'say \"hi\"'", 0, {"lp", "-t", "it's", "say \"hi\""}},
      {"pipe:lp -t\"Billing codes\"x", 0, {"lp", "-tBilling codesx"}},  // parts of one word
      {"pipe:lp -t '' -d q", 0, {"lp", "-t", "", "-d", "q"}},           // an empty argument
      {"pipe:lp $HOME a\\ b;x|y", 0, {"lp", "$HOME", "a\\", "b;x|y"}},  // nothing else is special
      {"pipe:lp -t 'Billing codes", 68, {}},                            // a quote left open
      {"pipe:lp -t \"x'", 68, {}},
      {"pipe:'' -d q", 68, {}},  // no program
      {"pipe:''", 68, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::ports::detail::Target t;
    EXPECT_EQ(platform::ports::detail::parse_target(c.text, t), c.rc);
    if (c.rc == 0) {
      EXPECT_EQ(t.argv, c.argv);
    }
  }
  // Through a program: a quoted file name with a blank is one argument.
  setenv("TXLPT1", ("pipe:dd status=none 'of=" + path("billing codes.txt") + "'").c_str(), 1);
  ASSERT_EQ(job("LPT1", "codes\r\n"), 0);
  EXPECT_EQ(read("billing codes.txt"), "codes\r\n");
}

// What the program prints itself ("request id is office-12" from lp, or
// its complaints) would land on the full-screen display: it goes nowhere.
TEST_F(PortsTest, APipedProgramsOwnOutputNeverReachesTheTerminal) {
  // Text still buffered from the test runner would otherwise be written after the redirection and
  // end up in the caught file.
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = ::dup(1), saved_err = ::dup(2);
  const std::string caught = path("terminal.txt");
  const int fd = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Checked before descriptors 1 and 2 are replaced, so a failure leaves the test with its normal
  // output.
  ASSERT_GE(fd, 0);
  ::dup2(fd, 1);
  ::dup2(fd, 2);
  setenv("TXLPT1", "pipe:dd status=none", 1);  // the job to its standard output
  // The results are only stored here and checked after the descriptors are restored; a failure
  // message printed now would go into terminal.txt and spoil the last check.
  const int copied = job("LPT1", "job text\r\n");
  setenv("TXLPT1", "pipe:dd bogus=1", 1);  // a complaint on standard error
  const int complained = job("LPT1", "");
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  ::close(fd);
  ::close(saved_out);
  ::close(saved_err);
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(complained, 25);
  EXPECT_EQ(read("terminal.txt"), "");
}

TEST_F(PortsTest, BadTargetsAndDevices) {
  int h = -1;
  // The empty string stands for an unset variable: that pass removes the setting again and expects
  // the default spool to open. The others are a missing path, an unknown kind, an argument to null
  // and a pipe with only blanks for a program.
  for (const char* bad : {"", "file:", "bogus:/x", "null:x", "pipe:   "}) {
    SCOPED_TRACE(bad);
    setenv("TXLPT1", bad, 1);
    if (*bad == '\0') unsetenv("TXLPT1");
    const int rc = ports::open_device("LPT1", h);
    if (*bad == '\0') {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(ports::close_device(h), 0);
    } else {
      EXPECT_EQ(rc, 68);
    }
  }
  EXPECT_EQ(ports::open_device("LPT4", h), 68);
  EXPECT_EQ(ports::write_device(99, "x"), 52);
  EXPECT_EQ(ports::close_device(-1), 52);
}

TEST_F(PortsTest, InjectedFaultsDeliverNothing) {
  setenv("TXLPT1", ("file:" + path("out.prn")).c_str(), 1);
  // Each entry is write=error, with xN for the number of failures. Only successful writes advance
  // the count: A is write 1, B fails twice with 27 and then passes as write 2, C uses up the
  // single 61 of write 3, and D passes as write 3. The file holds ABD.
  setenv("TXPORTFAULT", "LPT1:2=27x2,3=61;COM1:1=24", 1);
  int h = -1;
  ASSERT_EQ(ports::open_device("LPT1", h), 0);
  EXPECT_EQ(ports::write_device(h, "A"), 0);
  EXPECT_EQ(ports::write_device(h, "B"), 27);
  EXPECT_EQ(ports::write_device(h, "B"), 27);
  EXPECT_EQ(ports::write_device(h, "B"), 0);  // the third try goes through
  EXPECT_EQ(ports::write_device(h, "C"), 61);
  EXPECT_EQ(ports::write_device(h, "D"), 0);  // write 3 is now D
  ASSERT_EQ(ports::close_device(h), 0);
  EXPECT_EQ(read("out.prn"), "ABD");
  // Counted per job: the next job fails again.
  ASSERT_EQ(ports::open_device("LPT1", h), 0);
  EXPECT_EQ(ports::write_device(h, "A"), 0);
  EXPECT_EQ(ports::write_device(h, "B"), 27);
  ASSERT_EQ(ports::close_device(h), 0);
}

TEST_F(PortsTest, SerialPortsStopAtTheCharacterThatFailed) {
  setenv("TXCOM1", ("file:" + path("serial.prn")).c_str(), 1);
  // On a serial port the count runs over characters, not calls. The first call delivers a and b
  // and fails at c; the second try at c uses the other failure; "cde" then completes the file,
  // with no character lost or doubled.
  setenv("TXPORTFAULT", "COM1:3=24x2", 1);
  int h = -1;
  ASSERT_EQ(ports::open_device("COM1", h), 0);
  EXPECT_EQ(ports::write_device(h, "abcde"), 24);  // a and b delivered
  EXPECT_EQ(ports::write_device(h, "c"), 24);
  EXPECT_EQ(ports::write_device(h, "cde"), 0);
  ASSERT_EQ(ports::close_device(h), 0);
  EXPECT_EQ(read("serial.prn"), "abcde");
}

TEST_F(PortsTest, DiskFullOnAFileTarget) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Every write to /dev/full fails for lack of space, so job has to report 61 from either the
  // write or the close.
  setenv("TXLPT1", "append:/dev/full", 1);
  EXPECT_EQ(job("LPT1", "no room"), 61);
}

TEST_F(PortsTest, TheDosLayerReachesTheTargets) {
  setenv("TXLPT1", ("file:" + path("lpt1.prn")).c_str(), 1);
  setenv("TXCOM1", ("file:" + path("com1.prn")).c_str(), 1);
  ASSERT_EQ(dos::open_file(1, "LPT1:BIN", dos::kModeOutput, 0), 0);
  ASSERT_EQ(dos::open_file(2, "COM1:9600,N,8,1", dos::kModeOutput, 0), 0);
  // The last argument decides whether CR LF follows the text, as the two files read below show.
  EXPECT_EQ(dos::print_text(1, "to the printer", true), 0);
  EXPECT_EQ(dos::print_text(2, "to the serial port", false), 0);
  EXPECT_EQ(dos::close_file(1), 0);
  EXPECT_EQ(dos::close_file(2), 0);
  EXPECT_EQ(read("lpt1.prn"), "to the printer\r\n");
  EXPECT_EQ(read("com1.prn"), "to the serial port");
  // A device name must not fall through to the disk and create a file LPT1 on drive C:.
  EXPECT_FALSE(fs::exists(root_ / "c/LPT1"));
}

}  // namespace
