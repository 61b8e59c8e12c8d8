#include "geometry.h"

#include <algorithm>

namespace velmora {

QRect centered_on_screen(QSize screen, QSize window)
{
    return QRect(floor_half(screen.width() - window.width()),
                 floor_half(screen.height() - window.height()), window.width(), window.height());
}

QSize size_or_fallback(QSize current, QSize requested, QSize fallback)
{
    auto pick = [](int now, int asked, int otherwise) {
        if (now > 0)
            return now;
        if (asked > 0)
            return asked;
        return otherwise;
    };
    return QSize(pick(current.width(), requested.width(), fallback.width()),
                 pick(current.height(), requested.height(), fallback.height()));
}

QRect centered_on_rect(QRect target, QSize window)
{
    const int cx = target.x() + floor_half(target.width());
    const int cy = target.y() + floor_half(target.height());
    return QRect(std::max(0, cx - floor_half(window.width())),
                 std::max(0, cy - floor_half(window.height())), window.width(), window.height());
}

QRect dropdown_popup_rect(QRect control, int choices, int row_height, int min_width)
{
    const long long wanted = static_cast<long long>(std::max(0, choices)) * row_height;
    const int height
            = static_cast<int>(std::clamp<long long>(wanted, POPUP_MIN_HEIGHT, POPUP_MAX_HEIGHT));
    return QRect(control.x(), control.y() + control.height(), std::max(control.width(), min_width),
                 height);
}

QPoint item_relative_drag(QPoint window_pos, QPoint pointer_in_item, QPoint press_in_item)
{
    return window_pos + pointer_in_item - press_in_item;
}

QPoint screen_delta_drag(QPoint window_pos, QPoint last_global, QPoint pointer_global)
{
    return window_pos + (pointer_global - last_global);
}

QPoint pointer_anchored_drag(QPoint pointer_global, QPoint press_in_item)
{
    return pointer_global - press_in_item;
}

} // namespace velmora
