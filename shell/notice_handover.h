#pragma once

// A second start's notice, handed to the copy that runs on in the same
// session, which shows it as its own: a second icon's balloon would wait
// behind the running copy's (the shell shows one at a time) and be taken
// away with that icon before the user could read it.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// Marks a WM_COPYDATA as a handed notice ("OBN1"), so that data meant for
// something else is not shown.
inline constexpr ULONG_PTR kHandedNoticeTag = 0x4F424E31;
// How long a start waits for the running copy to take its notice. A copy in
// the middle of its own check reads no messages until the exchange ends (up
// to its 30 s bound, and SMTO_ABORTIFHUNG gives up on a copy that has read
// none for 5 s); rather than be held that long, the start then shows its
// notice itself, as when no copy runs.
inline constexpr UINT kHandOverTimeoutMs = 5000;

// Whether the process processId runs an executable of the file name
// fileName (the one-copy rule's test); the receiving copy's seam, nullptr
// for the process list (ProcessNamed).
using ProcessNamedTest = bool (*)(std::uint32_t processId, std::wstring_view fileName);

// Whether the running copy (process ownId, executable ownFileName) shows a
// hand-over, and its text: tagged as a notice, from another process of its
// own file name, and 1 to 255 whole UTF-16 units, the most a balloon shows.
// text then views the message's data, which lives only while the message is
// handled.
bool AcceptedNotice(const COPYDATASTRUCT& data, std::uint32_t senderId, std::uint32_t ownId,
                    std::wstring_view ownFileName, ProcessNamedTest named, std::wstring_view& text);

// The next settings window of another copy on this desktop (in this
// session) after the window after (nullptr: the first), to hand a notice
// to; self is passed over. Nothing when there is none.
HWND NextCopyWindow(HWND self, HWND after);

// Hands notice (cut to a balloon's length already) from the window from to
// the settings window of another copy in this session. True when that copy
// showed it; false when none took it: none runs in this session, or user
// interface privilege isolation keeps the message from an elevated one.
bool HandNoticeToRunningCopy(HWND from, std::wstring_view notice);

}  // namespace shell
