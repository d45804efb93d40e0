#pragma once

// Owners for the raw handles the program uses: each closes its handle in its
// destructor, so no path through a handler can leak one.
#include <windows.h>

#include <utility>

namespace shell {

// One owned handle of type H, released by Close(h); IsEmpty tells the
// "no handle" values of that kind of handle.
template <class H>
bool IsNullHandle(H h) {
  return h == H{};
}

template <class H, auto Close, auto IsEmpty = &IsNullHandle<H>>
class Owned {
  static constexpr H Empty = H{};


 public:
  Owned() = default;
  explicit Owned(H h) : m_h(h) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : m_h(std::exchange(other.m_h, Empty)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.m_h, Empty));
    return *this;
  }
  ~Owned() { Reset(); }

  H Get() const { return m_h; }
  explicit operator bool() const { return !IsEmpty(m_h); }
  void Reset(H h = Empty) {
    if (!IsEmpty(m_h)) Close(m_h);
    m_h = h;
  }

 private:
  H m_h = Empty;
};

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
