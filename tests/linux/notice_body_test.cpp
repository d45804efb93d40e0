#include "linux/notice_body.h"

#include <gtest/gtest.h>

#include <string>

namespace linux_shell {
namespace {

struct BodyCase {
  const char* name;
  std::u16string notice;
  bool markup;
  std::string body;
};

const std::u16string kLong = std::u16string(254, u'я') + u"\U0001F600";  // a pair across unit 255

const BodyCase kBodyCases[] = {
    {"balance notice: CR becomes a line break", u"Текущий баланс: 1.5 руб\rЛицевой счет: 7\rИмя пользователя: Петров",
     false, "Текущий баланс: 1.5 руб\nЛицевой счет: 7\nИмя пользователя: Петров"},
    {"empty second line keeps both breaks", u"a руб\r\rИмя пользователя: u", false, "a руб\n\nИмя пользователя: u"},
    {"markup shown as written where the server reads markup", u"x руб\r<i>1</i>\r<b>x</b> & &amp;", true,
     "x руб\n&lt;i&gt;1&lt;/i&gt;\n&lt;b&gt;x&lt;/b&gt; &amp; &amp;amp;"},
    {"left alone where it does not", u"<b>x</b> & y", false, "<b>x</b> & y"},
    {"cut at 255 units, the split pair left out", kLong, false,
     [] {
       std::string s;
       for (int i = 0; i < 254; ++i) s += "я";
       return s;
     }()},
    {"a pair inside the bound is kept", u"a\U0001F600", false, "a\xF0\x9F\x98\x80"},
    {"lone surrogate halves become U+FFFD", std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)}, false,
     "a\xEF\xBF\xBD"
     "b\xEF\xBF\xBD"},
    {"the cut counts units before escaping", std::u16string(255, u'<') + u"tail", true,
     [] {
       std::string s;
       for (int i = 0; i < 255; ++i) s += "&lt;";
       return s;
     }()},
};

TEST(NoticeBody, GivesTheBodyForEachNotice) {
  for (const BodyCase& c : kBodyCases) EXPECT_EQ(NoticeBody(c.notice, c.markup), c.body) << c.name;
}

}  // namespace
}  // namespace linux_shell
