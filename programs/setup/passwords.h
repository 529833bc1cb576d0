// passwords.h: the two screens of the password maintenance (module
// "TXPASSWD"): "Program Access", which asks the supervisor password, and
// "Security Passwords", on which both site passwords are set, changed or
// deleted, each change confirmed in a retype box. The screens work on the
// two texts their caller hands them; reading and writing the DC file is
// the caller's. No password is ever shown (the fields are hidden entries),
// put on the message line or traced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/system/status.h"
#include "lib/ui/forms.h"

namespace programs::setup {

using lib::system::ProcStatus;

inline constexpr int16_t kPasswordAccess = 1;  // "Program Access"
inline constexpr int16_t kPasswordSet = 2;     // "Security Passwords"

// Mode 1 asks the supervisor password and checks it (trailing blanks
// removed) against supervisorPassword: one try, then "Invalid Supervisor
// Password|Access denied." and -1. Mode 2 edits both passwords: 0 when
// accepted with both set (each change retyped and confirmed) or both
// deleted, the new passwords then in the two arguments; -1 on Esc. In mode
// 2 an argument may hold a confirmed new value when the screen ends with
// -1; the caller writes nothing unless the result is 0.
[[nodiscard]] ProcStatus PasswordScreen(int16_t mode, std::string& operatorPassword,
                                        std::string& supervisorPassword) noexcept;

// The set-up program's password option: opens the DC file closed to
// other writers (its number and name come back in dcFileNo and
// dcFileName), reads both passwords, asks the supervisor password when one
// is stored, runs "Security Passwords" and, only when both screens ended
// with 0, writes the two passwords; then closes the file. A file that
// cannot be opened or read goes to the program-exception screen, a failed
// write to an error box; nothing is written then.
void PasswordOption(int16_t& dcFileNo, std::string& dcFileName) noexcept;

// The FieldEnd handler of both screens: F1 help ("SSWD1", "SSWD2"), F7
// clears both fields, Enter on "Program Access" ends the form.
void PasswordFieldEnd(const std::string& screen, std::vector<lib::ui::FieldPos>& positions,
                      std::vector<std::string>& values, std::vector<std::string>& types,
                      int16_t& key, int16_t& field, int16_t& exit) noexcept;

}  // namespace programs::setup
