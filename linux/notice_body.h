#pragma once

#include <string>
#include <string_view>

namespace linux_shell {

// The body of the notice's notification, in UTF-8: the notice cut to the
// balloon's 255 UTF-16 units (no pair split), each CR a line break, and the
// markup characters escaped when the server reads markup. A lone surrogate
// half, which UTF-8 cannot carry, becomes U+FFFD.
std::string NoticeBody(std::u16string_view notice, bool serverReadsMarkup);

}  // namespace linux_shell
