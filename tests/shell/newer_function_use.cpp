// Compiled at the program's API level, this must not compile: a function of
// Windows 10 is not declared there.
#include <windows.h>

UINT DpiOfDesktop() { return GetDpiForWindow(GetDesktopWindow()); }
