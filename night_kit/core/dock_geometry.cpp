#include "dock_geometry.h"

#include <algorithm>

namespace velmora {

QRect dock_geometry(const QRect &work_area, const DockConstants &dock)
{
    // The edges past the area's last column and row.
    const int left = work_area.left();
    const int right = left + work_area.width();
    const int top = work_area.top();
    const int bottom = top + work_area.height();
    int x = left + dock.margin_left + dock.slot_index * (dock.width + dock.slot_gap);
    // Held inside the work area: a slot past its right edge stands at that edge instead. A failed
    // query (no width) holds nothing.
    if (right > left)
        x = std::max(left, std::min(x, right - dock.width));
    const int y = std::max(top, bottom - dock.height - dock.margin_bottom);
    return QRect(x, y, dock.width, dock.height);
}

QRect screen_holding(const std::vector<QRect> &screens, const QRect &window)
{
    if (screens.empty())
        return QRect();
    const QPoint centre = window.center();
    for (const QRect &screen : screens) {
        if (screen.contains(centre))
            return screen;
    }
    const QRect *best = &screens.front();
    long long best_area = 0;
    for (const QRect &screen : screens) {
        const QRect common = screen.intersected(window);
        const long long area = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
        if (area > best_area) {
            best = &screen;
            best_area = area;
        }
    }
    return *best;
}

double shield_opacity(int step)
{
    // Counted in whole twentieths so that the last step lands on 0.0 exactly.
    return std::max(0, SHIELD_STEPS - step) / double(SHIELD_STEPS);
}

std::vector<double> shield_opacities()
{
    std::vector<double> out;
    for (int k = 0; shield_opacity(k) > 0.0; ++k)
        out.push_back(shield_opacity(k));
    return out;
}

int fade_tick_ms(int total_ms, int steps)
{
    if (steps <= 0)
        return 1;
    return std::max(1, total_ms / steps);
}

double fade_opacity(int tick, int steps)
{
    if (steps <= 0)
        return 0.0;
    return std::max(0.0, 1.0 - double(tick) / double(steps));
}

std::vector<double> fade_opacities(int steps)
{
    std::vector<double> out;
    for (int i = 0; i <= std::max(0, steps); ++i)
        out.push_back(fade_opacity(i, steps));
    return out;
}

} // namespace velmora
