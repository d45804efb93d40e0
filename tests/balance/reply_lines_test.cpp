/*
 * Checks how a reply is split into lines at CR, LF or CR LF, with a NUL ending the text early.
 */
#include "balance/reply_lines.h"

#include <gtest/gtest.h>

namespace balance {
namespace {

struct SplitCase {
  const char* name;
  std::u16string_view reply;
  std::vector<std::u16string> lines;
};

// A break ends a line rather than starting one, so "a\r\n" gives one line and "\n" one empty line.
// In "a\r\r\nb" the first CR is a break of its own and the second joins the LF, which leaves one
// empty line between.
const SplitCase kSplitCases[] = {
    {"empty", u"", {}},
    {"one line without a break", u"abc", {u"abc"}},
    {"final break adds no line", u"a\r\n", {u"a"}},
    {"a lone break is one empty line", u"\n", {u""}},
    {"CR alone", u"a\rb\rc", {u"a", u"b", u"c"}},
    {"LF alone", u"a\nb\nc", {u"a", u"b", u"c"}},
    {"CR LF is one break", u"a\r\nb\r\nc", {u"a", u"b", u"c"}},
    {"LF CR is two breaks", u"a\n\rb", {u"a", u"", u"b"}},
    {"empty lines kept", u"a\n\n\nb\n", {u"a", u"", u"", u"b"}},
    {"CR CR LF", u"a\r\r\nb", {u"a", u"", u"b"}},
    {"NUL ends the reply", std::u16string_view(u"a\nb\0c\nd", 7), {u"a", u"b"}},
    {"NUL first", std::u16string_view(u"\0a\nb", 4), {}},
    {"blanks are not trimmed", u" a \t\n\tb ", {u" a \t", u"\tb "}},
};

TEST(SplitReplyLines, FollowsTheLineBreakRules) {
  for (const SplitCase& c : kSplitCases) {
    EXPECT_EQ(SplitReplyLines(c.reply), c.lines) << c.name;
  }
}

}  // namespace
}  // namespace balance
