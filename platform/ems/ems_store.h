// ems_store.h: inside platform/ems only. The state file of the
// workstation: the settings that name it, its directory, opening and
// checking it, and the lock held around every driver call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ems/ems_state.h"

namespace platform::ems {

struct Store {
  int fd = -1;
  std::string path;
  uint16_t total_pages = 0;
  bool locked = false;
};

// Reads the settings and opens the workstation's state file, creating it,
// or starting it afresh when the setting now gives another size and no
// other program has the file open. While another has it open its size
// stays: total_pages is then the file's, after a message on stderr.
// Returns 0 when a driver is present, 1 when the settings give none, -1
// after a clear message on stderr when the settings, the directory or
// the file are refused.
int open_store(Store& store) noexcept;
void close_store(Store& store) noexcept;

// Takes the lock and reads the bookkeeping: 0, or -1 with a reason (the
// lock is released then).
int lock_and_read(Store& store, DriverState& state, std::string& reason) noexcept;
// Writes the bookkeeping back (the lock must be held): 0 or -1.
int write_state(Store& store, const DriverState& state) noexcept;
void unlock(Store& store) noexcept;
// Fills a page of the pool with zeros: 0 or -1.
int clear_page(Store& store, int page) noexcept;

// Says once on stderr why the state file is refused.
void report_refused(const std::string& path, const std::string& reason) noexcept;

}  // namespace platform::ems
