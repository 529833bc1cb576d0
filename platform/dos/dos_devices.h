// dos_devices.h: the device names DOS reserves in every directory and with
// any extension (NUL, CON, PRN, AUX, LPT1-LPT3, COM1-COM4, also "\DEV\NUL"
// and with ":..." options such as "LPT1:BIN"), and the device table
// through which the printer and serial devices reach their targets.
// platform/dos is the ground of the platform layers, so it cannot call
// platform/ports: ports installs its services here (set_device_hooks).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::dos {

enum class Device : uint8_t {
  kNone = 0,  // a file, not a device
  kNul,
  kCon,
  kLpt1,  // also PRN
  kLpt2,
  kLpt3,
  kCom1,  // also AUX
  kCom2,
  kCom3,
  kCom4,
};

// The device a DOS path names: its last component, without drive,
// extension, ":" options and trailing blanks, is one of the reserved
// names. The name must be the whole component: "COMMON", "LPT4" and
// "F:\COMMON\" are not devices.
Device device_of(std::string_view path) noexcept;
// "NUL", "CON", "LPT1", ..., "COM4"; "" for kNone. PRN and AUX come back
// as LPT1 and COM1.
std::string_view device_name(Device device) noexcept;

// The services of the printer and serial devices. Each returns 0 or a
// device-error number (24 time-out, 25 device fault, 27 out of paper, 57
// I/O error, 61 disk full, 68 unavailable). write delivers all the bytes
// or, on an error, none of those after the last one delivered.
struct DeviceHooks {
  int (*open)(std::string_view device, int& handle) noexcept = nullptr;
  int (*write)(int handle, std::string_view bytes) noexcept = nullptr;
  int (*close)(int handle) noexcept = nullptr;
};
// Installs the device services (platform/ports does). Until then every
// printer and serial device answers 68 (device unavailable); NUL and CON
// need no service.
void set_device_hooks(const DeviceHooks& hooks) noexcept;

// ------------------------------------------- inside platform/dos only
// The channels of dos_files.cpp that are open on a device. A device
// channel reads as empty (EOF at once, LINE INPUT answers 62) and writes
// to its device; NUL and CON discard what they are given (the screen is
// video memory here, so CON has no stream of its own).
namespace detail {
// Path checks of a device name: its directory must exist (so that "IF
// EXIST DIR\NUL" still tests a directory), except "\DEV". 0 or 76.
int device_dir_check(std::string_view path) noexcept;
bool is_device_channel(int file_no) noexcept;
int open_device_channel(int file_no, Device device) noexcept;  // 0, 68, or the device's error
int close_device_channel(int file_no) noexcept;
int write_device_channel(int file_no, std::string_view bytes) noexcept;
// Writes bytes to a device in one job (COPY to a device, a whole-file
// write): opened, written, closed.
int write_device_job(Device device, std::string_view bytes) noexcept;
}  // namespace detail

}  // namespace platform::dos
