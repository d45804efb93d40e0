#include "linux/notice_body.h"

#include <gtest/gtest.h>

#include <string>

namespace linux_front {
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

struct PartsCase {
  const char* name;
  std::u16string notice;
  bool markup;
  std::string summary;
  std::string body;
};

const PartsCase kPartsCases[] = {
    {"the balance first, the other lines under it",
     u"Текущий баланс: 1.5 руб\rЛицевой счет: 7\rИмя пользователя: Петров", false, "Текущий баланс: 1.5 руб",
     "Лицевой счет: 7\nИмя пользователя: Петров"},
    {"a notice of one line: its first sentence as the summary",
     u"Ошибка подключения. Пожалуйста, проверьте настройки подключения.", true, "Ошибка подключения.",
     "Пожалуйста, проверьте настройки подключения."},
    {"a line of one sentence is all summary", u"1.5.2026 & 2.0", true, "1.5.2026 & 2.0", ""},
    {"lines come before sentences", u"Да. Нет руб\rx. y", false, "Да. Нет руб", "x. y"},
    // Servers read no markup in the summary: escaping it there would show
    // the entities themselves.
    {"markup escaped in the body only", u"-3 & 4 руб\r<i>7</i>\r<b>x</b>", true, "-3 & 4 руб",
     "&lt;i&gt;7&lt;/i&gt;\n&lt;b&gt;x&lt;/b&gt;"},
    {"an empty second line stays in the body", u"a руб\r\rИмя пользователя: u", false, "a руб",
     "\nИмя пользователя: u"},
    {"the cut comes before the split", std::u16string(250, u'я') + u"\r" + std::u16string(10, u'b'), false,
     [] {
       std::string s;
       for (int i = 0; i < 250; ++i) s += "я";
       return s;
     }(),
     "bbbb"},
};

TEST(NoticeParts, SplitTheNoticeAtItsFirstLineOrSentence) {
  for (const PartsCase& c : kPartsCases) {
    const NoticeParts parts = NoticePartsFor(c.notice, c.markup);
    EXPECT_EQ(parts.summary, c.summary) << c.name;
    EXPECT_EQ(parts.body, c.body) << c.name;
  }
}

// Summary, the break and body are the notice's whole text again, byte for
// byte (the break a line's or the sentences' own).
TEST(NoticeParts, TogetherAreTheWholeNotice) {
  for (const PartsCase& c : kPartsCases) {
    if (c.markup) continue;
    const NoticeParts parts = NoticePartsFor(c.notice, false);
    const std::string text = NoticeBody(c.notice, false);
    const std::string joined = parts.body.empty()                     ? parts.summary
                               : text.find('\n') != std::string::npos ? parts.summary + "\n" + parts.body
                                                                      : parts.summary + " " + parts.body;
    EXPECT_EQ(joined, text) << c.name;
  }
  const NoticeParts error = NoticePartsFor(u"Ошибка подключения. Пожалуйста, проверьте настройки подключения.", false);
  EXPECT_EQ(error.summary + " " + error.body, "Ошибка подключения. Пожалуйста, проверьте настройки подключения.");
}

}  // namespace
}  // namespace linux_front
