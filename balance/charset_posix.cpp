// Charset decoding through iconv (Linux and other POSIX systems).
#include <iconv.h>

#include <cerrno>

#include "balance/charset.h"

namespace balance {

std::optional<std::u16string> DecodeWithSystem(const Charset& charset, std::string_view bytes) {
  // UTF-16LE names the byte order, so iconv writes no byte-order mark of its
  // own and keeps one that the text brings.
  iconv_t converter = iconv_open("UTF-16LE", charset.iconvName);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;

  std::u16string text;
  text.reserve(bytes.size());  // one unit per byte in the single-byte charsets
  // Converted piece by piece through a fixed buffer: a buffer sized for the
  // whole body would be zero-filled and paged in anew on every long reply.
  char out[16384];
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  auto flush = [&](char* outStart, std::size_t produced) {
    for (std::size_t i = 0; i + 1 < produced; i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(outStart[i]) |
                                           (static_cast<unsigned char>(outStart[i + 1]) << 8)));
    }
  };
  while (inLeft > 0) {
    char* outAt = out;
    std::size_t outLeft = sizeof out;
    const std::size_t result = iconv(converter, &in, &inLeft, &outAt, &outLeft);
    flush(out, sizeof out - outLeft);
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // A byte that is no character of the charset, or a character cut off at
    // the end: U+FFFD for it, as Windows' conversion does, and on.
    text.push_back(u'\uFFFD');
    ++in;
    --inLeft;
  }
  iconv_close(converter);
  return text;
}

}  // namespace balance
