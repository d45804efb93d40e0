#pragma once

// Owners for the raw handles of POSIX systems (file descriptors, sockets,
// pipes, iconv conversions), in the one shape of balance/unique_handle.h.
#include <iconv.h>
#include <unistd.h>

#include "balance/unique_handle.h"

namespace balance {

struct FdTraits {
  using Handle = int;
  static constexpr int Empty() { return -1; }
  static bool IsEmpty(int fd) { return fd < 0; }
  static void Release(int fd) { ::close(fd); }
};
// A file descriptor: a file, a socket, one end of a pipe.
using UniqueFd = UniqueHandle<FdTraits>;

// Closes fd now and says what close() said: a late write error of a file
// can show only there. fd is empty afterwards whatever the result.
inline int CloseReporting(UniqueFd& fd) { return ::close(fd.Release()); }

struct IconvTraits {
  using Handle = iconv_t;
  // iconv_open's failure value, (iconv_t)-1.
  static iconv_t Empty() { return reinterpret_cast<iconv_t>(-1); }
  static bool IsEmpty(iconv_t handle) { return handle == Empty(); }
  static void Release(iconv_t handle) { iconv_close(handle); }
};
// An open iconv conversion.
using UniqueIconv = UniqueHandle<IconvTraits>;

}  // namespace balance
