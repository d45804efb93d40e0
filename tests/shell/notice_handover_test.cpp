#include "shell/notice_handover.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/Unit1.h"

namespace shell {
namespace {

constexpr std::uint32_t kOwnId = 100;
constexpr std::uint32_t kCopyId = 200;   // another process of this program's file name
constexpr std::uint32_t kOtherId = 300;  // a process of another program

// Processes as the process list names them.
bool NamedInTheList(std::uint32_t processId, std::wstring_view fileName) {
  return fileName == L"balance.exe" && (processId == kOwnId || processId == kCopyId);
}

TEST(HandedNotice, TakenOnlyFromACopyOfThisProgramAndOnlyABalloonsText) {
  // What a sender on the same desktop chooses: the tag, the size, the
  // bytes, and the window it names as its own.
  const std::wstring notice = L"Текущий баланс: 980.40 руб\rЛицевой счет: 1\rИмя пользователя: Петров";
  const std::wstring longest(255, L'ж');
  const std::wstring tooLong(256, L'ж');
  struct Case {
    const char* what;
    ULONG_PTR tag;
    const std::wstring* text;
    DWORD bytes;  // as the sender states them
    std::uint32_t sender;
    bool taken;
  };
  const DWORD whole = static_cast<DWORD>(notice.size() * sizeof(wchar_t));
  const Case cases[] = {
      {"a second start's notice", kHandedNoticeTag, &notice, whole, kCopyId, true},
      {"the longest a balloon shows", kHandedNoticeTag, &longest, 255 * sizeof(wchar_t), kCopyId, true},
      {"one unit over a balloon's", kHandedNoticeTag, &tooLong, 256 * sizeof(wchar_t), kCopyId, false},
      {"a size far over, which the text does not have", kHandedNoticeTag, &notice, 0x7FFFFFFF, kCopyId, false},
      {"half a unit", kHandedNoticeTag, &notice, whole - 1, kCopyId, false},
      {"empty, which would clear the running copy's notice", kHandedNoticeTag, &notice, 0, kCopyId, false},
      {"data of another kind", kHandedNoticeTag + 1, &notice, whole, kCopyId, false},
      {"from another program", kHandedNoticeTag, &notice, whole, kOtherId, false},
      {"naming the running copy's own window", kHandedNoticeTag, &notice, whole, kOwnId, false},
      {"naming no window (id 0)", kHandedNoticeTag, &notice, whole, 0, false},
  };
  for (const auto& c : cases) {
    const COPYDATASTRUCT data{c.tag, c.bytes, const_cast<wchar_t*>(c.text->data())};
    std::wstring_view taken;
    ASSERT_EQ(AcceptedNotice(data, c.sender, kOwnId, L"balance.exe", NamedInTheList, taken), c.taken) << c.what;
    if (c.taken) {
      EXPECT_EQ(taken, *c.text) << c.what;
    }
  }
  // No data at all, whatever size is claimed.
  const COPYDATASTRUCT none{kHandedNoticeTag, 20, nullptr};
  std::wstring_view taken;
  EXPECT_FALSE(AcceptedNotice(none, kCopyId, kOwnId, L"balance.exe", NamedInTheList, taken));
}

TEST(HandedNotice, ARefusedSizeIsNotReadAndTheSenderNotLookedUp) {
  // The bytes behind a size over the bound are not read (here there are
  // none), and a refused hand-over costs no walk of the process list.
  static int lookups;
  lookups = 0;
  const auto counting = [](std::uint32_t, std::wstring_view) {
    ++lookups;
    return true;
  };
  const wchar_t two[2] = {L'a', L'b'};
  const COPYDATASTRUCT over{kHandedNoticeTag, 4096, const_cast<wchar_t*>(two)};
  std::wstring_view taken;
  EXPECT_FALSE(AcceptedNotice(over, kCopyId, kOwnId, L"balance.exe", counting, taken));
  EXPECT_EQ(lookups, 0);
}

TEST(NoticeBound, FollowsTheUsersNotificationTimeWithinBounds) {
  // "Notification display times are now based on system accessibility
  // settings" (NOTIFYICONDATA): an ending copy waits for its notice the
  // user's time, the same again for one queued ahead, and 2 s for a late
  // shell; never less than for the notice's own 5 s, never more than for
  // the longest time Windows offers (5 min).
  const struct {
    ULONG userSeconds;
    UINT boundMs;
  } cases[] = {{0, 12000}, {3, 12000}, {5, 12000}, {7, 16000}, {30, 62000}, {300, 602000}, {86400, 602000}};
  for (const auto& c : cases) EXPECT_EQ(NoticeBoundMs(c.userSeconds), c.boundMs) << c.userSeconds;
}

}  // namespace
}  // namespace shell
