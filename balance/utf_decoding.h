#pragma once

#include <string>
#include <string_view>

// UTF-8 and UTF-7 decoded exactly as Windows' MultiByteToWideChar decodes
// them with no flags, broken input included (the results are recorded in
// tests/balance/windows_decoding_cases.inc, and the tests hold both to them).
namespace balance {

// Each broken sequence becomes one U+FFFD, where a sequence is cut at the
// first byte that cannot continue it (that byte starts afresh), and a
// sequence that the input ends in the middle of takes the rest of the input
// with it. Overlong forms, surrogates and values above U+10FFFF are broken.
std::u16string DecodeUtf8AsWindows(std::string_view bytes);

// True when bytes hold no broken sequence in the sense above.
bool IsUtf8(std::string_view bytes);

// Never fails: a byte outside a shifted run is its own character, a "+"
// that starts no run is dropped, and bits left over at the end of a run are
// dropped.
std::u16string DecodeUtf7AsWindows(std::string_view bytes);

}  // namespace balance
