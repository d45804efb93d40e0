#pragma once

#include "balance/program_values.h"
#include "balance/utf16_literal.h"

namespace shell {

// The program's texts (balance/program_values.h) as Windows takes them:
// widened when the program is built, with nothing done at run time.
template <const auto& kUtf8>
inline constexpr const wchar_t* kWide = balance::kUtf16Literal<wchar_t, kUtf8>.data();

// The program's title: the settings window's caption and the caption of the
// error box.
inline constexpr const wchar_t* kProgramTitle = kWide<balance::kProgramTitle>;

}  // namespace shell
