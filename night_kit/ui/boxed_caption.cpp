/*
 * Paints a black box, ringed in red when given a ring width, and keeps a caption at its top that
 * is measured once, at construction, to reserve its margin and re-centred on each resize.
 */
#include "boxed_caption.h"

#include "palette.h"

#include <QColor>
#include <QLabel>
#include <QPainter>

namespace velmora::night {

BoxedCaption::BoxedCaption(QWidget *parent, const QString &caption, const QFont &font,
                           int ring_width)
    : QWidget(parent)
    , _caption(new QLabel(caption, this))
    , _ring_width(ring_width)
{
    setAccessibleName(caption);
    _caption->setFont(font);
    _caption->setContentsMargins(4, 0, 4, 0);
    _caption->adjustSize();
    // Needs the caption's final height: a ring of 2 and a caption 20 high give margins 2, 22, 2,
    // 2.
    setContentsMargins(ring_width, ring_width + _caption->height(), ring_width, ring_width);
}

void BoxedCaption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(BLACK));
    if (_ring_width <= 0)
        return;
    painter.fillRect(rect(), QColor(PURE_RED));
    painter.fillRect(rect().adjusted(_ring_width, _ring_width, -_ring_width, -_ring_width),
                     QColor(BLACK));
}

void BoxedCaption::resizeEvent(QResizeEvent *)
{
    // Centred across the top, inside the ring, above whatever the layout placed there.
    _caption->move((width() - _caption->width()) / 2, _ring_width);
    _caption->raise();
}

} // namespace velmora::night
