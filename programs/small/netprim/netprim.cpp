// netprim.cpp: NETPRIM, the network primary-connection program. When the
// NetWare shell has no primary file-server connection, the default
// connection becomes the primary one. It takes no arguments, shows
// nothing, touches no file and verifies no answer: without a shell the
// requests are made all the same. The calls themselves are platform/netware's.
// Like every program of the system it first checks the drive map and the
// workstation id (lib/system's start check, the one part of the library
// it links), and ends with exit code 1 and a message when one is wrong.
#include "lib/system/program_start.h"
#include "platform/netware/netware.h"

namespace {

// The shell's connection services, one routine per sub-function; DL
// carries the connection number where one is needed.
uint8_t ConnectionService(uint8_t subFunction, uint8_t connection) {
  return platform::netware::connection_service(subFunction, connection);
}

[[maybe_unused]] void SetPreferredConnection(uint8_t connection) {
  ConnectionService(platform::netware::kSetPreferred, connection);
}

[[maybe_unused]] uint8_t GetPreferredConnection() {
  return ConnectionService(platform::netware::kGetPreferred, 0);
}

uint8_t GetDefaultConnection() {
  return ConnectionService(platform::netware::kGetDefault, 0);
}

void SetPrimaryConnection(uint8_t connection) {
  ConnectionService(platform::netware::kSetPrimary, connection);
}

uint8_t GetPrimaryConnection() {
  return ConnectionService(platform::netware::kGetPrimary, 0);
}

}  // namespace

int main() {
  if (lib::system::CheckStartSettings() != 0) return 1;
  if (GetPrimaryConnection() == 0) SetPrimaryConnection(GetDefaultConnection());
  return 0;
}
