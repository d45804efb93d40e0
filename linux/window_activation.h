#pragma once

// Brings the settings window to the front with the keyboard when the user
// asked for it from outside the program (a click on its notice in the
// desktop's list): desktops refuse the front to a program that asks with no
// proof of the user's action, and then leave the window under the list the
// user clicked in.
#include <QString>
#include <QWidget>

namespace linux_front {

// window: shown already. activationToken: the notification server's
// ActivationToken for the click (an xdg-activation token on Wayland, a
// startup-notification ID on X11), empty when the server sent none.
//
// On Wayland the token goes to the compositor with Qt's activation request.
// On X11 the request carries the time of the user's action that the token
// holds, and the startup sequence the token began is ended. Without a token
// (or a window manager that takes _NET_ACTIVE_WINDOW) it is Qt's own
// request, which window managers judge by the last X event the program saw.
void BringToFront(QWidget& window, const QString& activationToken);

}  // namespace linux_front
