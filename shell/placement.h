#pragma once

#include <windows.h>

#include <vector>

namespace shell {

// One monitor: its whole area and the part of it that windows may take (the
// task bar left out), in screen coordinates.
struct MonitorArea {
  RECT bounds;
  RECT work;
};

// Where a window of `size` goes the first time it is shown: centred on the
// whole desktop (all monitors). Where that centre or any part of the window
// would lie on no monitor (monitors of different sizes, or offset from one
// another), centred instead on the work area of the monitor nearest to the
// desktop's centre (the first of equally near ones).
POINT FirstPlacement(const std::vector<MonitorArea>& monitors, SIZE size);

// The monitors of this desktop, the primary one first.
std::vector<MonitorArea> DesktopMonitors();

}  // namespace shell
