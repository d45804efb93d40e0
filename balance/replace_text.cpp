/*
 * Finds matches in upper-cased copies but cuts the pieces from the original text, so unmatched
 * text keeps its letter case.
 */
#include "balance/replace_text.h"

#include "balance/upper_case.h"

namespace balance {

std::u16string ReplaceAllIgnoringCase(std::u16string_view text, std::u16string_view key,
                                      std::u16string_view replacement) {
  // An empty key would match at the same place for ever, as kept would never advance.
  if (key.empty()) return std::u16string(text);
  const std::u16string upperText = UpperCased(text);
  const std::u16string upperKey = UpperCased(key);
  std::u16string result;
  std::size_t kept = 0;
  for (std::size_t found = upperText.find(upperKey); found != std::u16string::npos;
       found = upperText.find(upperKey, kept)) {
    result.append(text.substr(kept, found - kept)).append(replacement);
    kept = found + key.size();
  }
  return result.append(text.substr(kept));
}

}  // namespace balance
