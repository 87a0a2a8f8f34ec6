// The compiler's process entry.  For now it only names the deliverable and
// its target and stops; the compile entry takes over from here once it exists.
#include <cstdio>

#include "driver/buildcfg.h"

int main(int argc, char** argv) {
  (void)argv;
  std::printf("qxc compiler for %s-linux\n", qxc::build_cpu_name);
  if (argc < 2) {
    std::printf("usage: qxc <source file>\n");
    return 0;
  }
  std::printf("compilation of programs is not available yet\n");
  return 0;
}
