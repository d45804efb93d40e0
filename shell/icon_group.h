#pragma once

#include <cstddef>
#include <span>

namespace shell {

// Whether an icon group (the directory of images that an RT_GROUP_ICON
// resource holds) has an image of exactly size x size pixels. A directory
// cut short counts only the entries it holds whole.
bool IconGroupHasSize(std::span<const std::byte> group, int size);

}  // namespace shell
