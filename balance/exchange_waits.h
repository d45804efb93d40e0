#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

#include "balance/request_failed.h"

namespace balance {

// One wait on the connection: how long it may last, and the failure that
// applies when it runs out.
struct Wait {
  std::chrono::milliseconds length;
  Failure onTimeout;
  // The bound that ends this wait, for the failure's text.
  std::chrono::milliseconds bound;

  // The failure for this wait having run out while `awaiting`.
  RequestFailed Expired(std::string_view awaiting) const {
    const std::string ms = std::to_string(bound.count()) + " ms";
    switch (onTimeout) {
      case Failure::kConnectTimeout:
        return {onTimeout, std::string(awaiting) + ": no answer within the connect time-out of " + ms};
      case Failure::kExchangeTooLong: return {onTimeout, std::string(awaiting) + ": the exchange ran out of its " + ms};
      default: return {onTimeout, std::string(awaiting) + ": nothing within the read time-out of " + ms};
    }
  }
};

// The waits of one exchange. Each is bounded by a time-out of its own (the
// connect or the read time-out; zero or less: none), and all of them by the
// end of the whole exchange, whichever comes first.
class ExchangeWaits {
 public:
  using Clock = std::chrono::steady_clock;

  ExchangeWaits(std::chrono::milliseconds limit, Clock::time_point started)
      : m_limit(limit), m_deadline(started + limit) {}

  // The next wait under the time-out `each`, whose running out is
  // `ownFailure`; computed now, so that whatever came before (a name lookup)
  // counts. Throws kExchangeTooLong when the exchange has no time left.
  Wait Next(std::chrono::milliseconds each, Failure ownFailure, std::string_view awaiting) const {
    const std::chrono::milliseconds left = Left();
    if (left <= std::chrono::milliseconds(0)) throw Wait{left, Failure::kExchangeTooLong, m_limit}.Expired(awaiting);
    if (each > std::chrono::milliseconds(0) && each < left) return {each, ownFailure, each};
    return {left, Failure::kExchangeTooLong, m_limit};
  }

  // Throws kExchangeTooLong when the exchange has no time left.
  void CheckTimeLeft(std::string_view doing) const {
    (void)Next(std::chrono::milliseconds(0), Failure::kExchangeTooLong, doing);
  }

  // At most `wait`, and no longer than the exchange has left (zero once it
  // has none).
  std::chrono::milliseconds Within(std::chrono::milliseconds wait) const { return std::min(wait, Left()); }

 private:
  std::chrono::milliseconds Left() const {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now()));
  }

  std::chrono::milliseconds m_limit;
  Clock::time_point m_deadline;
};

}  // namespace balance
