#include "linux/startup_id.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace linux_front {
namespace {

struct TimeCase {
  const char* name;
  const char* id;
  std::optional<std::uint32_t> time;
};

const TimeCase kTimeCases[] = {
    {"GNOME's form", "gnome-shell-1234-host-orvanta-balance-0_TIME87654321", 87654321u},
    {"the last mark counts", "a_TIME1-b_TIME42", 42u},
    {"the largest X time", "x_TIME4294967295", 4294967295u},
    {"beyond 32 bits", "x_TIME4294967296", std::nullopt},
    {"no mark: a Wayland token", "a1b2c3d4-e5f6", std::nullopt},
    {"a mark without digits", "x_TIME", std::nullopt},
    {"text after the digits", "x_TIME12ab", std::nullopt},
    {"empty", "", std::nullopt},
};

TEST(StartupIdTest, TimeOfTheUsersAction) {
  for (const TimeCase& c : kTimeCases) EXPECT_EQ(StartupIdTime(c.id), c.time) << c.name;
}

TEST(StartupIdTest, RemoveMessageQuotesTheId) {
  EXPECT_EQ(StartupRemoveMessage("app-1_TIME5"), "remove: ID=\"app-1_TIME5\"");
  EXPECT_EQ(StartupRemoveMessage("a b\"c\\d"), "remove: ID=\"a b\\\"c\\\\d\"");
}

}  // namespace
}  // namespace linux_front
