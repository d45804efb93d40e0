#pragma once

// What the program shows and keeps to, the same on every system: its name,
// the texts of the tray icon, its menu and the settings window, the check's
// schedule and time-outs, the notice time and the fixed notices. Both
// programs (shell/ for Windows, linux/) take them from here. Texts are UTF-8;
// the Windows program widens them at compile time (balance/utf16_literal.h).

// A macro as well, for the Windows resource compiler, which reads macros
// only: the version information names the product with it.
#define BALANCE_PROGRAM_TITLE "Orvanta Баланс"

#ifndef RC_INVOKED

#include <chrono>
#include <string_view>

namespace balance {

// The program's name: the settings window's caption, the error box's
// caption, the sender of the notices and the name of the autostart entry.
inline constexpr char kProgramTitle[] = BALANCE_PROGRAM_TITLE;
// The tray icon's tooltip: what the icon is for, since it shows no text
// (on Linux also the comment of the autostart entry).
inline constexpr char kTrayHint[] = "Проверка состояния баланса";

// The settings window's controls.
inline constexpr char kButton1Caption[] = "Принять";
inline constexpr char kCheckRunCaption[] = "Запускать при запуске системы";
// The settings window is drawn at this opacity (of 255): slightly see-through,
// a utility's window over the user's work.
inline constexpr int kFormAlpha = 240;

// The tray menu's items from the top, a separator between the first two;
// "&" marks the letter that chooses the item from the keyboard.
inline constexpr char kN4Caption[] = "&Баланс";
inline constexpr char kN2Caption[] = "Настройки";
inline constexpr char kN1Caption[] = "&Выход";

// Checks repeat this often: a balance moves with payments and daily charges,
// not by the minute, and the server is asked by every subscriber's copy.
inline constexpr std::chrono::milliseconds kCheckPeriod = std::chrono::minutes(15);
// Bound on the connect: a server that has not taken the connection by then
// is taken as down, and the check says so.
inline constexpr std::chrono::milliseconds kConnectTimeout{5000};
// Bound on each wait for reply data, starting afresh whenever data comes.
inline constexpr std::chrono::milliseconds kReadTimeout{5000};
// How long a notice is asked to stay on screen: long enough to read three
// short lines.
inline constexpr std::chrono::milliseconds kNoticeTime{5000};

// The notices that are not a balance (a balance notice is composed from the
// reply's lines in balance/notices.cpp).
// The server did not recognise the address that the request came from.
inline constexpr std::u16string_view kUnknownAddressNotice =
    u"Неизвестный ip адрес. Пожалуйста, проверьте настройки подключения.";
// Any failure: no connection, a time-out, an error status, a short reply.
inline constexpr std::u16string_view kConnectionErrorNotice =
    u"Ошибка подключения. Пожалуйста, проверьте настройки подключения.";

// The texts above are UTF-8 bytes only when the compiler writes narrow
// literals in UTF-8 (GCC's default); another setting would garble them.
static_assert(kButton1Caption[0] == '\xD0' && kButton1Caption[1] == '\x9F', "narrow literals must be UTF-8");

}  // namespace balance

#endif  // RC_INVOKED
