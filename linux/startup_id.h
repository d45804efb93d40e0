#pragma once

// The startup-notification ID that an X11 desktop hands over as an
// activation token (freedesktop.org's startup-notification protocol): the
// time of the user's action it carries, and the message that ends the
// startup sequence it began.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace linux_front {

// The X server time in an ID of the form "..._TIME<decimal>" (the form
// desktops give, and the protocol's convention for the launch's time); none
// without it, or when it does not fit 32 bits.
std::optional<std::uint32_t> StartupIdTime(std::string_view id);

// The message "remove: ID=<id>" that tells the desktop the window for that
// startup has come, the ID quoted as the protocol quotes values.
std::string StartupRemoveMessage(std::string_view id);

}  // namespace linux_front
