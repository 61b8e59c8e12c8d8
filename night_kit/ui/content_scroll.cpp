/*
 * Wraps the content in a scroll area whose size hints follow the content and change with the axes
 * set to scroll. set_scrolling stores the two flags, switches the bars and has the layout ask for
 * the hints again; the hints then add the bar's thickness beside the content. show_span works on
 * the same content widget and moves only the vertical bar.
 */
#include "content_scroll.h"

#include "palette.h"

#include <QScrollBar>

namespace velmora::night {

namespace {

// The style sheet and the size hints both use this, so the room asked for matches the bar drawn.
inline constexpr int BAR_EXTENT = 12;

QSize content_size(const QWidget *content, bool minimum)
{
    if (!content)
        return QSize(0, 0);
    // An invalid hint of -1 by -1 ends up no smaller than 0 by 0, as minimumSize is never
    // negative.
    if (minimum)
        return content->minimumSizeHint().expandedTo(content->minimumSize());
    // The maximum is applied last and so wins: a hint of 300 with a maximum of 250 gives 250.
    return content->sizeHint().expandedTo(content->minimumSize()).boundedTo(content->maximumSize());
}

} // namespace

QString night_scroll_bar_sheet(const char *ring)
{
    return QStringLiteral(
                   "QScrollBar { background-color: %1; border: 1px solid %2; margin: 0; }"
                   " QScrollBar:vertical { width: %3px; } QScrollBar:horizontal { height: %3px; }"
                   " QScrollBar::handle { background-color: %2; border: 0; margin: 2px; }"
                   " QScrollBar::handle:vertical { min-height: 20px; }"
                   " QScrollBar::handle:horizontal { min-width: 20px; }"
                   " QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: 0; }"
                   " QScrollBar::add-page, QScrollBar::sub-page { background-color: %1; }")
            .arg(QLatin1String(BLACK), QLatin1String(ring), QString::number(BAR_EXTENT));
}

ContentScroll::ContentScroll(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("night_content_scroll"));
    setFrameShape(QFrame::NoFrame);
    // Tab goes to the controls inside; the area itself is no stop (it has nothing to show as one).
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea#night_content_scroll { background-color: %1; "
                                 "border: 0; }")
                          .arg(QLatin1String(BLACK))
                  + night_scroll_bar_sheet(RED));
    viewport()->setAutoFillBackground(true);
    QPalette black = viewport()->palette();
    black.setColor(QPalette::Window, QColor(BLACK));
    viewport()->setPalette(black);
}

void ContentScroll::set_scrolling(bool across, bool down)
{
    _across = across;
    _down = down;
    setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    updateGeometry();
}

int ContentScroll::bar_extent() const
{
    return BAR_EXTENT;
}

void ContentScroll::show_span(const QWidget *first, const QWidget *last)
{
    // mapTo needs a real ancestor, and isAncestorOf is false for the content itself, so passing
    // that moves nothing.
    QWidget *content = widget();
    if (!content || !content->isAncestorOf(first) || !content->isAncestorOf(last))
        return;
    // From position 0 in a viewport 100 high, rows 150 to 180 give position 80, the least move
    // that shows row 179.
    const int top = first->mapTo(content, QPoint(0, 0)).y();
    const int bottom = last->mapTo(content, QPoint(0, last->height())).y();
    QScrollBar *bar = verticalScrollBar();
    // The bar takes the content's row at the viewport's top; it keeps the value in its range.
    bar->setValue(span_scroll_position(bar->value(), viewport()->height(), top, bottom));
}

QSize ContentScroll::sizeHint() const
{
    QSize size = content_size(widget(), false);
    if (_down)
        size.rwidth() += BAR_EXTENT;
    if (_across)
        size.rheight() += BAR_EXTENT;
    return size;
}

QSize ContentScroll::minimumSizeHint() const
{
    // Without scrolling the content's own minimum, so the window never gets smaller than that;
    // on a scrolling axis only the bar's.
    QSize size = content_size(widget(), true);
    // Scrolling down alone, a content minimum of 200 by 150 becomes 212 by 36.
    if (_down) {
        size.setHeight(BAR_EXTENT * 3);
        size.rwidth() += BAR_EXTENT;
    }
    if (_across) {
        size.setWidth(BAR_EXTENT * 3);
        size.rheight() += BAR_EXTENT;
    }
    return size;
}

} // namespace velmora::night
