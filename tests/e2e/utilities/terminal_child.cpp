// terminal_child.cpp: a program the tmux test puts in the place of the
// system log program. It says whether it has the terminal, then reads one
// line from it: in the raw mode a full-screen program keeps, Enter would
// never end that line, so the line arriving shows the terminal was handed
// over in its ordinary mode.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

int main() {
  std::printf("CHILD RUNNING tty=%d\n", isatty(0) && isatty(1) ? 1 : 0);
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  std::printf("CHILD GOT [%s]\n", line.c_str());
  return 0;
}
