#pragma once

// The clock digits: a 48-pixel font and pictures of one fixed size, drawn red on black.

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

namespace velmora::sky {

// arial.ttf from the resource base, then the system's copy (%WINDIR%\Fonts on Windows; elsewhere
// the face fontconfig gives for Arial, a metric-compatible one such as Liberation Sans), then the
// application's default font; always at 48 pixels.
QFont clock_font(const QString &base_dir);

// The ink box of `text` laid out with its origin, the left end of the ascender line, at (0, 0):
// left and top inclusive, right and bottom exclusive, rounded outwards to whole pixels.
QRect ink_box(const QFont &font, const QString &text);

class ClockPicture
{
public:
    explicit ClockPicture(const QFont &font);

    int width() const { return _width; }
    int height() const { return _height; }
    // A black picture of the fixed size with `time_str` in red, its origin at the floor-halved
    // free space, so the digits sit right of and below the exact middle by the ink box's offset.
    QImage render(const QString &time_str) const;

    // The ink box of `text` as ink_box() measures it, from each character's box measured once
    // and placed at the advances of the characters before it.
    QRect text_box(const QString &text) const;

private:
    QFont _font;
    mutable QHash<QChar, QRectF> _glyph_boxes;
    mutable QHash<QChar, qreal> _advances;
    int _ascent;
    int _width;
    int _height;
};

} // namespace velmora::sky
