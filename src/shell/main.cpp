#include <cstdio>

// FIXME: the main window is not built yet; until then the program only says so.
int main() {
  std::puts("vidud: the viewer's main window is not built yet.");
  return 0;
}
