#include "balance/notices.h"

#include "balance/replace_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace balance {
namespace {

// Both strings must stay above kReplyCases: the table copies them, and these objects are
// initialised in the order of their definitions.
const std::u16string kConnectionError(kConnectionErrorNotice);
const std::u16string kUnknownAddress(kUnknownAddressNotice);

struct ReplyCase {
  const char* name;
  // A reply with a NUL inside needs a view of explicit length, since a view built from the bare
  // literal ends at the first NUL.
  std::u16string_view reply;
  std::u16string notice;
};

const ReplyCase kReplyCases[] = {
    {"four lines", u"x\nBalance_after=150.25\naccount=12345\nusername=Ivanov",
     u"Текущий баланс: 150.25 руб\rЛицевой счет: 12345\rИмя пользователя: Ivanov"},
    {"CR endings", u"x\rBalance_after=150.25\raccount=12345\rusername=Ivanov\r",
     u"Текущий баланс: 150.25 руб\rЛицевой счет: 12345\rИмя пользователя: Ivanov"},
    {"CR LF endings", u"x\r\nBalance_after=150.25\r\naccount=12345\r\nusername=Ivanov\r\n",
     u"Текущий баланс: 150.25 руб\rЛицевой счет: 12345\rИмя пользователя: Ivanov"},
    {"key in capitals", u"x\nBALANCE_AFTER=7\nACCOUNT=1\nUserName=Иван",
     u"Текущий баланс: 7 руб\rЛицевой счет: 1\rИмя пользователя: Иван"},
    {"line without the key", u"x\n7\n12\nIvanov", u"7 руб\r12\rIvanov"},
    {"doubled key, text around it kept", u"x\nA balance_after=1 Balance_After=2 z\naccount=account=3\nusername=",
     u"A Текущий баланс: 1 Текущий баланс: 2 z руб\rЛицевой счет: Лицевой счет: 3\r"
     u"Имя пользователя: "},
    {"key on another line is not looked for", u"x\naccount=5\nBalance_after=6\nusername=u",
     u"account=5 руб\rBalance_after=6\rИмя пользователя: u"},
    {"empty line 2", u"x\nBalance_after=1\n\nusername=u", u"Текущий баланс: 1 руб\r\rИмя пользователя: u"},
    {"lines after the fourth are not read", u"x\nBalance_after=1\naccount=2\nusername=3\nmore\n",
     u"Текущий баланс: 1 руб\rЛицевой счет: 2\rИмя пользователя: 3"},
    {"three lines", u"x\nBalance_after=1\naccount=2\n", kConnectionError},
    {"empty", u"", kConnectionError},
    {"fourth line behind a NUL", std::u16string_view(u"x\nBalance_after=1\naccount=2\n\0username=3", 37),
     kConnectionError},
    {"error=1 on line 0", u"error=1\nBalance_after=1\naccount=2\nusername=3", kUnknownAddress},
    {"error=1 on a late line", u"x\nBalance_after=1\naccount=2\nusername=3\n\nerror=1", kUnknownAddress},
    {"error=10 matches", u"status error=10", kUnknownAddress},
    {"error=1 in a short reply", u"error=1", kUnknownAddress},
    {"marker in capitals does not match", u"ERROR=1\nBalance_after=1\naccount=2\nusername=3",
     u"Текущий баланс: 1 руб\rЛицевой счет: 2\rИмя пользователя: 3"},
    {"marker behind a NUL is not read", std::u16string_view(u"x\nBalance_after=1\naccount=2\nusername=3\0error=1", 44),
     u"Текущий баланс: 1 руб\rЛицевой счет: 2\rИмя пользователя: 3"},
};

TEST(NoticeForReply, GivesTheNoticeForEachReply) {
  for (const ReplyCase& c : kReplyCases) {
    EXPECT_EQ(NoticeForReply(c.reply), c.notice) << c.name;
  }
}

// The label brings its own trailing blank, so "= 1 " ends up with two blanks before the 1 and two
// after it.
TEST(NoticeForReply, ReplyWithBlanksAroundKeysKeepsThem) {
  EXPECT_EQ(NoticeForReply(u"x\n Balance_after= 1 \n account=2\nusername=3 "),
            u" Текущий баланс:  1  руб\r Лицевой счет: 2\rИмя пользователя: 3 ");
}

TEST(ReplaceAllIgnoringCase, NeverSearchesInsertedTextOrOverlaps) {
  // The search resumes behind each match: the first two units become "b" and the single "a" left
  // over cannot match.
  EXPECT_EQ(ReplaceAllIgnoringCase(u"aaa", u"aa", u"b"), u"ba");
  // The inserted "aA" would match again if it were searched, and the replacement would never end.
  EXPECT_EQ(ReplaceAllIgnoringCase(u"xAx", u"a", u"aA"), u"xaAx");
  EXPECT_EQ(ReplaceAllIgnoringCase(u"", u"a", u"b"), u"");
  // The long s is no s for the system's upper-casing, so it never matches.
  EXPECT_EQ(ReplaceAllIgnoringCase(u"u\u017fername=x", u"username=", u"N: "), u"u\u017fername=x");
  EXPECT_EQ(ReplaceAllIgnoringCase(u"ФАМИЛИЯ=Ёж", u"фамилия=", u""), u"Ёж");
}

TEST(NoticeForCheck, TurnsEveryFailureIntoTheConnectionErrorNotice) {
  // The return type is spelled out because a lambda that only throws would be deduced to return
  // void.
  EXPECT_EQ(NoticeForCheck([]() -> std::u16string { throw std::runtime_error("refused"); }), kConnectionError);
  // An int is not derived from std::exception, so this passes only if exceptions of every type are
  // caught.
  EXPECT_EQ(NoticeForCheck([]() -> std::u16string { throw 42; }), kConnectionError);
  EXPECT_EQ(NoticeForCheck([] { return std::u16string(u"error=1"); }), kUnknownAddress);
  EXPECT_EQ(NoticeForCheck([] { return std::u16string(u"x\nb\nc\nd"); }), u"b руб\rc\rd");
}

TEST(BalloonText, CutsToTheFirst255Units) {
  const std::u16string longName(300, u'Я');
  const std::u16string notice = NoticeForReply(u"x\nBalance_after=1\naccount=2\nusername=" + longName);
  ASSERT_GT(notice.size(), 255u);
  EXPECT_EQ(BalloonText(notice), std::u16string_view(notice).substr(0, 255));
  EXPECT_EQ(BalloonText(kConnectionErrorNotice), kConnectionErrorNotice);

  // A pair that the cut would split is left out whole.
  std::u16string withPair(254, u'a');
  // The pair takes units 254 and 255, so a cut at 255 would keep just its first half; 254 units
  // remain.
  withPair += u"\U0001F600tail";
  EXPECT_EQ(BalloonText(withPair), std::u16string(254, u'a'));
  std::u16string pairInside(253, u'a');
  // Here the pair takes units 253 and 254 and ends exactly at the limit, so it stays.
  pairInside += u"\U0001F600tail";
  EXPECT_EQ(BalloonText(pairInside).size(), 255u);
  // A half that was alone already is no pair to keep whole.
  std::u16string loneHalves(254, u'a');
  // Two high halves in a row form no pair, so the cut between them keeps the first.
  loneHalves += u"\xD800\xD800";
  EXPECT_EQ(BalloonText(loneHalves).size(), 255u);
}

}  // namespace
}  // namespace balance
