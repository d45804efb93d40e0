/*
 * Cuts the text into lines in one pass, with start moving past each line and its break.
 */
#include "balance/reply_lines.h"

namespace balance {

std::vector<std::u16string> SplitReplyLines(std::u16string_view reply) {
  if (const auto nul = reply.find(u'\0'); nul != std::u16string_view::npos) {
    reply = reply.substr(0, nul);
  }
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  while (start < reply.size()) {
    std::size_t end = start;
    while (end < reply.size() && reply[end] != u'\r' && reply[end] != u'\n') ++end;
    lines.emplace_back(reply.substr(start, end - start));
    start = end;
    // The increment steps over either break character; only after CR is a following LF taken too,
    // so "a\n\rb" gives "a", "" and "b".
    if (start < reply.size() && reply[start++] == u'\r' && start < reply.size() && reply[start] == u'\n') {
      ++start;  // CR LF is one break
    }
  }
  return lines;
}

}  // namespace balance
