#pragma once

#include <algorithm>
#include <chrono>

#include "balance/connection.h"

namespace balance {

// What one receive call on a non-blocking socket gave.
enum class Attempt { kData, kClosed, kWouldBlock };

// One wait of at most `wait` for bytes, the loop that both socket backends
// share. `waitReadable(left)` waits at most `left` for the socket to turn
// readable (false: that time passed without it); `tryReceive()` takes what
// has arrived. A wake-up after which the receive would still block (the
// system may wake a waiter spuriously)
// waits on for what is left, so that kTimedOut always means the whole wait
// was spent.
template <typename WaitReadable, typename TryReceive>
Received ReceiveWithin(std::chrono::milliseconds wait, WaitReadable&& waitReadable, TryReceive&& tryReceive) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::max(wait, std::chrono::milliseconds(0));
  for (;;) {
    const auto left =
        std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()));
    if (!waitReadable(left)) return Received::kTimedOut;
    switch (tryReceive()) {
      case Attempt::kData: return Received::kData;
      case Attempt::kClosed: return Received::kClosed;
      case Attempt::kWouldBlock:
        if (Clock::now() >= until) return Received::kTimedOut;
        break;
    }
  }
}

}  // namespace balance
