// ports.h: the printer ports LPT1-LPT3 and the serial ports COM1-COM4 on
// Linux, each sent to a host target by setting, and the network print
// commands (CAPTURE, SPOOL, ENDCAP, ENDSPOOL, NPRINT) parsed and emulated
// by redirecting a printer port to a queue target, never run in a shell.
// The DOS layer reaches the devices through the table attach_to_dos fills
// (platform/dos lies below this layer).
//
// Results are device-error numbers: 0 done, 24 time-out, 25 device fault,
// 27 out of paper, 57 I/O error, 61 disk full, 68 device unavailable;
// 5 for a network command that is refused.
//
// Settings (environment), read at every open:
//   TXLPT1..TXLPT3, TXCOM1..TXCOM4  the target of a device:
//       file:<host path>     the file, emptied at the start of every job
//       append:<host path>   the file, every job added at its end
//       spool:<host dir>     every job written unnamed in the folder (the
//                            whole-file writer of platform/dos), named at
//                            close with the number after the highest there:
//                            "J0000001.LP1" (".LP2", ".CO1", ...)
//       pipe:<program> <arguments>  every job piped into a program started
//                            with that argument vector (split at blanks;
//                            a part in '' or "" keeps its blanks, no other
//                            shell syntax; a quote left open names no
//                            target; the program is looked up in PATH), no shell:
//                            "pipe:lp -d office" prints on a CUPS queue;
//                            the program's own output is discarded
//       null                 discarded
//     Unset: spool into the installation's spool directory.
//   TXSPOOLDIR  that spool directory; unset: "SPOOL" in the root of drive
//     C: (made when missing).
//   TXQUEUES  the targets of the network queues: "OFFICE=pipe:lp -d
//     office;LASER=spool:/srv/spool/laser"; the name "*" serves every queue
//     not listed. A queue with no target spools into the spool directory
//     (job files ".NET").
//   TXPORTFAULT  fault injection for tests: "LPT1:3=27x2,5=61;COM1:3=24x4"
//     makes the 3rd write of every LPT1 job fail with 27 twice before it
//     goes through, and its 5th fail with 61 once. Writes are counted from
//     the open of the job; a failing write delivers nothing. On a serial
//     port every character is a write.
//   TXPORTJOURNAL  a host file that receives one line per network command:
//     the command as given, " -> ", and what was done.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::ports {

// ---------------------------------------------------------- the devices
// Opens a job on device ("LPT1" to "LPT3", "COM1" to "COM4"). 0 with a
// handle, 68 for an unknown device or a target that cannot be reached.
[[nodiscard]] int open_device(std::string_view device, int& handle) noexcept;
// Writes bytes to the job. A serial port takes them one character at a
// time and stops at the first that fails; the bytes before it are
// delivered. 0 or a device-error number.
[[nodiscard]] int write_device(int handle, std::string_view bytes) noexcept;
// Ends the job: a file is closed, a spool job renamed to its job file, a
// pipe closed and its program waited for (25 when it failed). 0, 25, 57,
// 61, or 52 for a handle that is not open.
[[nodiscard]] int close_device(int handle) noexcept;
// Installs open_device, write_device and close_device as the DOS layer's
// device services. Idempotent.
void attach_to_dos() noexcept;

// ------------------------------------------------- network print commands
enum class NetVerb { kCapture, kSpool, kEndCap, kEndSpool, kNPrint };

struct NetCommand {
  NetVerb verb = NetVerb::kCapture;
  int lpt = 1;                       // L=n (1 to 3); the default is LPT1
  bool all = false;                  // ENDCAP ALL, ENDSPOOL ALL
  std::string queue;                 // Q=name, upper case; "" = the default
  std::string file;                  // NPRINT: the DOS path of the file
  std::vector<std::string> options;  // options kept but not acted on (NB, TI=5, ...)
};

// Parses a command line as a printer slot holds it ("CAPTURE L=1
// Q=PRINTQ_0 NB TI=5 >NUL"). Words are split at blanks; options may have
// a leading "/"; a redirection to NUL is dropped. 0, or 5 with a message
// for an unknown verb, a bad option, or a redirection elsewhere.
[[nodiscard]] int parse_net_command(std::string_view line, NetCommand& out,
                                    std::string& message) noexcept;
// Parses and emulates a command: CAPTURE and SPOOL send the printer port
// to the queue's target until ENDCAP or ENDSPOOL; NPRINT sends a DOS file
// to the queue's target as one job. Every command, refused or not, is
// recorded in the journal. 0, 5 (refused, with message), or the error of
// NPRINT's file or target.
[[nodiscard]] int run_net_command(std::string_view line, std::string& message) noexcept;
// Ends every capture (tests; a new program starts with none).
void end_all_captures() noexcept;

}  // namespace platform::ports
