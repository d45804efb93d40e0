/*
 * Turns the reply text into the notice to show: the reply is split into lines, the error marker is
 * looked for in all of them, and otherwise three lines get their keys swapped for readable labels.
 */
#include "balance/notices.h"

#include "balance/replace_text.h"
#include "balance/reply_lines.h"

#include <algorithm>

namespace balance {
namespace {

constexpr std::u16string_view kUnknownAddressMarker = u"error=1";

struct NoticeLine {
  std::u16string_view key;
  std::u16string_view label;
  std::u16string_view suffix;
};
// Reply lines 1 to 3 in order; line 0 is not read.
constexpr NoticeLine kNoticeLines[] = {
    {u"Balance_after=", u"Текущий баланс: ", u" руб"},
    {u"account=", u"Лицевой счет: ", u""},
    {u"username=", u"Имя пользователя: ", u""},
};

}  // namespace

std::u16string NoticeForReply(std::u16string_view reply) {
  const std::vector<std::u16string> lines = SplitReplyLines(reply);
  const bool unknownAddress = std::any_of(lines.begin(), lines.end(), [](const auto& line) {
    return line.find(kUnknownAddressMarker) != std::u16string::npos;
  });
  // Decided before the line count, so that a one-line error reply still gets this notice.
  if (unknownAddress) return std::u16string(kUnknownAddressNotice);
  if (lines.size() < 1 + std::size(kNoticeLines)) return std::u16string(kConnectionErrorNotice);

  std::u16string notice;
  for (std::size_t i = 0; i < std::size(kNoticeLines); ++i) {
    if (i > 0) notice += u'\r';
    const NoticeLine& line = kNoticeLines[i];
    // "balance_after=12" becomes "Текущий баланс: 12 руб"; a line without its key stays as
    // received but still gets the suffix.
    notice += ReplaceAllIgnoringCase(lines[i + 1], line.key, line.label);
    notice += line.suffix;
  }
  return notice;
}

}  // namespace balance
