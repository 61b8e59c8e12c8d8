/*
 * Builds the dock bar's pictures as small widgets that paint themselves. The picture makers differ
 * only in the plain function pointer they hand to one shared widget class, and draw_dock_icon()
 * picks a maker by enum value. On each paint the widget clears itself to black, sets up the
 * painter and calls that function, so a drawing function needs to set only its pens and shapes.
 */
#include "dock_icons.h"

#include "palette.h"

#include <QLayout>
#include <QPainter>
#include <QPolygonF>
#include <QWidget>

namespace velmora::night {

namespace {

// One of the 20 x 20 dock pictures.
class TinyIcon : public QWidget
{
public:
    using Draw = void (*)(QPainter &);
    TinyIcon(QWidget *holder, Draw draw)
        : QWidget(holder)
        , _draw(draw)
    {
        setObjectName(DOCK_ICON_NAME);
        setFixedSize(20, 20);
        setFocusPolicy(Qt::NoFocus);
        // Black before it is first shown, so that not one frame shows the default look.
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(BLACK));
        setPalette(pal);
        setAutoFillBackground(true);
        setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(BLACK));
        // A holder without a layout still becomes the parent, but the caller then has to place the
        // icon.
        if (holder && holder->layout())
            holder->layout()->addWidget(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(BLACK));
        p.setRenderHint(QPainter::Antialiasing, true);
        // Without a brush, ellipses and polygons are outlines only and the black ground shows
        // inside them.
        p.setBrush(Qt::NoBrush);
        _draw(p);
    }

private:
    Draw _draw;
};

QPen pen(const char *c, qreal width, Qt::PenJoinStyle join = Qt::MiterJoin)
{
    return QPen(QColor(c), width, Qt::SolidLine, Qt::RoundCap, join);
}

// Circles are given by their bounding box, as on a canvas: (x0, y0)-(x1, y1).
void circle(QPainter &p, qreal x0, qreal y0, qreal x1, qreal y1)
{
    // QRectF takes a size, not a second corner: (3, 3)-(17, 17) becomes 14 x 14, a circle of
    // radius 7 around (10, 10).
    p.drawEllipse(QRectF(x0, y0, x1 - x0, y1 - y0));
}

void draw_clock_face(QPainter &p)
{
    p.setPen(pen(RED, 1));
    circle(p, 3, 3, 17, 17);
    p.setPen(pen(RED_ACCENT, 1));
    circle(p, 4, 4, 16, 16);
    p.setPen(pen(RED, 1));
    p.drawLine(QPointF(10, 10), QPointF(10, 5));
    p.setPen(pen(RED_ACCENT, 1));
    p.drawLine(QPointF(10, 10), QPointF(14, 8));
}

void draw_star(QPainter &p)
{
    const QPolygonF star({ { 10, 2 },
                           { 12, 7 },
                           { 18, 7 },
                           { 13, 11 },
                           { 15, 17 },
                           { 10, 13 },
                           { 5, 17 },
                           { 7, 11 },
                           { 2, 7 },
                           { 8, 7 } });
    // The same outline is stroked twice: the 1-pixel accent covers the middle of the 2-pixel line
    // and leaves half a pixel of RED on either side. The round join keeps the sharp tips from
    // growing spikes.
    p.setPen(pen(RED, 2, Qt::RoundJoin));
    p.drawPolygon(star);
    p.setPen(pen(RED_ACCENT, 1));
    p.drawPolygon(star);
}

void draw_telescope(QPainter &p)
{
    p.setPen(pen(RED_ACCENT, 1));
    p.drawLine(QPointF(6, 16), QPointF(10, 8));
    p.drawLine(QPointF(14, 16), QPointF(10, 8));
    p.setPen(pen(RED, 2));
    p.drawLine(QPointF(4, 10), QPointF(15, 7));
    p.setPen(pen(RED, 1));
    circle(p, 8, 8, 12, 12);
}

} // namespace

QWidget *_draw_tiny_neon_icon(QWidget *holder)
{
    return new TinyIcon(holder, draw_clock_face);
}

QWidget *_draw_tiny_star(QWidget *holder)
{
    return new TinyIcon(holder, draw_star);
}

QWidget *_draw_tiny_telescope(QWidget *holder)
{
    return new TinyIcon(holder, draw_telescope);
}

QWidget *draw_dock_icon(DockIcon icon, QWidget *holder)
{
    switch (icon) {
    case DockIcon::ClockFace:
        return _draw_tiny_neon_icon(holder);
    case DockIcon::Star:
        return _draw_tiny_star(holder);
    case DockIcon::Telescope:
        return _draw_tiny_telescope(holder);
    }
    // Reached only by a value outside the enumerators, such as a cast integer; it falls back to
    // the clock face.
    return _draw_tiny_neon_icon(holder);
}

} // namespace velmora::night
