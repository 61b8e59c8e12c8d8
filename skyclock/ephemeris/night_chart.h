#pragma once

// The darkness calendar: one row a night, local noon to local noon across, in shades of red on
// black (no colour with green or blue above 80), written as a PNG or an SVG. Qt Gui and Qt Svg,
// no display.

#include "night_plan.h"

#include <QColor>
#include <QString>

#include <vector>

namespace velmora::sky::chart {

constexpr int LEFT = 96; // the date labels
constexpr int TOP = 40; // the hour labels
constexpr int HOUR_PX = 30;
constexpr int ROW_PX = 14;
constexpr int RIGHT = 60; // the illumination
constexpr int LEGEND = 40;

// The bands, from day to astronomical darkness, and the moon's bar over them.
inline QColor day_colour()
{
    return QColor(120, 20, 20);
}
inline QColor civil_colour()
{
    return QColor(80, 0, 0);
}
inline QColor nautical_colour()
{
    return QColor(45, 0, 0);
}
inline QColor astronomical_colour()
{
    return QColor(18, 0, 0);
}
inline QColor moon_colour()
{
    return QColor(230, 60, 40);
}
inline QColor text_colour()
{
    return QColor(200, 30, 30);
}

// The column of an instant in a night's row: 24 hours across from the night's start; a night of
// 23 or 25 hours is drawn to its own length.
int column_of(const NightPlan &night, double utc_s);
// The top of a night's row.
constexpr int row_top(int index)
{
    return TOP + index * ROW_PX;
}

// The family the chart is lettered in, and the file of it that travels with the programs where the
// system has no copy (Windows), in the program's _internal/ folder.
inline constexpr const char CHART_FONT_FAMILY[] = "DejaVu Sans";
inline constexpr const char CHART_FONT_FILE[] = "DejaVuSans.ttf";

// Registers the chart's font from `font_file` for this process; false when the file is not there
// or is no font (the system's copy, if any, is used then).
bool add_chart_font(const QString &font_file);

// Writes the chart of `nights` to `path`, an SVG when it ends in ".svg" (in a build with Qt Svg),
// else a PNG; an error text, empty on success.
QString write_chart(const std::vector<NightPlan> &nights, const QString &path);

} // namespace velmora::sky::chart
