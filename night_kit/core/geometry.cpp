/*
 * Computes window, pop-up and tip positions in integer pixels from the rectangles passed in,
 * keeping no state between calls. Centring halves with floor_half, so odd and negative differences
 * round the same way. The drop-down is first sized from its rows, then fitted to an area; that
 * step, the tip and the main window share one clamp, which favours the area's left or top edge
 * when a span is too long. The drag functions at the end only add and subtract points and apply no
 * limits.
 */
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
    // Each side is picked on its own: current 0 x 300 with requested 400 x 200 gives 400 x 300.
    // The fallback is returned unchecked.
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
    // Widened before multiplying so that a large row count cannot overflow int ahead of the clamp.
    const long long wanted = static_cast<long long>(std::max(0, choices)) * row_height;
    const int height
            = static_cast<int>(std::clamp<long long>(wanted, POPUP_MIN_HEIGHT, POPUP_MAX_HEIGHT));
    return QRect(control.x(), control.y() + control.height(), std::max(control.width(), min_width),
                 height);
}

namespace {

// The start of a span of `length` held inside [low, low + room), low where it cannot fit.
int held(int start, int length, int low, int room)
{
    // The outer max decides when the span is too long: start 20, length 150, low 0, room 100 gives
    // min(20, -50), then 0.
    return std::max(low, std::min(start, low + room - length));
}

} // namespace

QRect dropdown_popup_in(QRect control, int choices, int row_height, int min_width, int edge,
                        QRect area)
{
    QRect popup = dropdown_popup_rect(control, choices, row_height, min_width);
    // Added after the clamp, so the edges can take the pop-up past POPUP_MAX_HEIGHT.
    popup.setHeight(popup.height() + 2 * std::max(0, edge));
    if (area.isEmpty())
        return popup;
    const int width = std::min(popup.width(), area.width());
    const int x = held(popup.x(), width, area.x(), area.width());
    const int below = area.y() + area.height() - (control.y() + control.height());
    const int above = control.y() - area.y();
    int height = popup.height();
    int y = control.y() + control.height();
    if (height > below) {
        // With height 200, 100 below and 150 above, it goes up; an edge of 1 and rows of 20 leave
        // 148 for rows, cut to 140, so the height becomes 142.
        const bool up = height <= above || above > below;
        if (height > above) {
            // Shortened to the room on that side, in whole rows where a row fits.
            const int room = std::max(0, up ? above : below);
            const int rows_room = room - 2 * std::max(0, edge);
            height = row_height > 0 && rows_room >= row_height
                             ? rows_room - rows_room % row_height + 2 * std::max(0, edge)
                             : room;
        }
        if (up)
            y = control.y() - height;
    }
    return QRect(x, y, width, height);
}

QPoint tool_tip_place(QRect control, QSize tip, QPoint offset, QRect area)
{
    const QPoint below(control.x() + offset.x(), control.y() + control.height() + offset.y());
    if (area.isEmpty())
        return below;
    int y = below.y();
    if (y + tip.height() > area.y() + area.height())
        y = control.y() - offset.y() - tip.height();
    return QPoint(held(below.x(), tip.width(), area.x(), area.width()),
                  held(y, tip.height(), area.y(), area.height()));
}

WindowFit fit_in_work_area(QRect wanted, QRect area, int scroll_bar, QSize most)
{
    WindowFit fit { wanted };
    if (area.isEmpty())
        return fit;
    const int bar = std::max(0, scroll_bar);
    const int most_width = std::min(area.width(), most.width());
    const int most_height = std::min(area.height(), most.height());
    int width = wanted.width();
    int height = wanted.height();
    // Height is tested first because its bar widens the window, which can in turn force the bar
    // across.
    fit.scroll_y = height > most_height;
    if (fit.scroll_y)
        width += bar;
    fit.scroll_x = width > most_width;
    if (fit.scroll_x) {
        height += bar;
        if (!fit.scroll_y && height > most_height) {
            // The bar across makes it too tall after all.
            fit.scroll_y = true;
            width += bar;
        }
    }
    // Growth by the bars, then the cut to what the area and the window's maximum allow, each
    // about the wanted window's centre.
    const int cut_width = std::min(width, most_width);
    const int cut_height = std::min(height, most_height);
    // Wanted x 0 and width 1100, grown to 1110 and cut to 1000, gives 0 - 5 + 55 = 50, keeping the
    // centre at 550.
    const int x = wanted.x() - floor_half(width - wanted.width()) + floor_half(width - cut_width);
    const int y
            = wanted.y() - floor_half(height - wanted.height()) + floor_half(height - cut_height);
    fit.rect = QRect(held(x, cut_width, area.x(), area.width()),
                     held(y, cut_height, area.y(), area.height()), cut_width, cut_height);
    return fit;
}

QPoint item_relative_drag(QPoint window_pos, QPoint pointer_in_item, QPoint press_in_item)
{
    return window_pos + pointer_in_item - press_in_item;
}

QPoint screen_delta_drag(QPoint window_pos, QPoint last_global, QPoint pointer_global)
{
    // window_pos must be the window's position when the pointer was at last_global, or movement is
    // counted twice.
    return window_pos + (pointer_global - last_global);
}

QPoint pointer_anchored_drag(QPoint pointer_global, QPoint press_in_item)
{
    // The window's current position is not used, so errors do not build up over successive moves.
    return pointer_global - press_in_item;
}

} // namespace velmora
