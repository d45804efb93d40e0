// Keeps one Windows process alive in the test prefix while a suite runs, so
// that each test's Wine start finds its services up (about 0.1 s instead of
// 3 s). Ends by itself after the given number of seconds (default 3600).
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3600;
  Sleep(static_cast<DWORD>(seconds > 0 && seconds <= 86400 ? seconds : 3600) * 1000);
  return 0;
}
