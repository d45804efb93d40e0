#pragma once

#include <string>
#include <string_view>

namespace linux_shell {

// The body of the notice's notification, in UTF-8: the notice cut to the
// balloon's 255 UTF-16 units (no pair split), each CR a line break, and the
// markup characters escaped when the server reads markup. A lone surrogate
// half, which UTF-8 cannot carry, becomes U+FFFD.
std::string NoticeBody(std::u16string_view notice, bool serverReadsMarkup);

// What a notification carries of the notice: its first line as the summary,
// the title servers set apart and show first (GNOME folds the body into one
// cut line under it), and the other lines as the body. Together they are the
// notice's body text above, the summary plain text always (servers read no
// markup there), the body escaped where the server reads markup. A notice
// of one line is all summary, with an empty body.
struct NoticeParts {
  std::string summary;
  std::string body;
};
NoticeParts NoticePartsFor(std::u16string_view notice, bool serverReadsMarkup);

}  // namespace linux_shell
