// netware.h: the NetWare shell's connection services, INT 21h with
// AH = F0h: the sub-function in AL, a connection number (1 to 8; 0 = none)
// in DL, the answer in AL.
//
// Settings:
//   TXNETWARE    the shell's connections, e.g. "primary=0,default=3"
//                (also "preferred="); unset: no shell is loaded
//   TXNETJOURNAL a file that receives one line per call, for tests:
//                "F005", "F002", "F004 3" (sub-function in hex; the
//                connection after a blank for 00h and 04h)
//
// Without a shell DOS does not know function F0h and answers AL = 0 to
// every request, as it does for a function it lacks; the call is still
// made and journalled.
#pragma once

#include <cstdint>

namespace platform::netware {

inline constexpr uint8_t kSetPreferred = 0x00;
inline constexpr uint8_t kGetPreferred = 0x01;
inline constexpr uint8_t kGetDefault = 0x02;
inline constexpr uint8_t kSetPrimary = 0x04;
inline constexpr uint8_t kGetPrimary = 0x05;

// One INT 21h F0h call: returns AL. The get sub-functions answer the
// connection asked for; the set sub-functions take a connection of 1 to 8
// (0 clears it; other numbers leave it unchanged) and answer 0. An unknown
// sub-function answers 0 and changes nothing. The first call reads the
// settings; a malformed TXNETWARE is reported on stderr and taken as no
// shell.
uint8_t connection_service(uint8_t sub_function, uint8_t connection) noexcept;

// Forgets the connections, so the next call reads the settings again.
void reset() noexcept;

}  // namespace platform::netware
