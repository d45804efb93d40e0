#include "shell/placement.h"

#include <algorithm>

namespace shell {
namespace {

POINT CentredIn(const RECT& area, SIZE size) {
  return POINT{area.left + (area.right - area.left - size.cx) / 2, area.top + (area.bottom - area.top - size.cy) / 2};
}

bool Contains(const RECT& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Whether every point of `window` lies on some monitor. The window is cut
// into cells along every monitor edge that crosses it; each cell lies wholly
// on a monitor or wholly off all of them, so its centre decides.
bool OnMonitors(const std::vector<MonitorArea>& monitors, const RECT& window) {
  std::vector<LONG> xs{window.left, window.right}, ys{window.top, window.bottom};
  for (const auto& m : monitors) {
    for (LONG x : {m.bounds.left, m.bounds.right})
      if (x > window.left && x < window.right) xs.push_back(x);
    for (LONG y : {m.bounds.top, m.bounds.bottom})
      if (y > window.top && y < window.bottom) ys.push_back(y);
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
      // Doubled coordinates: the centre of a cell without fractions.
      const LONG cx = xs[i] + xs[i + 1], cy = ys[j] + ys[j + 1];
      const bool covered = std::any_of(monitors.begin(), monitors.end(), [&](const MonitorArea& m) {
        const RECT doubled{2 * m.bounds.left, 2 * m.bounds.top, 2 * m.bounds.right, 2 * m.bounds.bottom};
        return Contains(doubled, cx, cy);
      });
      if (!covered) return false;
    }
  }
  return true;
}

long long DistanceSquared(const RECT& r, POINT p) {
  const long long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
  const long long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
  return dx * dx + dy * dy;
}

// EnumDisplayMonitors' callback: a named function, as the callback must use
// the system's calling convention (a lambda would not on 32-bit x86).
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (::GetMonitorInfoW(monitor, &info)) {
    auto& found = *reinterpret_cast<std::vector<MonitorArea>*>(list);
    const MonitorArea area{info.rcMonitor, info.rcWork};
    // The primary monitor first: it is the one taken among equals.
    if (info.dwFlags & MONITORINFOF_PRIMARY) found.insert(found.begin(), area);
    else found.push_back(area);
  }
  return TRUE;
}

}  // namespace

POINT FirstPlacement(const std::vector<MonitorArea>& monitors, SIZE size) {
  if (monitors.empty()) return POINT{0, 0};
  RECT desktop = monitors.front().bounds;
  for (const auto& m : monitors) {
    desktop.left = std::min(desktop.left, m.bounds.left);
    desktop.top = std::min(desktop.top, m.bounds.top);
    desktop.right = std::max(desktop.right, m.bounds.right);
    desktop.bottom = std::max(desktop.bottom, m.bounds.bottom);
  }
  const POINT centred = CentredIn(desktop, size);
  const RECT window{centred.x, centred.y, centred.x + size.cx, centred.y + size.cy};
  if (OnMonitors(monitors, window)) return centred;

  const POINT centre{desktop.left + (desktop.right - desktop.left) / 2,
                     desktop.top + (desktop.bottom - desktop.top) / 2};
  const auto nearest =
      std::min_element(monitors.begin(), monitors.end(), [&](const MonitorArea& a, const MonitorArea& b) {
        return DistanceSquared(a.bounds, centre) < DistanceSquared(b.bounds, centre);
      });
  return CentredIn(nearest->work, size);
}

std::vector<MonitorArea> DesktopMonitors() {
  std::vector<MonitorArea> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace shell
