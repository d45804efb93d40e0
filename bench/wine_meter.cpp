// The benchmark's hands and eyes inside the Wine prefix: starts a tray
// program, times its first balloon, makes it check, reads its memory and
// CPU time, and ends it. Runs in the same prefix (and on the same desktop)
// as the program it measures. Every wait has a bound.
//
//   wine_meter startup EXE MARK LIMIT_MS
//       starts EXE, prints "startup_ms=T" once a visible balloon holding MARK
//       is up (T from just before the process is created), ends the program
//       and waits for its balloon to go; "startup_ms=timeout" when none came
//   wine_meter steady EXE MARK CLASS CHECKS IDLE_S
//       starts EXE, waits for its balloon, prints "cpu_ms_started=T" and
//       waits 3 s, sends its window of class CLASS
//       CHECKS timer ticks (each handled to its end before the next: the
//       program makes one check per tick), waits 2 s, prints
//       "private_bytes=N working_set=N" (as far as Wine reports them for
//       another process), then "idle_cpu_ms=T" for the CPU time the program
//       used over the next IDLE_S seconds; ends the program
//   wine_meter soak EXE MARK CLASS CHECKS SAMPLES
//       starts EXE, waits for its balloon, sends its window of class CLASS
//       CHECKS timer ticks (each handled to its end before the next), and
//       prints, before the first and after every CHECKS/SAMPLES of them,
//       "soak checks=N handles=N listed_handles=N gdi=N user=N", then waits
//       a second (for the caller to read the process from outside); ends
//       the program
//
// MARK is a plain substring of the balloon's text (ASCII is safest).
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// How often the window list is looked through while waiting for a balloon.
constexpr DWORD kPollMs = 5;
// Bounds on ending a program: the polite way, then the balloon's going.
constexpr DWORD kExitWaitMs = 10000;
constexpr DWORD kBalloonGoneMs = 15000;
// Bound on one check (the program's own exchange bound is 30 s).
constexpr UINT kCheckWaitMs = 35000;
// The program's check timer: the id its window gives the timer.
constexpr WPARAM kCheckTimerId = 1;

double NowMs() {
  LARGE_INTEGER frequency, counter;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&counter);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  // Across processes WM_GETTEXT is marshalled by the system; a bounded wait,
  // so a hung window cannot hold us.
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             1000, &got))
    return {};
  text.resize(got);
  return text;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  ::EnumWindows(
      [](HWND window, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool BalloonShows(const std::wstring& mark) {
  for (HWND window : TopLevelWindows()) {
    if (::IsWindowVisible(window) && ClassOf(window) == L"tooltips_class32" &&
        TextOf(window).find(mark) != std::wstring::npos)
      return true;
  }
  return false;
}

// Polls until the balloon's state is `shown`; false when limitMs ran out.
bool WaitBalloon(const std::wstring& mark, bool shown, DWORD limitMs) {
  const double end = NowMs() + limitMs;
  while (BalloonShows(mark) != shown) {
    if (NowMs() > end) return false;
    ::Sleep(kPollMs);
  }
  return true;
}

std::vector<HWND> WindowsOf(DWORD processId, const wchar_t* className) {
  std::vector<HWND> found;
  for (HWND window : TopLevelWindows()) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == processId && (!className || ClassOf(window) == className)) found.push_back(window);
  }
  return found;
}

struct Child {
  PROCESS_INFORMATION info{};
  bool Start(const std::wstring& exe) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + exe + L"\"";
    return ::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info) != FALSE;
  }
  // Ends the program as a log-off would (it takes its icon away), then by
  // force if it has not ended within the bound.
  void End() {
    if (!info.hProcess) return;
    for (HWND window : WindowsOf(info.dwProcessId, nullptr)) {
      DWORD_PTR ignored = 0;
      ::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 2000, &ignored);
    }
    if (::WaitForSingleObject(info.hProcess, kExitWaitMs) != WAIT_OBJECT_0) {
      std::printf("note=forced_end\n");
      ::TerminateProcess(info.hProcess, 1);
      ::WaitForSingleObject(info.hProcess, kExitWaitMs);
    }
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    info = {};
  }
  ~Child() { End(); }
};

// Starts the program and waits for its start-up notice; says why not.
bool StartUntilFirstBalloon(Child& child, const std::wstring& exe, const std::wstring& mark) {
  if (!child.Start(exe)) {
    std::printf("error=cannot_start\n");
    return false;
  }
  if (!WaitBalloon(mark, true, 60000)) {
    std::printf("error=no_balloon\n");
    return false;
  }
  return true;
}

double CpuMs(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
  auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;  // 100 ns units
}

// The kernel handles of one process as the system's handle list shows them:
// Wine's GetProcessHandleCount answers 0, its list is complete. -1 when the
// list cannot be read.
long ListedHandles(DWORD processId) {
  struct Entry {
    ULONG processId;
    BYTE objectType;
    BYTE flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
  };
  struct List {
    ULONG count;
    Entry entries[1];
  };
  constexpr ULONG kSystemHandleInformation = 16;
  using Query = NTSTATUS WINAPI(ULONG, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<Query*>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  // Grown until the list fits, within a bound.
  for (std::size_t size = 1 << 16; size <= (1u << 26); size *= 2) {
    std::vector<char> buffer(size);
    ULONG needed = 0;
    const NTSTATUS status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(size), &needed);
    if (status == static_cast<NTSTATUS>(0xC0000004L)) continue;  // STATUS_INFO_LENGTH_MISMATCH
    if (status != 0) return -1;
    const auto& list = *reinterpret_cast<const List*>(buffer.data());
    long count = 0;
    for (ULONG i = 0; i < list.count; ++i)
      if (list.entries[i].processId == processId) ++count;
    return count;
  }
  return -1;
}

void PrintSoakSample(const Child& child, int checks) {
  DWORD handles = 0;
  ::GetProcessHandleCount(child.info.hProcess, &handles);
  std::printf("soak checks=%d handles=%lu listed_handles=%ld gdi=%lu user=%lu\n", checks, handles,
              ListedHandles(child.info.dwProcessId), ::GetGuiResources(child.info.hProcess, GR_GDIOBJECTS),
              ::GetGuiResources(child.info.hProcess, GR_USEROBJECTS));
  std::fflush(stdout);
  // Time for the caller to read the process from outside at this point.
  ::Sleep(1000);
}

// The program's window, where its check timer ticks; null (and said so) when
// it has none.
HWND ProgramWindow(const Child& child, const std::wstring& windowClass) {
  const auto windows = WindowsOf(child.info.dwProcessId, windowClass.c_str());
  if (!windows.empty()) return windows.front();
  std::printf("error=no_window\n");
  return nullptr;
}

// The check timer's own message, sent, not posted: the tick has been handled
// (the check made) when this returns true.
bool SendCheckTick(HWND window) {
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutW(window, WM_TIMER, kCheckTimerId, 0, SMTO_ABORTIFHUNG, kCheckWaitMs, &ignored) != 0;
}

int Soak(const std::wstring& exe, const std::wstring& mark, const std::wstring& windowClass, int checks, int samples) {
  Child child;
  if (!StartUntilFirstBalloon(child, exe, mark)) return 1;
  ::Sleep(3000);
  const HWND window = ProgramWindow(child, windowClass);
  if (!window) return 1;
  PrintSoakSample(child, 0);
  const int step = checks >= samples ? checks / samples : 1;
  int handled = 0;
  for (int i = 1; i <= checks; ++i) {
    if (SendCheckTick(window)) ++handled;
    if (i % step == 0 || i == checks) PrintSoakSample(child, i);
  }
  std::printf("ticks_handled=%d\n", handled);
  std::fflush(stdout);
  child.End();
  return handled == checks ? 0 : 1;
}

int Startup(const std::wstring& exe, const std::wstring& mark, DWORD limitMs) {
  // An earlier run's balloon must be gone, or it would be taken for this one.
  if (!WaitBalloon(mark, false, kBalloonGoneMs)) std::printf("note=old_balloon_still_shown\n");
  Child child;
  const double start = NowMs();
  if (!child.Start(exe)) {
    std::printf("error=cannot_start\n");
    return 1;
  }
  const bool shown = WaitBalloon(mark, true, limitMs);
  const double took = NowMs() - start;
  if (shown) std::printf("startup_ms=%.1f\n", took);
  else std::printf("startup_ms=timeout\n");
  std::fflush(stdout);
  child.End();
  if (!WaitBalloon(mark, false, kBalloonGoneMs)) std::printf("note=balloon_stays\n");
  return shown ? 0 : 1;
}

int Steady(const std::wstring& exe, const std::wstring& mark, const std::wstring& windowClass, int checks,
           int idleSeconds) {
  Child child;
  if (!StartUntilFirstBalloon(child, exe, mark)) return 1;
  std::printf("cpu_ms_started=%.1f\n", CpuMs(child.info.hProcess));
  std::fflush(stdout);
  // Time for the caller to read the program as it stands after start-up.
  ::Sleep(3000);
  const HWND window = ProgramWindow(child, windowClass);
  if (!window) return 1;
  int done = 0;
  for (int i = 0; i < checks; ++i) {
    if (SendCheckTick(window)) ++done;
  }
  std::printf("ticks_handled=%d\n", done);
  ::Sleep(2000);
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  if (!::GetProcessMemoryInfo(child.info.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                              sizeof memory)) {
    std::printf("error=no_memory_info\n");
  }
  std::printf("private_bytes=%llu working_set=%llu\n", static_cast<unsigned long long>(memory.PrivateUsage),
              static_cast<unsigned long long>(memory.WorkingSetSize));
  std::fflush(stdout);
  const double before = CpuMs(child.info.hProcess);
  ::Sleep(static_cast<DWORD>(idleSeconds) * 1000);
  const double after = CpuMs(child.info.hProcess);
  std::printf("cpu_ms_before=%.1f idle_cpu_ms=%.1f\n", before, after - before);
  std::fflush(stdout);
  child.End();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"startup" && argc == 5) {
    const long limit = std::wcstol(argv[4], nullptr, 10);
    return Startup(argv[2], argv[3], static_cast<DWORD>(limit > 0 && limit <= 120000 ? limit : 30000));
  }
  if (command == L"steady" && argc == 7) {
    const long checks = std::wcstol(argv[5], nullptr, 10);
    const long idle = std::wcstol(argv[6], nullptr, 10);
    return Steady(argv[2], argv[3], argv[4], static_cast<int>(checks > 0 && checks <= 1000 ? checks : 10),
                  static_cast<int>(idle >= 0 && idle <= 600 ? idle : 60));
  }
  if (command == L"soak" && argc == 7) {
    const long checks = std::wcstol(argv[5], nullptr, 10);
    const long samples = std::wcstol(argv[6], nullptr, 10);
    return Soak(argv[2], argv[3], argv[4], static_cast<int>(checks > 0 && checks <= 1000000 ? checks : 10000),
                static_cast<int>(samples > 0 && samples <= 100 ? samples : 10));
  }
  std::fprintf(stderr, "usage: see the top of wine_meter.cpp\n");
  return 2;
}
