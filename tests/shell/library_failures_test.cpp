// The texts of the C++ library's range failures, as the program's error box
// shows them.
#include "shell/library_failures.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace shell {
namespace {

std::string Text(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = LibraryFailureText(format, arguments);
  va_end(arguments);
  return text;
}

TEST(LibraryFailureText, FillsInTheLibrarysConversions) {
  // The library's own format for a position past a string's end.
  EXPECT_EQ(Text("%s: __pos (which is %zu) > this->size() (which is %zu)", "basic_string::substr", std::size_t{7},
                 std::size_t{3}),
            "basic_string::substr: __pos (which is 7) > this->size() (which is 3)");
  EXPECT_EQ(Text("%zu %zu", std::size_t{0}, static_cast<std::size_t>(-1)),
            "0 " + std::to_string(static_cast<std::size_t>(-1)));
  EXPECT_EQ(Text("100%% of %s", "nothing"), "100% of nothing");
  EXPECT_EQ(Text("no conversions"), "no conversions");
  EXPECT_EQ(Text("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(LibraryFailureText, KeepsWhatItDoesNotKnowAsWritten) {
  // No argument is taken for an unknown conversion, so the ones after it
  // still get theirs; a lone % at the end stays.
  EXPECT_EQ(Text("%d then %s %", "this"), "%d then this %");
}

}  // namespace
}  // namespace shell
