// exec_chain.cpp: the peer of bench_signon: a bare chain of trivial
// programs handing over with exec. "exec_chain n" execs itself with n - 1
// until n is 0, then ends; nothing is read, drawn or written.
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 0;
  if (n <= 0) return 0;
  std::string next = std::to_string(n - 1);
  char* args[] = {argv[0], next.data(), nullptr};
  execv("/proc/self/exe", args);
  return 1;
}
