#include "clock_picture.h"

#include "core/geometry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora::sky {

namespace {

constexpr int CLOCK_PIXELS = 48;

// The family of a font file, added to the application's fonts; empty when it does not load.
QString family_of_file(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

QFont sized(QFont font)
{
    font.setPixelSize(CLOCK_PIXELS);
    font.setBold(false);
    return font;
}

} // namespace

QFont clock_font(const QString &base_dir)
{
    QString family = family_of_file(QDir(base_dir).filePath(QStringLiteral("arial.ttf")));
#ifdef _WIN32
    if (family.isEmpty()) {
        const QString windir = qEnvironmentVariable("WINDIR");
        if (!windir.isEmpty())
            family = family_of_file(QDir(windir).filePath(QStringLiteral("Fonts/arial.ttf")));
    }
#else
    if (family.isEmpty()) {
        // fontconfig answers with its substitute for Arial when there is no Arial.
        QFont arial(QStringLiteral("Arial"));
        arial.setStyleHint(QFont::SansSerif);
        family = QFontInfo(arial).family();
    }
#endif
    if (family.isEmpty())
        return sized(QApplication::font());
    return sized(QFont(family));
}

namespace {

QRectF path_box(const QFont &font, const QString &text)
{
    QPainterPath path;
    path.addText(0, QFontMetrics(font).ascent(), font, text);
    return path.boundingRect();
}

QRect outward(const QRectF &box)
{
    const int left = static_cast<int>(std::floor(box.left()));
    const int top = static_cast<int>(std::floor(box.top()));
    const int right = static_cast<int>(std::ceil(box.right()));
    const int bottom = static_cast<int>(std::ceil(box.bottom()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

QRect ink_box(const QFont &font, const QString &text)
{
    return outward(path_box(font, text));
}

ClockPicture::ClockPicture(const QFont &font)
    : _font(font)
    , _ascent(QFontMetrics(font).ascent())
{
    const QRect box = ink_box(_font, QStringLiteral("88:88:88"));
    _width = box.width() + 16;
    _height = box.height() + 28;
}

QImage ClockPicture::render(const QString &time_str) const
{
    QImage image(_width, _height, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QRect box = text_box(time_str);
    // The free space is negative for a text wider than "88:88:88"; halves round down.
    const int x = velmora::floor_half(_width - box.width());
    int y = velmora::floor_half(_height - box.height());
    // Placed by its line's top, the ink sits lower by its offset from that top. A font whose ink
    // starts far below the line's top (a tall ascent, as some fall-back fonts have) would lose
    // the digits' feet: such ink is centred in the picture instead.
    if (y + box.top() < 0 || y + box.top() + box.height() > _height)
        y -= box.top();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(_font);
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(x, y + _ascent, time_str);
    return image;
}

} // namespace velmora::sky

namespace velmora::sky {

QRect ClockPicture::text_box(const QString &text) const
{
    // Outlines are costly to build; a clock has eleven characters, each measured once. Clock
    // texts are not kerned, so the boxes of the characters at their advances make the text's box.
    QRectF box;
    qreal x = 0;
    const QFontMetricsF metrics(_font);
    for (const QChar c : text) {
        auto glyph = _glyph_boxes.find(c);
        if (glyph == _glyph_boxes.end()) {
            glyph = _glyph_boxes.insert(c, path_box(_font, QString(c)));
            _advances.insert(c, metrics.horizontalAdvance(c));
        }
        if (!glyph->isEmpty())
            box = box.isNull() ? glyph->translated(x, 0) : box.united(glyph->translated(x, 0));
        x += _advances.value(c);
    }
    return outward(box);
}

} // namespace velmora::sky
