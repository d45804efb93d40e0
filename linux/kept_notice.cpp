#include "linux/kept_notice.h"

#include <utility>

namespace linux_front {
namespace {

// NotificationClosed's reasons, as freedesktop.org's notification standard
// numbers them.
constexpr std::uint32_t kClosedExpired = 1;

}  // namespace

void KeptNotice::Shown(ServerNotice notice) { m_kept = std::move(notice); }

std::optional<ServerNotice> KeptNotice::TakeForClosing() { return std::exchange(m_kept, std::nullopt); }

void KeptNotice::Closed(const ServerNotice& notice, std::uint32_t reason) {
  if (reason != kClosedExpired && IsKept(notice)) m_kept.reset();
}

}  // namespace linux_front
