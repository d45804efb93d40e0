#pragma once

// The one shape of every handle owner in the program: a move-only owner that
// releases its handle when it goes. The system's kinds of handle (a file
// descriptor, a socket, a Win32 handle, an iconv conversion) differ only in
// their traits. Move-only, because a copy would release the handle twice.
#include <utility>

namespace balance {

// Traits give the owner what differs between kinds of handle:
//   using Handle = ...;              the raw handle's type
//   static Handle Empty();           the value an owner holds when it holds nothing
//   static bool IsEmpty(Handle h);   whether h is no handle (some calls fail with
//                                    a second such value besides Empty())
//   static void Release(Handle h);   the system's release call
template <class Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle h) : m_h(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : m_h(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~UniqueHandle() { Reset(); }

  Handle Get() const { return m_h; }
  explicit operator bool() const { return !Traits::IsEmpty(m_h); }
  // Releases the handle held so far and takes h.
  void Reset(Handle h = Traits::Empty()) {
    if (!Traits::IsEmpty(m_h)) Traits::Release(m_h);
    m_h = h;
  }
  // Gives the handle up without releasing it: for a release whose result
  // the caller wants to see.
  [[nodiscard]] Handle Release() { return std::exchange(m_h, Traits::Empty()); }

 private:
  Handle m_h = Traits::Empty();
};

}  // namespace balance
