#include <cstdio>

int main() {
  std::puts("Quillbay: the program's windows are not built yet.");
  return 0;
}
