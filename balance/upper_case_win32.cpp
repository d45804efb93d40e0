#include "balance/upper_case.h"

#include <windows.h>

#include <limits>

#include "balance/text_error.h"

namespace balance {

std::u16string UpperCased(std::u16string_view text) {
  std::u16string result(text);
  if (result.size() > std::numeric_limits<DWORD>::max()) throw TextError("text too long");
  // CharUpperBuffW maps unit by unit in place and never changes the length.
  CharUpperBuffW(reinterpret_cast<wchar_t*>(result.data()), static_cast<DWORD>(result.size()));
  return result;
}

}  // namespace balance
