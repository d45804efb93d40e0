#pragma once

// Brings the settings window to the front with the keyboard when the user
// asked for it from outside the program (a click on its notice in the
// desktop's list): desktops refuse the front to a program that asks with no
// proof of the user's action, and then leave the window under the list the
// user clicked in.
#include <QString>
#include <QWidget>

namespace linux_shell {

// window: shown already. activationToken: the notification server's
// ActivationToken for the click (an xdg-activation token on Wayland, a
// startup-notification ID on X11), empty when the server sent none.
//
// On Wayland the token goes to the compositor with the activation request;
// without one the compositor decides. On X11 the request carries the time
// of the user's action: the token's, or else the X server's time now, which
// is what GNOME's own toolkit does for a window presented without an event
// (the click reached the program after it happened). A window manager
// without _NET_ACTIVE_WINDOW gets Qt's own request.
void BringToFront(QWidget& window, const QString& activationToken);

}  // namespace linux_shell
