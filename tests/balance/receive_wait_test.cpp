// The wait for reply bytes that both socket backends share, driven by a
// scripted socket: what the wait for readability and each receive report.
#include "balance/receive_wait.h"

#include <gtest/gtest.h>

#include <vector>

namespace balance {
namespace {

using namespace std::chrono_literals;

struct WaitCase {
  const char* name;
  // Per wait for readability: whether the socket turned readable.
  std::vector<bool> readable;
  // Per receive after a readable wait.
  std::vector<Attempt> attempts;
  Received result;
};

TEST(ReceiveWait, OnlyASpentWaitIsATimeOut) {
  const WaitCase cases[] = {
      {"data at once", {true}, {Attempt::kData}, Received::kData},
      {"close at once", {true}, {Attempt::kClosed}, Received::kClosed},
      {"nothing within the wait", {false}, {}, Received::kTimedOut},
      // Woken, but the receive would block: wait on, then the data comes.
      {"spurious wake-ups, then data",
       {true, true, true},
       {Attempt::kWouldBlock, Attempt::kWouldBlock, Attempt::kData},
       Received::kData},
      {"spurious wake-up, then the close", {true, true}, {Attempt::kWouldBlock, Attempt::kClosed}, Received::kClosed},
      {"spurious wake-up, then nothing", {true, false}, {Attempt::kWouldBlock}, Received::kTimedOut},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t waits = 0, receives = 0;
    std::vector<std::chrono::milliseconds> lefts;
    const Received result = ReceiveWithin(
        60s,
        [&](std::chrono::milliseconds left) {
          lefts.push_back(left);
          return c.readable.at(waits++);
        },
        [&] { return c.attempts.at(receives++); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(waits, c.readable.size());
    EXPECT_EQ(receives, c.attempts.size());
    // Each wait after a spurious wake-up is for what is left, not afresh.
    for (std::size_t i = 0; i < lefts.size(); ++i) {
      EXPECT_LE(lefts[i], 60s);
      EXPECT_GT(lefts[i], 50s);
      if (i > 0) {
        EXPECT_LE(lefts[i], lefts[i - 1]);
      }
    }
  }
}

// A system that keeps waking the waiter without data must still not hold
// it past its wait, and a zero wait only looks.
TEST(ReceiveWait, EndlessSpuriousWakeUpsEndWithTheWait) {
  for (const auto wait : {0ms, 50ms}) {
    SCOPED_TRACE(wait.count());
    const auto started = std::chrono::steady_clock::now();
    int receives = 0;
    const Received result = ReceiveWithin(
        wait, [](std::chrono::milliseconds) { return true; },
        [&] {
          ++receives;
          return Attempt::kWouldBlock;
        });
    EXPECT_EQ(result, Received::kTimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - started, wait);
    EXPECT_GE(receives, 1);
  }
}

}  // namespace
}  // namespace balance
