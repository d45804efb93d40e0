#include "shell/notice_handover.h"

#include "balance/notices.h"
#include "shell/program_file.h"
#include "shell/program_ids.h"
#include "shell/program_texts.h"

namespace shell {

bool AcceptedNotice(const COPYDATASTRUCT& data, std::uint32_t senderId, std::uint32_t ownId,
                    std::wstring_view ownFileName, ProcessNamedTest named, std::wstring_view& text) {
  // The size first: the sender chooses it, and a length over a balloon's is
  // nothing this program sends.
  constexpr DWORD kMaxBytes = balance::kBalloonTextMaxUnits * sizeof(wchar_t);
  if (data.dwData != kHandedNoticeTag || data.cbData == 0 || data.cbData > kMaxBytes ||
      data.cbData % sizeof(wchar_t) != 0 || !data.lpData)
    return false;
  const std::wstring_view sent(static_cast<const wchar_t*>(data.lpData), data.cbData / sizeof(wchar_t));
  // The window named in the message must be another process's, of this
  // program's file name.
  if (senderId == 0 || senderId == ownId ||
      !(named ? named(senderId, ownFileName) : ProcessNamed(senderId, ownFileName)))
    return false;
  text = sent;
  return true;
}

HWND NextCopyWindow(HWND self, HWND after) {
  // FindWindowExW sees the windows of this desktop only: a copy in another
  // user's session is not found.
  const HWND window = ::FindWindowExW(nullptr, after, kFormClassName, kProgramTitle);
  return window == self ? ::FindWindowExW(nullptr, self, kFormClassName, kProgramTitle) : window;
}

bool HandNoticeToRunningCopy(HWND from, std::wstring_view notice) {
  COPYDATASTRUCT data{kHandedNoticeTag, static_cast<DWORD>(notice.size() * sizeof(wchar_t)),
                      const_cast<wchar_t*>(notice.data())};
  // A few windows at most are ours; the bound keeps a list that changes
  // during the walk from holding the start.
  HWND window = nullptr;
  for (int tries = 0; tries < 8 && (window = NextCopyWindow(from, window)); ++tries) {
    DWORD_PTR shown = FALSE;
    // WM_COPYDATA carries the text into the other process. A copy of higher
    // integrity does not receive it (the send fails), and one that hangs
    // does not hold this start.
    if (::SendMessageTimeoutW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&data),
                              SMTO_ABORTIFHUNG | SMTO_BLOCK, kHandOverTimeoutMs, &shown) &&
        shown == TRUE)
      return true;
  }
  return false;
}

}  // namespace shell
