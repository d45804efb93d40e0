// Finding an image of a given size in an icon's directory of images.
#include "shell/icon_group.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace shell {
namespace {

// A directory of square images of these sizes (256 stored as 0).
std::vector<std::byte> Group(std::initializer_list<int> sizes) {
  std::vector<std::byte> group{std::byte{0}, std::byte{0}, std::byte{1}, std::byte{0},
                               static_cast<std::byte>(sizes.size()), std::byte{0}};
  std::uint16_t id = 1;
  for (int size : sizes) {
    const auto side = static_cast<std::byte>(size == 256 ? 0 : size);
    const std::byte entry[14] = {side,         side,         std::byte{0}, std::byte{0}, std::byte{1},
                                 std::byte{0}, std::byte{32}, std::byte{0}, std::byte{0}, std::byte{1},
                                 std::byte{0}, std::byte{0},  static_cast<std::byte>(id++), std::byte{0}};
    group.insert(group.end(), std::begin(entry), std::end(entry));
  }
  return group;
}

TEST(IconGroup, FindsOnlyAnExactSize) {
  const std::vector<std::byte> group = Group({16, 32, 48, 64, 256});
  struct Case {
    int size;
    bool found;
  };
  for (const Case& c : {Case{16, true}, Case{32, true}, Case{48, true}, Case{64, true}, Case{256, true},
                        Case{40, false}, Case{24, false}, Case{0, false}, Case{512, false}}) {
    EXPECT_EQ(IconGroupHasSize(group, c.size), c.found) << c.size;
  }
}

TEST(IconGroup, ACutDirectoryCountsOnlyItsWholeEntries) {
  std::vector<std::byte> group = Group({16, 32});
  group.pop_back();  // the second entry is no longer whole
  EXPECT_TRUE(IconGroupHasSize(group, 16));
  EXPECT_FALSE(IconGroupHasSize(group, 32));
  EXPECT_FALSE(IconGroupHasSize(std::vector<std::byte>(5), 16));
  EXPECT_FALSE(IconGroupHasSize({}, 16));
}

TEST(IconGroup, AnImageThatIsNotSquareIsNotTheSize) {
  std::vector<std::byte> group = Group({32});
  group[6 + 1] = std::byte{16};  // 32 wide, 16 high
  EXPECT_FALSE(IconGroupHasSize(group, 32));
  EXPECT_FALSE(IconGroupHasSize(group, 16));
}

}  // namespace
}  // namespace shell
