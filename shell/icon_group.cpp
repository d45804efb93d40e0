#include "shell/icon_group.h"

#include <cstdint>

namespace shell {
namespace {

// The directory: reserved, type and count (16 bits each), then one 14-byte
// entry per image: width, height (a byte each, 0 for 256), colour count,
// reserved, planes, bit count, size in bytes and resource id.
constexpr std::size_t kHeaderBytes = 6;
constexpr std::size_t kEntryBytes = 14;

int Pixels(std::byte stored) { return stored == std::byte{0} ? 256 : std::to_integer<int>(stored); }

}  // namespace

bool IconGroupHasSize(std::span<const std::byte> group, int size) {
  if (group.size() < kHeaderBytes) return false;
  const std::size_t count = std::to_integer<std::size_t>(group[4]) | std::to_integer<std::size_t>(group[5]) << 8;
  for (std::size_t i = 0; i < count && kHeaderBytes + (i + 1) * kEntryBytes <= group.size(); ++i) {
    const std::span<const std::byte> entry = group.subspan(kHeaderBytes + i * kEntryBytes, kEntryBytes);
    if (Pixels(entry[0]) == size && Pixels(entry[1]) == size) return true;
  }
  return false;
}

}  // namespace shell
