// chain_receiver.cpp: the program at the far end of a hand-over in the
// chain tests. It takes the shared block (of as many members as
// TX_CHAIN_TEST_MEMBERS says) and writes what it received to the host
// file named by its first argument (the block re-encoded), and what it
// saw of its start to that name + ".info", one "key=value" a line.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/chain/chain.h"

namespace {

std::string setting(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? "<unset>" : v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string fd_text = setting(platform::chain::kFdSetting);
  int seals = -1;
  if (fd_text != "<unset>") seals = fcntl(std::atoi(fd_text.c_str()), F_GET_SEALS);
  const size_t expected = std::strtoul(setting("TX_CHAIN_TEST_MEMBERS").c_str(), nullptr, 10);
  std::vector<std::string> members;
  std::string error;
  int rc = platform::chain::receive(expected, members, error);

  bool fd_closed = true;
  if (fd_text != "<unset>") fd_closed = fcntl(std::atoi(fd_text.c_str()), F_GETFD) < 0;

  std::ofstream info(std::string(argv[1]) + ".info", std::ios::binary);
  info << "rc=" << rc << "\n"
       << "error=" << error << "\n"
       << "argv0=" << argv[0] << "\n"
       << "args=" << argc - 1 << "\n"
       << "fd_after=" << setting(platform::chain::kFdSetting) << "\n"
       << "fd_closed=" << (fd_closed ? "yes" : "no") << "\n"
       << "seals=" << seals << "\n"
       << "TXCURDIR=" << setting("TXCURDIR") << "\n"
       << "TXDRIVES=" << setting("TXDRIVES") << "\n"
       << "KEEP=" << setting("TX_CHAIN_TEST_KEEP") << "\n";
  std::ofstream out(argv[1], std::ios::binary);
  out << platform::chain::encode(members);
  return 0;
}
