// Built at the Windows 10 API level on purpose, calling a function of
// Windows 10 statically: the import check must reject it.
#undef _WIN32_WINNT
#undef WINVER
#define _WIN32_WINNT 0x0A00
#define WINVER 0x0A00
#include <windows.h>

int main() { return static_cast<int>(GetDpiForWindow(GetDesktopWindow())); }
