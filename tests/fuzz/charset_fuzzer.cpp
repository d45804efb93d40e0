// A charset name (the first line) and arbitrary body bytes (the rest): the
// text must come out without overrunning anything, never longer in UTF-16
// units than the bytes, and as bytes-as-characters for a name we do not know.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "balance/ascii_text.h"
#include "balance/charset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  if (split == std::string_view::npos) return 0;
  const std::string_view name = input.substr(0, split);
  const std::string_view bytes = input.substr(split + 1);

  const std::u16string text = balance::DecodeText(bytes, name);
  if (text.size() > bytes.size()) std::abort();
  if (!balance::FindCharset(balance::TrimBlanks(name)) && text != balance::BytesAsCharacters(bytes)) std::abort();
  return 0;
}
