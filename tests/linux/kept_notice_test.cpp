#include "linux/kept_notice.h"

#include <gtest/gtest.h>

#include <optional>

namespace linux_front {
namespace {

const ServerNotice kFirst{7, ":1.20"};

TEST(KeptNotice, ClosesThePreviousNoticeOnce) {
  KeptNotice kept;
  EXPECT_EQ(kept.TakeForClosing(), std::nullopt) << "nothing to close before the first notice";
  kept.Shown(kFirst);
  EXPECT_EQ(kept.TakeForClosing(), kFirst);
  EXPECT_EQ(kept.TakeForClosing(), std::nullopt) << "closed once, whatever the server answered";
}

struct ClosedCase {
  const char* name;
  ServerNotice closed;
  std::uint32_t reason;
  bool stillClosedBeforeTheNext;
};

const ClosedCase kClosedCases[] = {
    // An expired notice stays in the server's list until it is closed.
    {"expired", kFirst, 1, true},
    {"dismissed by the user", kFirst, 2, false},
    {"closed by a call", kFirst, 3, false},
    {"another notice of the server", {8, ":1.20"}, 2, true},
    // A server started again counts ids afresh: its notice 7 is another
    // program's.
    {"the same id from another server", {7, ":1.31"}, 2, true},
};

TEST(KeptNotice, ForgetsOnlyItsOwnNoticeThatTheServerClosed) {
  for (const ClosedCase& c : kClosedCases) {
    KeptNotice kept;
    kept.Shown(kFirst);
    kept.Closed(c.closed, c.reason);
    EXPECT_EQ(kept.TakeForClosing().has_value(), c.stillClosedBeforeTheNext) << c.name;
  }
}

TEST(KeptNotice, AClickCountsOnlyOnTheNoticeShownNow) {
  KeptNotice kept;
  EXPECT_FALSE(kept.IsKept(kFirst));
  kept.Shown(kFirst);
  EXPECT_TRUE(kept.IsKept(kFirst));
  EXPECT_FALSE(kept.IsKept({7, ":1.31"})) << "another server's notice of the same id";
  EXPECT_FALSE(kept.IsKept({6, ":1.20"})) << "another notice of the same server";
  kept.TakeForClosing();
  EXPECT_FALSE(kept.IsKept(kFirst)) << "a notice being closed";
}

}  // namespace
}  // namespace linux_front
