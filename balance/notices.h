#pragma once

#include <string>
#include <string_view>

#include "balance/program_values.h"
#include "balance/text_cut.h"

namespace balance {

// The tray's balloon takes at most this many UTF-16 units of text.
inline constexpr std::size_t kBalloonTextMaxUnits = 255;

// The notice for a balance reply that the server sent: the balance notice,
// the unknown-address notice when any line holds "error=1", or the
// connection-error notice when the reply has fewer than four lines.
std::u16string NoticeForReply(std::u16string_view reply);

// Runs one check: request() returns the reply text or throws; whatever it or
// the reading of the reply throws becomes the connection-error notice.
template <class Request>
std::u16string NoticeForCheck(Request&& request) noexcept {
  try {
    return NoticeForReply(request());
  } catch (...) {
    try {
      return std::u16string(kConnectionErrorNotice);
    } catch (...) {
      return {};  // out of memory even for the notice: show nothing
    }
  }
}

// The text handed to the balloon for a notice.
constexpr std::u16string_view BalloonText(std::u16string_view notice) {
  return CutToUnits(notice, kBalloonTextMaxUnits);
}

}  // namespace balance
