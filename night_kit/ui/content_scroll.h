#pragma once

// The area under a night frame's title bar. It holds the program's content at the content's own
// size and adds nothing while scrolling is off, so a window that fits looks as it would without
// it. The work-area rule (window_place.h) turns scrolling on across or down where it had to make
// the window smaller than its content; the area then shows a night scroll bar on that axis and
// asks for the bar's room beside the content.

#include <QScrollArea>

#include <algorithm>

namespace velmora::night {

// The scroll position (the content's row at the viewport's top) that shows the content's rows
// from `top` to `bottom` (exclusive) in a viewport `height` rows high, moving as little as it can
// from `position`: the whole span where it fits, else as much of it as fits from its top.
inline int span_scroll_position(int position, int height, int top, int bottom)
{
    if (bottom - top > height || top < position)
        return top;
    return std::max(position, bottom - height);
}

class ContentScroll : public QScrollArea
{
    Q_OBJECT
public:
    explicit ContentScroll(QWidget *parent);

    void set_scrolling(bool across, bool down);
    bool scrolls_across() const { return _across; }
    bool scrolls_down() const { return _down; }
    // The thickness of its scroll bars.
    int bar_extent() const;
    // Scrolls down or up to the content from `first`'s top to `last`'s bottom (both inside the
    // content): all of it where it fits, else from `first`'s top as far down as fits. Nothing
    // moves where it is in view already or the area does not scroll.
    void show_span(const QWidget *first, const QWidget *last);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    bool _across = false;
    bool _down = false;
};

// The night scroll bar: a black trough in a 1-pixel ring of `ring`, the handle filled with it.
QString night_scroll_bar_sheet(const char *ring);

} // namespace velmora::night
