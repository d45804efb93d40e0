#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace balance {

// A character set that replies may name: its Windows code page, and the name
// under which iconv knows it.
struct Charset {
  unsigned codePage;
  const char* iconvName;
};

// The charset for a registered IANA name or alias, in any letter case;
// nullopt for a name not in our table.
std::optional<Charset> FindCharset(std::string_view name);

// Each byte as the character with the same number (0 to 255).
std::u16string BytesAsCharacters(std::string_view bytes);

// Decodes with the system's conversion (per system); nullopt when the system
// cannot provide the charset.
std::optional<std::u16string> DecodeWithSystem(const Charset& charset, std::string_view bytes);

// Body bytes as text in the named charset. An empty, unknown or unavailable
// charset gives each byte as the character with the same number. A
// byte-order mark is kept.
std::u16string DecodeText(std::string_view bytes, std::string_view charsetName);

}  // namespace balance
