#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace balance {

// A character set that replies may name: its Windows code page.
struct Charset {
  unsigned codePage;
};

// One charset of the table and the names that a reply may give it: the
// registered IANA name first, then its registered aliases.
struct CharsetNames {
  Charset charset;
  std::initializer_list<std::string_view> names;
};

// Every charset that replies may name.
std::span<const CharsetNames> KnownCharsets();

// The charset for a registered IANA name or alias, in any letter case;
// nullopt for a name not in our table.
std::optional<Charset> FindCharset(std::string_view name);

// Each byte as the character with the same number (0 to 255).
std::u16string BytesAsCharacters(std::string_view bytes);

// Decodes bytes in a code page as Windows does (per system: Windows' own
// conversion there, the same results reproduced elsewhere); nullopt when the
// system cannot provide the code page.
std::optional<std::u16string> DecodeCodePage(unsigned codePage, std::string_view bytes);

// Body bytes as text in the named charset. An empty, unknown or unavailable
// charset gives each byte as the character with the same number. A
// byte-order mark is kept.
std::u16string DecodeText(std::string_view bytes, std::string_view charsetName);

}  // namespace balance
