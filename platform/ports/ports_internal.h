// ports_internal.h: what the files of platform/ports share: the targets
// and their jobs (targets.cpp), and the capture table the network
// commands change and the devices read (network.cpp).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace platform::ports::detail {

enum class TargetKind { kFile, kAppend, kSpool, kPipe, kNull };

struct Target {
  TargetKind kind = TargetKind::kNull;
  std::string path;               // file, or spool folder
  std::vector<std::string> argv;  // pipe: program and arguments
};

// Parses a target text ("file:/x", "append:/x", "spool:/d", "pipe:lp -d q",
// "null"). 0, or 68 for a text that names no target.
int parse_target(std::string_view text, Target& out);
// The installation's spool directory (TXSPOOLDIR, else SPOOL in the root
// of drive C:), made when missing. 0 or 68.
int spool_dir(std::string& dir);
// The target of a device ("LPT1") from its setting, or the default spool.
int device_target(std::string_view device, Target& out);
// The target of a network queue (TXQUEUES), or the default spool.
int queue_target(std::string_view queue, Target& out);

// One job on a target.
struct Job {
  TargetKind kind = TargetKind::kNull;
  int fd = -1;
  pid_t pid = -1;                          // pipe: the program
  std::shared_ptr<dos::FileWriter> spool;  // spool: the job being written, unnamed
  std::string spool_folder;                // spool: where the job file goes
  std::string job_extension;               // spool: "LP1", "CO1", "NET"
};
// 0 or 68. extension names the job files of a spool target.
int job_open(const Target& target, std::string_view extension, Job& job);
// 0 or a device-error number; on an error nothing more of bytes is sent.
int job_write(Job& job, std::string_view bytes);
int job_close(Job& job);

// The device-error number of a host errno while writing.
int write_error(int host_errno);

// The queue LPTn (1 to 3) is captured to; false when it is not captured.
bool captured_queue(int lpt, std::string& queue);

}  // namespace platform::ports::detail
