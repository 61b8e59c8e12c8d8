#include "night_chart.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cmath>

namespace velmora::sky::chart {

namespace {

QColor band_of(double altitude_deg)
{
    if (altitude_deg > -0.8333)
        return day_colour();
    if (altitude_deg > -6)
        return civil_colour();
    if (altitude_deg > -12)
        return nautical_colour();
    if (altitude_deg > -18)
        return nautical_colour().darker(150);
    return astronomical_colour();
}

const char *const MONTHS[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

} // namespace

int column_of(const NightPlan &night, double utc_s)
{
    return LEFT + int(std::floor((utc_s - double(night.start_utc_s)) / 3600.0 * HOUR_PX));
}

namespace {

// The lettering: one family at 11 pixels, unhinted and in grey levels, so that a chart comes out
// the same wherever it is drawn (the system's default font and its hinting differ from system to
// system, and Qt's offscreen platform on Windows knows no system font at all).
QFont chart_font()
{
    QFont font(QString::fromLatin1(CHART_FONT_FAMILY));
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

QSize chart_size(std::size_t nights)
{
    return QSize(LEFT + 25 * HOUR_PX + RIGHT, row_top(int(nights)) + LEGEND);
}

// Paints the chart on a device of chart_size().
void draw_chart(QPainter &p, const std::vector<NightPlan> &nights)
{
    p.fillRect(QRect(QPoint(0, 0), chart_size(nights.size())), Qt::black);
    p.setFont(chart_font());
    p.setPen(text_colour());
    for (int h = 0; h <= 24; ++h) {
        const int x = LEFT + h * HOUR_PX;
        p.drawLine(x, TOP - (h % 2 == 0 ? 6 : 3), x, TOP - 1);
        if (h % 2 == 0)
            p.drawText(QRect(x - 20, 4, 40, TOP - 12), Qt::AlignCenter,
                       QString::asprintf("%02d", (12 + h) % 24));
    }
    for (std::size_t i = 0; i < nights.size(); ++i) {
        const NightPlan &n = nights[i];
        const int top = row_top(int(i));
        // The sun's bands, column by column from the altitude between its samples, a run of
        // columns of one band as one rectangle.
        const double length = double(n.end_utc_s - n.start_utc_s);
        int run_from = column_of(n, double(n.start_utc_s));
        const int end_column = column_of(n, double(n.end_utc_s));
        QColor run_colour;
        for (int x = run_from; x <= end_column; ++x) {
            const double t = (x - LEFT + 0.5) * 3600.0 / HOUR_PX;
            QColor colour;
            if (x < end_column && t < length && n.sun_altitudes.size() >= 2) {
                const double k = t / NightPlan::SAMPLE_S;
                const std::size_t j = std::min(std::size_t(k), n.sun_altitudes.size() - 2);
                const double f = k - double(j);
                colour = band_of(n.sun_altitudes[j] * (1 - f) + n.sun_altitudes[j + 1] * f);
            }
            if (colour == run_colour)
                continue;
            if (run_colour.isValid())
                p.fillRect(run_from, top, x - run_from, ROW_PX - 1, run_colour);
            run_from = x;
            run_colour = colour;
            if (!colour.isValid())
                break;
        }
        // The moon's up-time over them, thicker the more of it is lit, always over the row's
        // middle line.
        const int bar = 3 + 2 * int(std::lround(n.moon_lit_fraction * 3));
        for (const auto &[from, to] : n.moon_up) {
            const int x0 = column_of(n, from);
            const int x1 = column_of(n, to);
            p.fillRect(x0, top + (ROW_PX - 1 - bar) / 2, std::max(1, x1 - x0), bar, moon_colour());
        }
        p.setPen(text_colour());
        const QString date = n.date.day == 1 || i == 0 ? QString::asprintf(
                                     "%s %d %4d", MONTHS[n.date.month - 1], n.date.day, n.date.year)
                                                       : QString::number(n.date.day);
        p.drawText(QRect(2, top, LEFT - 8, ROW_PX), Qt::AlignRight | Qt::AlignVCenter, date);
        p.drawText(QRect(LEFT + 24 * HOUR_PX + 34, top, RIGHT, ROW_PX),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(std::lround(n.moon_lit_fraction * 100)) + "%");
    }
    // The legend.
    const struct
    {
        QColor colour;
        const char *text;
    } KEYS[] = {
        { day_colour(), "day" },
        { civil_colour(), "civil" },
        { nautical_colour(), "nautical" },
        { nautical_colour().darker(150), "astronomical twilight" },
        { astronomical_colour(), "dark" },
        { moon_colour(), "moon up (bar: lit part)" },
    };
    int x = LEFT;
    const int y = row_top(int(nights.size())) + 14;
    for (const auto &key : KEYS) {
        p.fillRect(x, y, 14, 12, key.colour);
        p.setPen(text_colour());
        p.drawRect(x, y, 14, 12);
        const QString text = QString::fromLatin1(key.text);
        p.drawText(QRect(x + 18, y - 2, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += 26 + p.fontMetrics().horizontalAdvance(text);
    }
}

} // namespace

bool add_chart_font(const QString &font_file)
{
    return QFile::exists(font_file) && QFontDatabase::addApplicationFont(font_file) >= 0;
}

QString write_chart(const std::vector<NightPlan> &nights, const QString &path)
{
    const QString error = "cannot write the chart to '" + path + "'";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return error;
    const QSize size = chart_size(nights.size());
    if (path.endsWith(".svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle("Darkness calendar");
        // The painter starts with the application's font, which the SVG names in its first
        // group: the chart's own, so that the file names no font of the system.
        QGuiApplication::setFont(chart_font());
        QPainter p(&svg);
        draw_chart(p, nights);
    } else {
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        draw_chart(p, nights);
        p.end();
        if (!image.save(&file, "PNG"))
            return error;
    }
    return file.commit() ? QString() : error;
}

} // namespace velmora::sky::chart
