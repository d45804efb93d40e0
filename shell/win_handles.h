#pragma once

// Owners for the raw handles the program uses: each closes its handle in its
// destructor, so no path through a handler can leak one.
#include <windows.h>

#include "balance/unique_handle.h"

namespace shell {

// The traits of one kind of Win32 handle for balance::UniqueHandle: released
// by Close(h); IsEmpty tells the "no handle" values of that kind of handle.
template <class H>
bool IsNullHandle(H h) {
  return h == H{};
}

template <class H, auto Close, auto IsEmptyHandle>
struct WinHandleTraits {
  using Handle = H;
  static constexpr H Empty() { return H{}; }
  static bool IsEmpty(H h) { return IsEmptyHandle(h); }
  static void Release(H h) { Close(h); }
};

// One owned handle of type H, released by Close(h).
template <class H, auto Close, auto IsEmpty = &IsNullHandle<H>>
using Owned = balance::UniqueHandle<WinHandleTraits<H, Close, IsEmpty>>;

inline void CloseKernelHandle(HANDLE h) { ::CloseHandle(h); }
inline void DeleteGdiObject(HGDIOBJ h) { ::DeleteObject(h); }
inline void DestroyIconHandle(HICON h) { ::DestroyIcon(h); }
inline void DestroyMenuHandle(HMENU h) { ::DestroyMenu(h); }
inline void CloseRegistryKey(HKEY h) { ::RegCloseKey(h); }

// Kernel objects that report failure as INVALID_HANDLE_VALUE (snapshots, files).
inline bool IsNoFileHandle(HANDLE h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }
using UniqueFileHandle = Owned<HANDLE, CloseKernelHandle, IsNoFileHandle>;
// Kernel objects that report failure as nullptr (processes).
using UniqueKernelHandle = Owned<HANDLE, CloseKernelHandle>;
using UniqueFont = Owned<HFONT, DeleteGdiObject>;
using UniqueIcon = Owned<HICON, DestroyIconHandle>;
using UniqueMenu = Owned<HMENU, DestroyMenuHandle>;
using UniqueKey = Owned<HKEY, CloseRegistryKey>;

// The device context of a window (of the screen for nullptr) for one scope:
// GetDC's context is shared with the system and goes back with ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : m_window(window), m_dc(::GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (m_dc) ::ReleaseDC(m_window, m_dc);
  }
  HDC Get() const { return m_dc; }

 private:
  HWND m_window;
  HDC m_dc;
};

// Selects a GDI object into a device context for one scope.
class SelectIn {
 public:
  SelectIn(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(::SelectObject(dc, object)) {}
  SelectIn(const SelectIn&) = delete;
  SelectIn& operator=(const SelectIn&) = delete;
  ~SelectIn() { ::SelectObject(m_dc, m_old); }

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

}  // namespace shell
