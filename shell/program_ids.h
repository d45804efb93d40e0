#pragma once

#include <windows.h>

#include "shell/program_texts.h"

namespace shell {

// What other processes know the running program's window by: its other
// copies and the setup find it by class and title; tools/shell_probe.cpp
// (the end-to-end tests' hands and eyes) also sends it the icon's and the
// timer's messages, as the shell and the schedule do. The probe includes
// this header, so a change here reaches it when it is built. (The setup's
// script names the class in its own words: shell/setup/setup.nsi.)

// The settings window's class.
inline constexpr wchar_t kFormClassName[] = L"TForm1";

// The tray icon's id: the shell knows an icon by its window and this id.
inline constexpr UINT kTrayIconId = 1;

// The message the shell sends the window for the icon's mouse and key
// events.
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;

// The check timer's id: a WM_TIMER with it runs a check.
inline constexpr UINT_PTR kCheckTimerId = 1;

}  // namespace shell
