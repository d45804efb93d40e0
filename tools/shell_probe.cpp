// A helper for the end-to-end test and the demo, run under Wine in the same
// prefix as the program: it reads what the user would see (balloon texts,
// the settings window) and acts as the user would (mouse and keys through
// SendInput, which reach menus that X test events do not).
//
//   shell_probe balloons              texts of the visible balloon/tooltip windows
//   shell_probe windows               the visible top-level windows
//   shell_probe form                  facts about the settings window
//   shell_probe click X Y BUTTON      BUTTON: left, right, double-left, double-right, move
//   shell_probe keys KEY...           KEY: one character, or enter, esc, space,
//                                     down, up, tab, alt+f4
//   shell_probe taskbar-created       announces a new task bar to every window
//   shell_probe tray-delete           takes the settings window's icon out of the
//                                     notification area, as a shell restart does
//   shell_probe tick                  posts the settings window its check timer's
//                                     message, as the 15-minute schedule does
//   shell_probe minimize              sends the settings window a minimize command
//   shell_probe show-minimized        minimizes the settings window from outside
//   shell_probe move X Y              moves the settings window, as the user would
//   shell_probe check-autostart NAME  prints the Run value NAME, or "none"
//   shell_probe registry KEY NAME     prints the value NAME of HKCU\KEY, or "none"
//   shell_probe shortcut PATH         target, arguments and icon of a .lnk file
//   shell_probe dialogs               caption and texts of visible dialogs and
//                                     message boxes (a wizard's page included)
//   shell_probe form-path             the program file of the settings window's
//                                     process, or "none"
//   shell_probe hung-form SECONDS     shows a window of the settings window's
//                                     class and title that answers no message
//                                     (a hung copy of the program), SECONDS
//                                     long or until hung-release
//   shell_probe hung-release          ends the hung-form window's process
//   shell_probe end-session           tells the settings window that the user
//                                     logs off, as Windows does
//   shell_probe tray-event EVENT X Y  posts every settings window its icon's
//                                     callback as a version-4 shell sends it:
//                                     EVENT contextmenu, keyselect, select or
//                                     balloontimeout, at the screen point X,Y
//   shell_probe processes             the executable file name of every process
//   shell_probe foreground            class of the foreground window, and the
//                                     class and text of the window with the focus
//   shell_probe serve                 answers many commands from one process
//                                     (a Wine start costs a quarter second):
//                                     see below
//
// Texts are printed in UTF-8, one line each; CR and LF inside a text are
// written as \r and \n, the byte 0x1E as \x1e.
//
// serve reads one command a line from standard input, in UTF-8, its words
// separated by TAB (so that a path with spaces or Cyrillic text passes
// whole), e.g. "keys\tdown\tenter" or "shortcut\tC:\\...\\Orvanta Баланс.lnk".
// It runs each as the one-shot form would and writes its output, then one
// end line: the byte 0x1E and the command's exit code ("\x1e0"), which no
// output line can hold. Each answer is written whole before the next line is
// read; the output is not buffered. It ends at the end of its input.
// hung-form is refused there (exit code 2): its window goes with its
// process, and a serving probe must not hang.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "shell/program_ids.h"

namespace {

// The ids and names of the program's window.
using shell::kCheckTimerId;
using shell::kFormClassName;
using shell::kProgramTitle;
using shell::kTrayCallbackMessage;
using shell::kTrayIconId;

// The first byte of a serving probe's end line; Print writes it escaped.
constexpr char kAnswerEnd = '\x1e';

void WriteOut(const std::string& bytes) {
  DWORD written = 0;
  // Raw bytes to stdout: the console's code page must not touch them.
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Print(const std::wstring& text) {
  std::wstring escaped;
  for (wchar_t c : text) {
    if (c == L'\r') escaped += L"\\r";
    else if (c == L'\n') escaped += L"\\n";
    else if (c == static_cast<wchar_t>(kAnswerEnd)) escaped += L"\\x1e";
    else escaped += c;
  }
  escaped += L'\n';
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, escaped.data(), static_cast<int>(escaped.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, escaped.data(), static_cast<int>(escaped.size()), utf8.data(), size, nullptr,
                      nullptr);
  WriteOut(utf8);
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  // WM_GETTEXT is marshalled across processes by the system, unlike most
  // messages that carry pointers.
  const LRESULT length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got = SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got));
  return text;
}

// Window enumeration callbacks are named functions: they must use the
// system's calling convention, which a lambda does not on 32-bit x86.
BOOL CALLBACK AddWindow(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  RECT c{};
  GetWindowRect(child, &c);
  wchar_t text[200];
  swprintf(text, 200, L"  child %p %ld,%ld %ldx%ld visible=%d ", static_cast<void*>(child), c.left, c.top,
           c.right - c.left, c.bottom - c.top, IsWindowVisible(child) ? 1 : 0);
  Print(text + ClassOf(child) + L" \"" + TextOf(child) + L"\"");
  return TRUE;
}

int Balloons() {
  for (HWND hwnd : TopLevelWindows())
    if (IsWindowVisible(hwnd) && ClassOf(hwnd) == L"tooltips_class32") Print(TextOf(hwnd));
  return 0;
}

int Windows() {
  for (HWND hwnd : TopLevelWindows()) {
    if (!IsWindowVisible(hwnd)) continue;
    RECT r{};
    GetWindowRect(hwnd, &r);
    wchar_t line[200];
    swprintf(line, 200, L"%p %ld,%ld %ldx%ld ", static_cast<void*>(hwnd), r.left, r.top, r.right - r.left,
             r.bottom - r.top);
    Print(line + ClassOf(hwnd) + L" \"" + TextOf(hwnd) + L"\"");
    // The children too: the tray's icons live inside the task bar.
    EnumChildWindows(hwnd, PrintChild, 0);
  }
  return 0;
}

int Form() {
  const HWND form = FindWindowW(kFormClassName, nullptr);
  if (!form) {
    Print(L"form none");
    return 1;
  }
  RECT client{}, window{};
  GetClientRect(form, &client);
  GetWindowRect(form, &window);
  const LONG style = GetWindowLongW(form, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(form, GWL_EXSTYLE);
  BYTE alpha = 0;
  DWORD flags = 0;
  GetLayeredWindowAttributes(form, nullptr, &alpha, &flags);
  wchar_t line[400];
  swprintf(line, 400,
           L"form visible=%d iconic=%d client=%ldx%ld at=%ld,%ld size=%ldx%ld alpha=%u layered=%d "
           L"minbox=%d maxbox=%d sizable=%d sysmenu=%d dlgmodalframe=%d appwindow=%d foreground=%d",
           IsWindowVisible(form) ? 1 : 0, IsIconic(form) ? 1 : 0, client.right, client.bottom, window.left, window.top,
           window.right - window.left, window.bottom - window.top, alpha, (exStyle & WS_EX_LAYERED) ? 1 : 0,
           (style & WS_MINIMIZEBOX) ? 1 : 0, (style & WS_MAXIMIZEBOX) ? 1 : 0, (style & WS_THICKFRAME) ? 1 : 0,
           (style & WS_SYSMENU) ? 1 : 0, (exStyle & WS_EX_DLGMODALFRAME) ? 1 : 0, (exStyle & WS_EX_APPWINDOW) ? 1 : 0,
           GetForegroundWindow() == form ? 1 : 0);
  Print(line);
  Print(L"caption " + TextOf(form));
  // The focus of the window's thread, readable from another process.
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &gui);
  Print(L"focus " + (gui.hwndFocus ? TextOf(gui.hwndFocus) : std::wstring()));
  for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), sizeof font, &font);
    const LONG childStyle = GetWindowLongW(child, GWL_STYLE);
    swprintf(line, 400, L"control %ld,%ld %ldx%ld tabstop=%d checked=%d font=%ls,%ld type=%ld ", r.left, r.top,
             r.right - r.left, r.bottom - r.top, (childStyle & WS_TABSTOP) ? 1 : 0,
             SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0, font.lfFaceName, font.lfHeight,
             childStyle & BS_TYPEMASK);
    Print(line + TextOf(child));
  }
  return 0;
}

// The visible controls of a dialog, a page inside it (a child dialog) in
// its place; a disabled control is marked "(disabled)".
void DialogControls(HWND dialog, std::wstring& line) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    const std::wstring kind = ClassOf(child);
    const std::wstring state = IsWindowEnabled(child) ? L"" : L" (disabled)";
    if (kind == L"#32770") DialogControls(child, line);
    else if (kind == L"Static" && !TextOf(child).empty()) line += L" | text " + TextOf(child);
    else if (kind == L"Static" && SendMessageW(child, STM_GETICON, 0, 0)) line += L" | icon";
    else if (kind == L"Button") line += L" | button " + TextOf(child) + state;
    else if (kind == L"Edit") line += L" | edit " + TextOf(child) + state;
  }
}

int Dialogs() {
  for (HWND hwnd : TopLevelWindows()) {
    if (!IsWindowVisible(hwnd) || ClassOf(hwnd) != L"#32770") continue;
    std::wstring line = L"dialog " + TextOf(hwnd);
    DialogControls(hwnd, line);
    Print(line);
  }
  return 0;
}

int FormPath() {
  const HWND form = FindWindowW(kFormClassName, nullptr);
  DWORD pid = 0;
  if (form) GetWindowThreadProcessId(form, &pid);
  const HANDLE process = pid ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid) : nullptr;
  wchar_t path[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  const bool read = process && QueryFullProcessImageNameW(process, 0, path, &size);
  if (process) CloseHandle(process);
  Print(read ? std::wstring(path, size) : std::wstring(L"none"));
  return read ? 0 : 1;
}

constexpr wchar_t kHungReleaseEvent[] = L"OrvantaBalanceProbeHungRelease";

// The window is made and then its thread waits on an event, pumping no
// messages: every message sent to it waits, as it does for a hung program.
// It goes with the process.
int HungForm(int seconds) {
  const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, kHungReleaseEvent);
  if (!release) return 1;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kFormClassName;
  if (!RegisterClassW(&windowClass)) return 1;
  if (!CreateWindowExW(0, kFormClassName, kProgramTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                       windowClass.hInstance, nullptr))
    return 1;
  Print(L"hung");
  WaitForSingleObject(release, static_cast<DWORD>(seconds) * 1000);
  CloseHandle(release);
  return 0;
}

int HungRelease() {
  const HANDLE release = OpenEventW(EVENT_MODIFY_STATE, FALSE, kHungReleaseEvent);
  if (!release) return 1;
  SetEvent(release);
  CloseHandle(release);
  return 0;
}

void Send(std::vector<INPUT> inputs) { SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)); }

// A mouse event that carries its own position (absolute, on the primary
// screen's 0..65535 scale): with a separate SetCursorPos, a late pointer
// update from the X server can move the pointer back before the press.
INPUT Mouse(DWORD flags, int x, int y) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  return in;
}

int Click(int x, int y, const std::wstring& button) {
  SetCursorPos(x, y);
  if (button == L"move") {
    // A real motion event too, so that hover handlers see the pointer arrive.
    Send({Mouse(0, x, y)});
    return 0;
  }
  const bool right = button.find(L"right") != std::wstring::npos;
  const DWORD down = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  const int clicks = button.rfind(L"double", 0) == 0 ? 2 : 1;
  // A pause between press and release, as a hand makes: a window that is
  // still handling the press may otherwise see the release too early.
  for (int i = 0; i < clicks; ++i) {
    Send({Mouse(down, x, y)});
    Sleep(30);
    Send({Mouse(up, x, y)});
    if (i + 1 < clicks) Sleep(30);
  }
  return 0;
}

INPUT Key(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

INPUT Unicode(wchar_t ch, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wScan = ch;
  in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
  return in;
}

int Keys(int argc, wchar_t** argv) {
  struct Named {
    const wchar_t* name;
    WORD vk;
  };
  static const Named named[] = {{L"enter", VK_RETURN}, {L"esc", VK_ESCAPE}, {L"space", VK_SPACE},
                                {L"down", VK_DOWN},    {L"up", VK_UP},      {L"tab", VK_TAB}};
  for (int i = 0; i < argc; ++i) {
    const std::wstring key = argv[i];
    if (key == L"alt+f4") {
      Send({Key(VK_MENU, false), Key(VK_F4, false), Key(VK_F4, true), Key(VK_MENU, true)});
      continue;
    }
    bool done = false;
    for (const auto& n : named)
      if (key == n.name) {
        Send({Key(n.vk, false), Key(n.vk, true)});
        done = true;
      }
    if (!done && key.size() == 1) Send({Unicode(key[0], false), Unicode(key[0], true)});
    else if (!done) return 2;
  }
  return 0;
}

int EndSession() {
  const HWND form = FindWindowW(kFormClassName, nullptr);
  if (!form) return 1;
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
  wchar_t line[64];
  swprintf(line, 64, L"query=%d", answer ? 1 : 0);
  Print(line);
  if (answer) SendMessageTimeoutW(form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
  return 0;
}

int TaskbarCreated() {
  const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
  return 0;
}

int ToForm(const std::wstring& command, int x, int y) {
  const HWND form = FindWindowW(kFormClassName, nullptr);
  if (!form) return 1;
  if (command == L"tray-delete") {
    // The shell knows an icon by its window and id, whoever asks.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = form;
    data.uID = kTrayIconId;
    return Shell_NotifyIconW(NIM_DELETE, &data) ? 0 : 1;
  }
  if (command == L"tick") return PostMessageW(form, WM_TIMER, kCheckTimerId, 0) ? 0 : 1;
  if (command == L"minimize") return PostMessageW(form, WM_SYSCOMMAND, SC_MINIMIZE, 0) ? 0 : 1;
  if (command == L"show-minimized") return ShowWindowAsync(form, SW_MINIMIZE) ? 0 : 1;
  if (command == L"move")
    return SetWindowPos(form, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
  return 2;
}

int TrayEvent(const std::wstring& name, int x, int y) {
  // Version 4 puts the event and the icon's id in lParam, the point in
  // wParam.
  UINT event = 0;
  if (name == L"contextmenu") event = WM_CONTEXTMENU;
  else if (name == L"keyselect") event = NIN_KEYSELECT;
  else if (name == L"select") event = NIN_SELECT;
  else if (name == L"balloontimeout") event = NIN_BALLOONTIMEOUT;
  else return 2;
  // Every copy's settings window, each with its own icon of that id.
  int posted = 0;
  for (HWND form = nullptr; (form = FindWindowExW(nullptr, form, kFormClassName, nullptr));)
    posted += PostMessageW(form, kTrayCallbackMessage, MAKEWPARAM(x, y), MAKELPARAM(event, kTrayIconId)) ? 1 : 0;
  return posted ? 0 : 1;
}

int Foreground() {
  const HWND foreground = GetForegroundWindow();
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0, &gui);
  Print(L"foreground " + (foreground ? ClassOf(foreground) : std::wstring(L"none")));
  Print(L"focus " + (gui.hwndFocus ? ClassOf(gui.hwndFocus) + L" " + TextOf(gui.hwndFocus) : std::wstring(L"none")));
  return 0;
}

// Prints the value NAME of HKEY_CURRENT_USER\KEY as "type=T size=S DATA"
// (a DWORD's DATA in decimal), or "none".
int RegistryValue(const std::wstring& keyPath, const std::wstring& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    Print(L"none");
    return 0;
  }
  wchar_t data[1024] = {};
  DWORD size = sizeof data - sizeof(wchar_t);
  DWORD type = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS) {
    wchar_t line[64];
    swprintf(line, 64, L"type=%lu size=%lu ", type, size);
    if (type == REG_DWORD) {
      DWORD number = 0;
      std::memcpy(&number, data, sizeof number);
      Print(line + std::to_wstring(number));
    } else {
      Print(line + std::wstring(data));
    }
  } else {
    Print(L"none");
  }
  RegCloseKey(key);
  return 0;
}

int CheckAutostart(const std::wstring& name) {
  return RegistryValue(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", name);
}

// Prints what the shortcut file PATH starts: "target T", "arguments A",
// "icon I,N", read back through the shell's own reader.
int Shortcut(const std::wstring& path) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  int result = 1;
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
    wchar_t text[MAX_PATH * 2] = {};
    int icon = 0;
    // SLGP_RAWPATH: the path as stored, not resolved against what exists now.
    link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
    Print(L"target " + std::wstring(text));
    text[0] = L'\0';
    link->GetArguments(text, MAX_PATH * 2);
    Print(L"arguments " + std::wstring(text));
    text[0] = L'\0';
    link->GetIconLocation(text, MAX_PATH * 2, &icon);
    Print(L"icon " + std::wstring(text) + L"," + std::to_wstring(icon));
    result = 0;
  }
  if (file) file->Release();
  if (link) link->Release();
  CoUninitialize();
  return result;
}

int Processes() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    Print(entry.szExeFile);
  CloseHandle(snapshot);
  return 0;
}

// One command, ARGV[1] and its arguments, as the command line gives them.
int Run(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"balloons") return Balloons();
  if (command == L"windows") return Windows();
  if (command == L"form") return Form();
  if (command == L"click" && argc == 5) return Click(_wtoi(argv[2]), _wtoi(argv[3]), argv[4]);
  if (command == L"keys") return Keys(argc - 2, argv + 2);
  if (command == L"taskbar-created") return TaskbarCreated();
  if (command == L"dialogs") return Dialogs();
  if (command == L"form-path") return FormPath();
  if (command == L"hung-form" && argc == 3) return HungForm(_wtoi(argv[2]));
  if (command == L"hung-release") return HungRelease();
  if (command == L"end-session") return EndSession();
  if (command == L"check-autostart" && argc == 3) return CheckAutostart(argv[2]);
  if (command == L"registry" && argc == 4) return RegistryValue(argv[2], argv[3]);
  if (command == L"shortcut" && argc == 3) return Shortcut(argv[2]);
  if (command == L"tray-event" && argc == 5) return TrayEvent(argv[2], _wtoi(argv[3]), _wtoi(argv[4]));
  if (command == L"foreground") return Foreground();
  if (command == L"processes") return Processes();
  if (command == L"move" && argc == 4) return ToForm(command, _wtoi(argv[2]), _wtoi(argv[3]));
  if ((command == L"tray-delete" || command == L"tick" || command == L"minimize" || command == L"show-minimized") &&
      argc == 2)
    return ToForm(command, 0, 0);
  fwprintf(stderr, L"usage: see the top of shell_probe.cpp\n");
  return 2;
}

// The next line of INPUT, without its LF (and a CR before it); a last line
// without LF counts. False at the end of the input.
bool ReadLine(HANDLE input, std::string& pending, std::string& line) {
  for (;;) {
    const std::size_t end = pending.find('\n');
    if (end != std::string::npos) {
      line.assign(pending, 0, end);
      pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    char buffer[4096];
    DWORD got = 0;
    // A pipe's writer gone reads as a failure (ERROR_BROKEN_PIPE), a file's
    // end as 0 bytes: both are the end.
    if (!ReadFile(input, buffer, sizeof buffer, &got, nullptr) || got == 0) {
      if (pending.empty()) return false;
      line.swap(pending);
      pending.clear();
      return true;
    }
    pending.append(buffer, got);
  }
}

// A command line's words, split at TAB; false if it is not UTF-8.
bool SplitWords(const std::string& line, std::vector<std::wstring>& words) {
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find('\t', start);
    if (end == std::string::npos) end = line.size();
    const int length = static_cast<int>(end - start);
    std::wstring word(static_cast<std::size_t>(length), L'\0');
    if (length > 0) {
      const int size =
          MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line.data() + start, length, word.data(), length);
      if (size == 0) return false;
      word.resize(static_cast<std::size_t>(size));
    }
    words.push_back(std::move(word));
    start = end + 1;
  }
  return true;
}

int Serve() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::string pending, line;
  while (ReadLine(input, pending, line)) {
    std::vector<std::wstring> words{L"shell_probe"};
    int code = 2;
    if (line.empty()) {
      fwprintf(stderr, L"serve: an empty command\n");
    } else if (!SplitWords(line, words)) {
      fwprintf(stderr, L"serve: a command that is not UTF-8\n");
    } else if (words[1] == L"hung-form" || words[1] == L"serve") {
      fwprintf(stderr, L"serve: %ls runs only on its own\n", words[1].c_str());
    } else {
      std::vector<wchar_t*> argv;
      for (std::wstring& word : words) argv.push_back(word.data());
      code = Run(static_cast<int>(argv.size()), argv.data());
    }
    WriteOut(kAnswerEnd + std::to_string(code) + '\n');
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"serve") return Serve();
  return Run(argc, argv);
}
