// ems_handles.h: the expanded-memory handle names of a workstation, the
// freeing of a series, and the pages the tax programs may use (field 99),
// as the sign-on program reserves them and the set-up program's format
// cache finds them again. The driver itself is platform/ems.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lib::system {

// "TXSDF" (the set-up program's format cache) or "TXBEW" (the tax
// programs' series), the workstation id cut or blank-filled to 2
// characters, and the character whose code is n: 8 bytes.
std::string SDFHandleName(int16_t n);
std::string BEWHandleName(int16_t n);

// The handle that carries this 8-character name, or -1 when there is none
// or no driver (EMS 5401h).
int16_t EmsFindHandle(std::string_view name) noexcept;
// Frees a handle (EMS 45h): 0, or -1 when the driver refuses.
int16_t EmsFreeHandle(int16_t handle) noexcept;
// The driver's version as (major * 10 + minor) * 10, 400 for 4.0 (EMS
// 46h); on a driver error (also: no driver) the error status times 256.
int16_t EmsVersion() noexcept;

// Free the workstation's handles of a series, from number 0 up to the
// first that is missing or refused; return how many were freed.
int16_t FreeSDFHandles() noexcept;
int16_t FreeBEWHandles() noexcept;

// The pages the tax programs may use, stored in field 99 (in memory, "as
// " 88"), at most 256: the driver's free pages less the reserve of
// RTOVEXP (kilobytes "reserve[,least]", default 12 pages kept back, at
// least 0 given). Field 99 below 0 (expanded memory not to be used) is
// left alone and 0 returned. Without a driver the count starts from field
// 99's own value instead of the free pages: "40" becomes 28, and each
// later sign-on on that machine lowers it by the reserve again until the
// reserve no longer fits.
//
// The sign-on frees the workstation's old handles (FreeBEWHandles, then
// FreeSDFHandles) whenever a driver is present and field 99 is not below
// 0, whatever this returns: a count of 0 must not leave them allocated,
// or their pages would keep the count at 0 for ever.
int16_t CalcEmsPages() noexcept;

}  // namespace lib::system
