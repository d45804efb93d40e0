#pragma once

#include <string>
#include <string_view>

namespace linux_front {

// The body of the notice's notification, in UTF-8: the notice cut to the
// balloon's 255 UTF-16 units (no pair split), each CR a line break, and the
// markup characters escaped when the server reads markup. A lone surrogate
// half, which UTF-8 cannot carry, becomes U+FFFD.
std::string NoticeBody(std::u16string_view notice, bool serverReadsMarkup);

// What a notification carries of the notice: its first line as the summary,
// the title servers set apart and show first (GNOME folds the body into one
// cut line under it), and the other lines as the body. A notice of one line
// (the connection-error and unknown-address notices) gives its first
// sentence as the summary and the rest as the body, the space between them
// becoming the break; one without a sentence break is all summary. Together
// they are the notice's body text above; the summary is plain text always
// (servers read no markup there), the body escaped where the server reads
// markup.
struct NoticeParts {
  std::string summary;
  std::string body;
};
NoticeParts NoticePartsFor(std::u16string_view notice, bool serverReadsMarkup);

}  // namespace linux_front
