/*
 * Checks the rule by which a process decides whether an earlier copy of itself is running. Copies
 * are ordered by start time, then by id, so copies that share a start time still agree on which
 * one is first.
 */
#include "balance/running_copies.h"

#include <gtest/gtest.h>

#include <vector>

namespace balance {
namespace {

struct CopiesCase {
  const char* name;
  std::vector<RunningCopy> copies;  // as the process list gives them, self included
  RunningCopy self;
  bool earlierCopyRuns;
};

// A start time of 0 stands for an unreadable one and sorts before the readable times: {0, 9}
// counts as earlier than {100, 7} despite its higher id.
TEST(RunningCopies, OnlyACopyStartedBeforeEndsThisOne) {
  const CopiesCase cases[] = {
      {"alone", {{100, 7}}, {100, 7}, false},
      {"alone, not yet in the list", {}, {100, 7}, false},
      {"an older copy runs", {{50, 9}, {100, 7}}, {100, 7}, true},
      {"a younger copy runs", {{100, 7}, {150, 3}}, {100, 7}, false},
      {"same moment, lower id", {{100, 7}, {100, 3}}, {100, 7}, true},
      {"same moment, higher id", {{100, 3}, {100, 7}}, {100, 3}, false},
      {"start time of the other unreadable", {{0, 9}, {100, 7}}, {100, 7}, true},
      {"own start time unreadable, younger other", {{0, 7}, {100, 9}}, {0, 7}, false},
      {"both unreadable, lower id first", {{0, 7}, {0, 9}}, {0, 9}, true},
      {"three at once: the middle id", {{100, 5}, {100, 3}, {100, 8}}, {100, 5}, true},
      {"three at once: the lowest id", {{100, 5}, {100, 3}, {100, 8}}, {100, 3}, false},
  };
  for (const CopiesCase& c : cases) {
    EXPECT_EQ(EarlierCopyRuns(c.copies, c.self), c.earlierCopyRuns) << c.name;
  }
}

TEST(RunningCopies, OfCopiesStartedTogetherExactlyOneStays) {
  const std::vector<RunningCopy> copies = {{200, 41}, {200, 17}, {200, 33}, {190, 60}};
  int staying = 0;
  // Each copy in turn plays self, and those that see no earlier copy are counted. Only {190, 60}
  // stays, since its start time outweighs the lower ids.
  for (const RunningCopy& self : copies) staying += EarlierCopyRuns(copies, self) ? 0 : 1;
  EXPECT_EQ(staying, 1);
  EXPECT_FALSE(EarlierCopyRuns(copies, {190, 60}));
}

}  // namespace
}  // namespace balance
