// devices.cpp: the open jobs of the printer and serial ports, the fault
// injection of TXPORTFAULT, and the device services handed to the DOS
// layer. Where each job goes is targets.cpp; a printer port captured by a
// network command goes to its queue (network.cpp).
#include <array>
#include <cstdlib>
#include <string>

#include "platform/dos/dos_devices.h"
#include "platform/ports/ports.h"
#include "platform/ports/ports_internal.h"

namespace platform::ports {
namespace {

using detail::Job;
using detail::Target;

// One fault rule: the write number (from 1) that fails, the error number,
// and how many more times it fails.
struct Fault {
  long write_no = 0;
  int error = 0;
  int times = 0;
};

struct OpenDevice {
  bool open = false;
  bool serial = false;
  Job job;
  long delivered = 0;  // writes delivered so far in this job
  std::vector<Fault> faults;
};

constexpr int kMaxHandles = 16;
std::array<OpenDevice, kMaxHandles> g_open;

long number(std::string_view text, bool& ok) {
  long v = 0;
  ok = !text.empty() && text.size() <= 9;
  for (char c : text) {
    if (c < '0' || c > '9') ok = false;
    v = v * 10 + (c - '0');
  }
  return ok ? v : 0;
}

// The rules of TXPORTFAULT for one device: "LPT1:3=27x2,5=61;COM1:...".
// A rule that cannot be read is passed over.
std::vector<Fault> faults_for(std::string_view device) {
  std::vector<Fault> out;
  const char* v = std::getenv("TXPORTFAULT");
  const std::string spec = v != nullptr ? v : "";
  size_t pos = 0;
  while (pos < spec.size()) {
    size_t end = spec.find(';', pos);
    if (end == std::string::npos) end = spec.size();
    const std::string_view part = std::string_view(spec).substr(pos, end - pos);
    pos = end + 1;
    const size_t colon = part.find(':');
    if (colon == std::string_view::npos || part.substr(0, colon) != device) continue;
    std::string_view rules = part.substr(colon + 1);
    while (!rules.empty()) {
      size_t comma = rules.find(',');
      const std::string_view rule = rules.substr(0, comma);
      rules = comma == std::string_view::npos ? std::string_view() : rules.substr(comma + 1);
      const size_t eq = rule.find('=');
      if (eq == std::string_view::npos) continue;
      const std::string_view rest = rule.substr(eq + 1);
      const size_t x = rest.find('x');
      bool ok1 = false, ok2 = false, ok3 = true;
      Fault f;
      f.write_no = number(rule.substr(0, eq), ok1);
      f.error = static_cast<int>(number(rest.substr(0, x), ok2));
      f.times = x == std::string_view::npos ? 1 : static_cast<int>(number(rest.substr(x + 1), ok3));
      if (ok1 && ok2 && ok3 && f.write_no > 0 && f.error > 0) out.push_back(f);
    }
  }
  return out;
}

// The error an injected fault gives the next write, or 0.
int injected(OpenDevice& d) {
  for (Fault& f : d.faults) {
    if (f.write_no == d.delivered + 1 && f.times > 0) {
      --f.times;
      return f.error;
    }
  }
  return 0;
}

int one_write(OpenDevice& d, std::string_view bytes) {
  const int fault = injected(d);
  if (fault != 0) return fault;  // delivers nothing
  const int rc = detail::job_write(d.job, bytes);
  if (rc == 0) ++d.delivered;
  return rc;
}

bool known_device(std::string_view device, bool& serial, int& lpt) {
  static constexpr std::string_view kDevices[] = {"LPT1", "LPT2", "LPT3", "COM1",
                                                  "COM2", "COM3", "COM4"};
  for (size_t i = 0; i < std::size(kDevices); ++i) {
    if (kDevices[i] == device) {
      serial = i >= 3;
      lpt = serial ? 0 : static_cast<int>(i) + 1;
      return true;
    }
  }
  return false;
}

OpenDevice* handle_of(int handle) {
  if (handle < 0 || handle >= kMaxHandles || !g_open[static_cast<size_t>(handle)].open) {
    return nullptr;
  }
  return &g_open[static_cast<size_t>(handle)];
}

}  // namespace

int open_device(std::string_view device, int& handle) noexcept {
  try {
    handle = -1;
    bool serial = false;
    int lpt = 0;
    if (!known_device(device, serial, lpt)) return 68;
    int slot = 0;
    while (slot < kMaxHandles && g_open[static_cast<size_t>(slot)].open) ++slot;
    if (slot == kMaxHandles) return 68;
    Target target;
    std::string queue;
    std::string extension = (serial ? "CO" : "LP") + std::string(1, device.back());
    int rc = 0;
    if (lpt != 0 && detail::captured_queue(lpt, queue)) {
      rc = detail::queue_target(queue, target);
      extension = "NET";
    } else {
      rc = detail::device_target(device, target);
    }
    OpenDevice& d = g_open[static_cast<size_t>(slot)];
    if (rc == 0) rc = detail::job_open(target, extension, d.job);
    if (rc != 0) return rc;
    d.open = true;
    d.serial = serial;
    d.delivered = 0;
    d.faults = faults_for(device);
    handle = slot;
    return 0;
  } catch (...) {
    return 68;
  }
}

int write_device(int handle, std::string_view bytes) noexcept {
  try {
    OpenDevice* d = handle_of(handle);
    if (d == nullptr) return 52;
    if (!d->serial) return one_write(*d, bytes);
    // A serial port takes one character at a time; a failure stops at the
    // character that failed, so a retry resumes there.
    for (size_t i = 0; i < bytes.size(); ++i) {
      const int rc = one_write(*d, bytes.substr(i, 1));
      if (rc != 0) return rc;
    }
    return 0;
  } catch (...) {
    return 57;
  }
}

int close_device(int handle) noexcept {
  try {
    OpenDevice* d = handle_of(handle);
    if (d == nullptr) return 52;
    const int rc = detail::job_close(d->job);
    *d = OpenDevice();
    return rc;
  } catch (...) {
    return 57;
  }
}

void attach_to_dos() noexcept {
  dos::DeviceHooks hooks;
  hooks.open = open_device;
  hooks.write = write_device;
  hooks.close = close_device;
  dos::set_device_hooks(hooks);
}

}  // namespace platform::ports
