// Tests of the network print commands: the parser's table of accepted and
// refused lines, captures that send a printer port to a queue's target
// and back, NPRINT, and the journal.
#include "tests/platform/ports/ports_support.h"

namespace {

using namespace ports_test;
namespace ports = platform::ports;
using ports::NetVerb;

// Each row goes through the parser by itself and no port is touched. A refused row is checked only
// for its code 5 and the word "refused" in the message, so its verb, port, queue and file columns
// are fillers that nothing compares.
TEST(NetCommandParser, AcceptedAndRefusedLines) {
  struct Case {
    const char* line;
    int rc;
    NetVerb verb;
    int lpt;
    const char* queue;
    const char* file;
  };
  const Case cases[] = {
      {"CAPTURE L=1 Q=PRINTQ_0 NB TI=5 >NUL", 0, NetVerb::kCapture, 1, "PRINTQ_0", ""},
      {"capture /l=2 /q=laser", 0, NetVerb::kCapture, 2, "LASER", ""},
      {"F:\\PUBLIC\\CAPTURE.EXE LOCAL=3 QUEUE=Q1", 0, NetVerb::kCapture, 3, "Q1", ""},
      {"SPOOL Q=OFFICE > nul", 0, NetVerb::kSpool, 1, "OFFICE", ""},
      {"ENDCAP>NUL", 0, NetVerb::kEndCap, 1, "", ""},
      {"ENDSPOOL L=2", 0, NetVerb::kEndSpool, 2, "", ""},
      {"NPRINT C:\\X\\WKOUTP01.P12 Q=LASER NB", 0, NetVerb::kNPrint, 1, "LASER",
       "C:\\X\\WKOUTP01.P12"},
      {"CAPTURE L=1\0\0\0", 0, NetVerb::kCapture, 1, "", ""},     // NUL padding
      {"FORMAT C:", 5, NetVerb::kCapture, 1, "", ""},             // unknown verb
      {"CAPTUREX L=1", 5, NetVerb::kCapture, 1, "", ""},          //
      {"", 5, NetVerb::kCapture, 1, "", ""},                      // empty
      {"CAPTURE L=4", 5, NetVerb::kCapture, 1, "", ""},           // no LPT4
      {"CAPTURE L=", 5, NetVerb::kCapture, 1, "", ""},            //
      {"CAPTURE Q=", 5, NetVerb::kCapture, 1, "", ""},            //
      {"CAPTURE >C:\\LOG.TXT", 5, NetVerb::kCapture, 1, "", ""},  // output to a file
      {"CAPTURE | DEL *.*", 5, NetVerb::kCapture, 1, "", ""},     // a pipe
      {"CAPTURE < KEYS", 5, NetVerb::kCapture, 1, "", ""},        //
      {"NPRINT Q=LASER", 5, NetVerb::kNPrint, 1, "", ""},         // no file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ports::NetCommand cmd;
    std::string message;
    // A const char* ends at its first NUL, so the padding written in the table is lost on the way
    // to std::string. The row is found again by its text, "CAPTURE L=1", and three NULs are put
    // back; changing that row's text without changing this one would drop the padding case
    // unnoticed.
    const std::string line =
        std::string(c.line) +
        (std::string(c.line) == "CAPTURE L=1" ? std::string(3, '\0') : std::string());
    // A wrong code ends the whole test here, so the rows after it do not run.
    ASSERT_EQ(ports::parse_net_command(line, cmd, message), c.rc);
    if (c.rc != 0) {
      EXPECT_NE(message.find("refused"), std::string::npos);
      continue;
    }
    EXPECT_EQ(cmd.verb, c.verb);
    // Without L= the port is 1, as in "ENDCAP>NUL".
    EXPECT_EQ(cmd.lpt, c.lpt);
    // Queue names come back in upper case: "/q=laser" gives LASER.
    EXPECT_EQ(cmd.queue, c.queue);
    EXPECT_EQ(cmd.file, c.file);
  }
  ports::NetCommand cmd;
  std::string message;
  ASSERT_EQ(ports::parse_net_command("FORMAT C:", cmd, message), 5);
  EXPECT_EQ(message, "Network print command refused: unknown command FORMAT");
  ASSERT_EQ(ports::parse_net_command("ENDCAP ALL", cmd, message), 0);
  EXPECT_TRUE(cmd.all);
}

// The same port prints three times, and the file each job lands in shows where LPT1 pointed at
// that moment: the queue's target, its own local target, then the target for unlisted queues.
TEST_F(PortsTest, ACaptureSendsThePortToItsQueueUntilEndcap) {
  setenv("TXLPT1", ("file:" + path("local.prn")).c_str(), 1);
  setenv("TXQUEUES", ("LASER=file:" + path("laser.prn") + ";*=file:" + path("other.prn")).c_str(),
         1);
  setenv("TXPORTJOURNAL", path("journal.txt").c_str(), 1);
  std::string message;
  ASSERT_EQ(ports::run_net_command("CAPTURE L=1 Q=laser NB TI=5 >NUL", message), 0);
  ASSERT_EQ(job("LPT1", "captured"), 0);
  ASSERT_EQ(ports::run_net_command("ENDCAP>NUL", message), 0);
  ASSERT_EQ(job("LPT1", "local"), 0);
  // No L= here, so LPT1 is captured again. UNLISTED has no entry of its own in TXQUEUES and falls
  // to the "*" target, other.prn.
  ASSERT_EQ(ports::run_net_command("SPOOL Q=UNLISTED", message), 0);
  ASSERT_EQ(job("LPT1", "default queue"), 0);
  ASSERT_EQ(ports::run_net_command("ENDSPOOL ALL", message), 0);
  EXPECT_EQ(ports::run_net_command("DEL *.*", message), 5);
  EXPECT_EQ(read("laser.prn"), "captured");
  EXPECT_EQ(read("local.prn"), "local");
  EXPECT_EQ(read("other.prn"), "default queue");
  // One line per command in the order run, the refused one too; the three print jobs add none. The
  // command is kept as typed, while the queue after the arrow is in upper case.
  EXPECT_EQ(read("journal.txt"),
            "CAPTURE L=1 Q=laser NB TI=5 >NUL -> LPT1 captured to queue LASER\n"
            "ENDCAP>NUL -> LPT1 capture ended\n"
            "SPOOL Q=UNLISTED -> LPT1 captured to queue UNLISTED\n"
            "ENDSPOOL ALL -> every capture ended\n"
            "DEL *.* -> refused: Network print command refused: unknown command DEL\n");
}

TEST_F(PortsTest, NprintSendsADosFileToTheQueue) {
  // The temporary stream closes at the end of this statement, so the report is on disk before
  // NPRINT opens it.
  std::ofstream(root_ / "c/WKOUTP01.P12", std::ios::binary) << "report\r\n\f";
  setenv("TXQUEUES", ("*=append:" + path("queue.prn")).c_str(), 1);
  std::string message;
  ASSERT_EQ(ports::run_net_command("NPRINT C:\\WKOUTP01.P12 Q=LASER NB", message), 0);
  EXPECT_EQ(read("queue.prn"), "report\r\n\f");
  // The line itself parses, so the answer is 53 for the file that is not there, not the parser's
  // 5.
  EXPECT_EQ(ports::run_net_command("NPRINT C:\\MISSING.P12", message), 53);
  EXPECT_NE(message.find("MISSING"), std::string::npos);
  // Without TXQUEUES the job is spooled.
  unsetenv("TXQUEUES");
  // This job gets spool number 1 although two NPRINT commands ran before it: the one sent to a
  // queue target and the one that failed took no number.
  ASSERT_EQ(ports::run_net_command("NPRINT C:\\WKOUTP01.P12", message), 0);
  EXPECT_EQ(read("c/SPOOL/J0000001.NET"), "report\r\n\f");
}

}  // namespace
