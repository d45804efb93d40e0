// Finding an image of a given size in an icon's directory of images.
#include "shell/icon_group.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace shell {
namespace {

// A directory of square images of these sizes (256 stored as 0), 32 bits
// each, with resource ids from 1.
std::vector<std::byte> Group(std::initializer_list<int> sizes) {
  std::vector<std::byte> group;
  const auto add = [&group](std::initializer_list<int> bytes) {
    for (int b : bytes) group.push_back(static_cast<std::byte>(b));
  };
  add({0, 0, 1, 0, static_cast<int>(sizes.size()), 0});
  int id = 1;
  for (int size : sizes) {
    const int side = size == 256 ? 0 : size;
    // width, height, colours, reserved, planes, bit count, bytes, id
    add({side, side, 0, 0, 1, 0, 32, 0, 0, 1, 0, 0, id++, 0});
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
