// Arbitrary text as a decoded balance reply: the reply must become exactly one
// of the three notices, and a balance notice is the three lines and nothing
// else.
#include "balance/notices.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string reply(size / 2, u'\0');
  std::memcpy(reply.data(), data, reply.size() * 2);

  const std::u16string notice = balance::NoticeForReply(reply);
  if (notice == balance::kUnknownAddressNotice) {
    if (reply.find(u"error=1") == std::u16string::npos) std::abort();
  } else if (notice != balance::kConnectionErrorNotice) {
    // Lines hold no breaks, so a balance notice is exactly three lines.
    if (std::count(notice.begin(), notice.end(), u'\r') != 2) std::abort();
    if (notice.find_first_of(std::u16string_view(u"\n\0", 2)) != std::u16string::npos) std::abort();
    if (notice.find(u" руб\r") == std::u16string::npos) std::abort();
  }

  const std::u16string_view shown = balance::BalloonText(notice);
  if (shown.size() > balance::kBalloonTextMaxUnits) std::abort();
  if (shown.size() < notice.size() && !shown.empty() && shown.back() >= 0xD800 && shown.back() <= 0xDBFF &&
      notice[shown.size()] >= 0xDC00 && notice[shown.size()] <= 0xDFFF) {
    std::abort();  // a pair split at the cut
  }
  return 0;
}
