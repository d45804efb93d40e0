#pragma once

#include <cstdint>
#include <span>

// The one-copy rule, the same on every system: a copy of the program ends
// only when a copy that started before it runs. Counting copies alone ends
// both of two copies started at the same moment (each sees the other), so
// none would run.
namespace balance {

// A running process that bears the program's file name.
struct RunningCopy {
  // When the process started, in the system's own units (any clock that
  // orders processes); 0 when it cannot be read, e.g. another user's
  // process: such a copy counts as started before every other.
  std::uint64_t startTime = 0;
  std::uint32_t processId = 0;
};

// Whether a copy that started before self runs: one with an earlier start
// time, or with the same start time and a lower process id. self itself,
// found by its process id, never counts.
constexpr bool EarlierCopyRuns(std::span<const RunningCopy> copies, RunningCopy self) {
  for (const RunningCopy& copy : copies) {
    if (copy.processId == self.processId) continue;
    if (copy.startTime < self.startTime) return true;
    if (copy.startTime == self.startTime && copy.processId < self.processId) return true;
  }
  return false;
}

}  // namespace balance
