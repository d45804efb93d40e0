// Starts a Windows program, waits for it to end and prints its whole exit
// code: `wine` itself hands back only the code modulo 256, and a setup's or
// the program's code must be read in full.
//
//   wine_wait PROGRAM [ARGUMENT...]   prints "exit N" (N unsigned, decimal)
//   wine_wait --command-line LINE     the same, LINE given to CreateProcessW as
//                                     it is (as a tool runs a command read from
//                                     the registry, such as an Uninstall entry's)
//
// Exits 0 when it could run PROGRAM and read its code, else 1 (and prints
// the system's error number).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// One argument as CommandLineToArgvW reads it back: quoted only when it must
// be, since some programs read their own command line (a setup finds "/S"
// only unquoted).
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Backslashes before the closing quote are doubled.
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: wine_wait PROGRAM [ARGUMENT...]\n", stderr);
    return 1;
  }
  std::wstring commandLine;
  if (std::wstring(argv[1]) == L"--command-line" && argc == 3) {
    commandLine = argv[2];
  } else {
    commandLine = Quoted(argv[1]);
    for (int i = 2; i < argc; ++i) commandLine += L" " + Quoted(argv[i]);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("cannot start: error %lu\n", GetLastError());
    return 1;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  const BOOL read = GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  if (!read) {
    std::printf("cannot read the exit code: error %lu\n", GetLastError());
    return 1;
  }
  std::printf("exit %lu\n", code);
  return 0;
}
