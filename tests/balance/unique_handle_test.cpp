/*
 * Checks that the owning wrapper releases each handle exactly once through moves, resets and scope
 * ends. CountedTraits records releases in g_released, which the fixture clears before each test,
 * so the list shows both their number and their order.
 */
#include "balance/unique_handle.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

namespace balance {
namespace {

// Handles are small numbers, 0 is none; every release is written down, so a
// handle released twice or never shows in the list.
std::vector<int> g_released;

struct CountedTraits {
  using Handle = int;
  static constexpr int Empty() { return 0; }
  static bool IsEmpty(int h) { return h == 0; }
  static void Release(int h) { g_released.push_back(h); }
};
using Counted = UniqueHandle<CountedTraits>;

static_assert(!std::is_copy_constructible_v<Counted> && !std::is_copy_assignable_v<Counted>,
              "a copy would release the handle twice");

class UniqueHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_released.clear(); }
};

TEST_F(UniqueHandleTest, ReleasesOnceWhenItGoes) {
  { Counted h(7); }
  { Counted none; }
  // The empty wrapper must add no entry, so 7 stands alone.
  EXPECT_EQ(g_released, std::vector<int>{7});
}

TEST_F(UniqueHandleTest, MoveLeavesTheSourceEmptyAndReleasesWhatTheTargetHeld) {
  {
    Counted a(1);
    Counted b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.Get(), 1);
    Counted c(2);
    c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(c.Get(), 1);
    // The target's old handle 2 goes during the assignment, not at the end of the scope.
    EXPECT_EQ(g_released, std::vector<int>{2});
    Counted& same = c;  // a move onto itself keeps the handle
    c = std::move(same);
    EXPECT_EQ(c.Get(), 1);
  }
  // At the scope's end a and b are empty, so c alone adds its 1.
  EXPECT_EQ(g_released, (std::vector<int>{2, 1}));
}

TEST_F(UniqueHandleTest, ResetReleasesTheOldHandleAndReleaseGivesItUp) {
  Counted h(3);
  h.Reset(4);
  EXPECT_EQ(g_released, std::vector<int>{3});
  h.Reset();
  EXPECT_FALSE(h);
  EXPECT_EQ(g_released, (std::vector<int>{3, 4}));
  h.Reset(5);
  // Release hands 5 to the caller without calling the traits, so the list stays at {3, 4} even
  // after the Reset below.
  EXPECT_EQ(h.Release(), 5);
  EXPECT_FALSE(h);
  h.Reset();
  EXPECT_EQ(g_released, (std::vector<int>{3, 4}));
}

}  // namespace
}  // namespace balance
