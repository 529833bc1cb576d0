// network.cpp: the network print commands of the printer slots, parsed
// and emulated, never run: CAPTURE and SPOOL send a printer port to a
// queue's target, ENDCAP and ENDSPOOL give it back, NPRINT sends a file
// to a queue. Every command is written to the journal (TXPORTJOURNAL).
// The targets themselves are targets.cpp.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"
#include "platform/ports/ports.h"
#include "platform/ports/ports_internal.h"

namespace platform::ports {
namespace {

// Capture state of one printer port. The flag is kept apart from the name because an empty queue
// is a valid capture, to the default queue; a default-constructed entry means not captured.
struct Capture {
  bool on = false;
  std::string queue;
};
// Changed by run_net_command and end_all_captures, read through captured_queue when a device is
// opened. A job already open keeps the target it was opened with.
std::array<Capture, 4> g_captures;  // LPT1 to LPT3 (index 0 unused)

// Converts a to z only, whatever the locale; other bytes pass unchanged. queue_target folds the
// TXQUEUES names the same way, so Q=office finds an entry "Office=...".
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return out;
}

// Takes a redirection off the line: "> NUL" (also ">>", "NUL:") is
// dropped; anything else is refused, since no output goes to a file here.
bool strip_redirection(std::string& line, std::string& message) {
  // Tested before ">", so a line holding both an input redirection and ">NUL" is refused too.
  const size_t in = line.find_first_of("<|");
  if (in != std::string::npos) {
    message = "Network print command refused: no input redirection or pipe";
    return false;
  }
  const size_t gt = line.find('>');
  if (gt == std::string::npos) return true;
  // Everything after the first ">" counts as the target. ">> nul:" leaves "> nul:", then " nul:",
  // then "NUL:" and passes; ">NUL L=2" leaves "NUL L=2" and is refused, so options must stand
  // before the redirection.
  std::string target = line.substr(gt + 1);
  while (!target.empty() && target.front() == '>') target.erase(0, 1);
  const size_t first = target.find_first_not_of(" \t");
  const size_t last = target.find_last_not_of(" \t");
  target = first == std::string::npos ? "" : upper(target.substr(first, last - first + 1));
  if (target != "NUL" && target != "NUL:") {
    message = "Network print command refused: output may only be sent to NUL";
    return false;
  }
  line.erase(gt);
  return true;
}

std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // With blanks at the end of the line, i is already at the end here, so end equals i and no
    // empty word is added. take_option relies on that when it looks at word.front().
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > i) words.emplace_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

// The verb of the first word, which may carry a path and an extension
// ("F:\PUBLIC\CAPTURE.EXE").
bool verb_of(const std::string& word, NetVerb& verb) {
  std::string name = upper(word);
  // The path goes before the extension, so a dot in a folder name does no harm:
  // "F:\NET.40\CAPTURE.EXE" becomes "CAPTURE.EXE", then "CAPTURE".
  const size_t sep = name.find_last_of("\\/:");
  if (sep != std::string::npos) name.erase(0, sep + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  static const std::pair<const char*, NetVerb> kVerbs[] = {{"CAPTURE", NetVerb::kCapture},
                                                           {"SPOOL", NetVerb::kSpool},
                                                           {"ENDCAP", NetVerb::kEndCap},
                                                           {"ENDSPOOL", NetVerb::kEndSpool},
                                                           {"NPRINT", NetVerb::kNPrint}};
  for (const auto& [text, v] : kVerbs) {
    if (name == text) {
      verb = v;
      return true;
    }
  }
  return false;
}

// One option word; false with a message for one that cannot hold.
bool take_option(const std::string& word, bool first_plain, NetCommand& out, std::string& message) {
  std::string w = word;
  if (!w.empty() && w.front() == '/') w.erase(0, 1);
  const std::string u = upper(w);
  const size_t eq = u.find('=');
  // Without "=", eq is npos and the key is the whole word; a bare "L" or "Q" therefore ends up
  // among the options.
  const std::string key = u.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : u.substr(eq + 1);
  if (eq != std::string::npos && (key == "L" || key == "LOCAL")) {
    // Exactly one digit from 1 to 3, so "L=2" gives 2 while "L=02" is refused. run_net_command
    // indexes g_captures with this number unchecked.
    if (value.size() != 1 || value[0] < '1' || value[0] > '3') {
      message = "Network print command refused: printer port must be L=1 to L=3";
      return false;
    }
    out.lpt = value[0] - '0';
  } else if (eq != std::string::npos && (key == "Q" || key == "QUEUE")) {
    if (value.empty()) {
      message = "Network print command refused: no queue name after Q=";
      return false;
    }
    out.queue = value;
  } else if (u == "ALL" && (out.verb == NetVerb::kEndCap || out.verb == NetVerb::kEndSpool)) {
    out.all = true;
  } else if (first_plain && out.verb == NetVerb::kNPrint && word.front() != '/') {
    // Keeps the word as typed, not the upper-case copy. Only the first plain word becomes the
    // file; later ones fall through to the options.
    out.file = word;
  } else {
    out.options.push_back(u);
  }
  return true;
}

// Does nothing when the setting is missing or empty, and a journal that cannot be opened does not
// affect the command's result.
void journal(std::string_view line, std::string_view effect) {
  const char* path = std::getenv("TXPORTJOURNAL");
  if (path == nullptr || *path == '\0') return;
  std::string text;
  // A control character, such as a line break inside the command, becomes "?" so that it cannot
  // split the entry.
  for (char c : line) text += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
  text += " -> ";
  text += effect;
  text += "\n";
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

std::string port_name(int lpt) {
  return "LPT" + std::to_string(lpt);
}

std::string queue_label(const std::string& queue) {
  return queue.empty() ? "the default queue" : "queue " + queue;
}

// NPRINT: the DOS file, whole, as one job on the queue's target.
int print_file(const NetCommand& cmd, std::string& effect) {
  const int file_no = dos::free_file();
  if (file_no == 0) return 67;
  // Each step from here runs only while rc is 0, so the first error is the one reported. The file
  // is read completely before a job is opened; a file error thus creates no job.
  int rc = dos::open_file(file_no, cmd.file, dos::kModeBinary | 0x0100, 0);
  int64_t size = 0;
  std::string bytes;
  if (rc == 0) rc = dos::file_size(file_no, size);
  if (rc == 0) rc = dos::read_at(file_no, 0, static_cast<size_t>(size), bytes);
  // Asks is_open rather than rc, since the size or read step can fail after the open succeeded.
  if (dos::is_open(file_no)) (void)dos::close_file(file_no);
  detail::Target target;
  detail::Job job;
  if (rc == 0) rc = detail::queue_target(cmd.queue, target);
  if (rc == 0) rc = detail::job_open(target, "NET", job);
  if (rc == 0) {
    rc = detail::job_write(job, bytes);
    // The job is closed even after a failed write, to release its descriptor and wait for a pipe's
    // program. The write error takes precedence over the close error.
    const int close_rc = detail::job_close(job);
    if (rc == 0) rc = close_rc;
  }
  effect = rc == 0 ? cmd.file + " sent to " + queue_label(cmd.queue)
                   : cmd.file + " not printed, error " + std::to_string(rc);
  return rc;
}

}  // namespace

namespace detail {

// The range is checked before the table is indexed. When false, queue is left untouched; true with
// an empty name means the default queue.
bool captured_queue(int lpt, std::string& queue) {
  if (lpt < 1 || lpt > 3 || !g_captures[static_cast<size_t>(lpt)].on) return false;
  queue = g_captures[static_cast<size_t>(lpt)].queue;
  return true;
}

}  // namespace detail

int parse_net_command(std::string_view line, NetCommand& out, std::string& message) noexcept {
  try {
    out = NetCommand();
    message.clear();
    // Trailing NULs must go as well as blanks: words_of does not split at them, and one after
    // ">NUL" would make the target differ from "NUL".
    std::string text(line);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    if (!strip_redirection(text, message)) return 5;
    const std::vector<std::string> words = words_of(text);
    if (words.empty()) {
      message = "Network print command refused: the command is empty";
      return 5;
    }
    // The verb is set before the options are read, because take_option consults it for ALL and for
    // the file name.
    if (!verb_of(words[0], out.verb)) {
      message = "Network print command refused: unknown command " + upper(words[0]);
      return 5;
    }
    for (size_t i = 1; i < words.size(); ++i) {
      if (!take_option(words[i], out.file.empty(), out, message)) return 5;
    }
    // Checked after all words, since the file may follow options, as in "NPRINT Q=LASER
    // REPORT.TXT".
    if (out.verb == NetVerb::kNPrint && out.file.empty()) {
      message = "Network print command refused: NPRINT names no file";
      return 5;
    }
    return 0;
  } catch (...) {
    message = "Network print command refused: out of memory";
    return 5;
  }
}

int run_net_command(std::string_view line, std::string& message) noexcept {
  try {
    NetCommand cmd;
    int rc = parse_net_command(line, cmd, message);
    std::string effect;
    if (rc != 0) {
      // A refused command is journalled and returns before any capture is touched.
      journal(line, "refused: " + message);
      return rc;
    }
    Capture& cap = g_captures[static_cast<size_t>(cmd.lpt)];
    switch (cmd.verb) {
      case NetVerb::kCapture:
      case NetVerb::kSpool:
        cap.on = true;
        // A second CAPTURE of the same port replaces the first; without Q= the name is empty and
        // selects the default queue.
        cap.queue = cmd.queue;
        effect = port_name(cmd.lpt) + " captured to " + queue_label(cmd.queue);
        break;
      case NetVerb::kEndCap:
      case NetVerb::kEndSpool:
        // ALL takes precedence over any L= on the line.
        if (cmd.all) {
          end_all_captures();
          effect = "every capture ended";
        } else {
          cap = Capture();
          effect = port_name(cmd.lpt) + " capture ended";
        }
        break;
      case NetVerb::kNPrint:
        rc = print_file(cmd, effect);
        if (rc != 0) message = "Network print command failed: " + effect;
        break;
    }
    journal(line, effect);
    return rc;
  } catch (...) {
    return 7;
  }
}

void end_all_captures() noexcept {
  for (Capture& c : g_captures) c = Capture();
}

}  // namespace platform::ports
