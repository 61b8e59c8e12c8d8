/*
 * Builds the short texts on the night's darkness, the dew point spread and the magnetic model's
 * validity from values the caller passes in, keeping no state between calls. A missing input gives
 * an empty string instead of a partial text. Night spans first go through shown_spans(), so the
 * clock times, the durations and the choice of wording rest on the same whole minutes.
 */
#include "condition_tips.h"

#include "site_location.h"
#include "text/number_text.h"

#include <QStringList>

#include <cmath>
#include <vector>

namespace velmora::sky {

namespace {

constexpr double DEW_RISK_C = 3.0; // the usual spread for dew on optics
constexpr long long DAY_S = 86400;

// A span of a night as its times show it: the whole seconds of its ends and the whole minutes
// since 1970 they fall in.
struct ShownSpan
{
    long long from_s;
    long long to_s;
    // Difference of the two floored minutes, not the rounded length; at least 1 once shown_spans()
    // has let the span through.
    long long minutes;
};

std::vector<ShownSpan> shown_spans(const std::vector<std::pair<double, double>> &spans)
{
    std::vector<ShownSpan> shown;
    for (const auto &[from, to] : spans) {
        const auto whole = [](double t) { return static_cast<long long>(std::floor(t)); };
        const auto minute = [](double t) { return static_cast<long long>(std::floor(t / 60.0)); };
        if (minute(to) > minute(from))
            shown.push_back({ whole(from), whole(to), minute(to) - minute(from) });
    }
    return shown;
}

// "19:02": the local clock at a whole second, as the Sunset label reads it.
QString clock_text(long long utc_s, const ZoneOffset &offset_at)
{
    // The offset is looked up at this very instant, so the two ends of a span across a clock
    // change each get their own.
    const long long local = utc_s + offset_at(utc_s);
    // % keeps the sign of a negative local time, hence the added day: -60 becomes 86340, minute
    // 1439, shown as 23:59.
    const long long minute_of_day = ((local % DAY_S) + DAY_S) % DAY_S / 60;
    return QStringLiteral("%1:%2")
            .arg(minute_of_day / 60, 2, 10, QLatin1Char('0'))
            .arg(minute_of_day % 60, 2, 10, QLatin1Char('0'));
}

QString windows_text(const std::vector<ShownSpan> &spans, const ZoneOffset &offset_at)
{
    QStringList parts;
    for (const ShownSpan &s : spans)
        parts << clock_text(s.from_s, offset_at) + QChar(0x2013) + clock_text(s.to_s, offset_at);
    return parts.join(QStringLiteral(", "));
}

} // namespace

// 45 gives "45 min", 120 gives "2 h" and 125 gives "2 h 5 min".
QString duration_text(long long minutes)
{
    const long long hours = minutes / 60;
    const long long rest = minutes % 60;
    if (hours == 0)
        return QStringLiteral("%1 min").arg(rest);
    if (rest == 0)
        return QStringLiteral("%1 h").arg(hours);
    return QStringLiteral("%1 h %2 min").arg(hours).arg(rest);
}

QString darkness_tip(const std::optional<NightPlan> &plan, const ZoneOffset &offset_at)
{
    if (!plan || !offset_at)
        return {};
    const std::vector<ShownSpan> dark = shown_spans(plan->dark);
    // Also reached when dark spans exist but none crosses a minute boundary.
    if (dark.empty())
        return QStringLiteral("No astronomical darkness tonight");
    const QString dot = QStringLiteral(" \u00b7 ");
    const QString text = QStringLiteral("Dark ") + windows_text(dark, offset_at) + dot;
    const std::vector<ShownSpan> moon_free = shown_spans(plan->moon_free);
    if (moon_free.empty())
        return text + QStringLiteral("no moon-free time");
    long long minutes = 0;
    // Adding the shown minutes keeps the total equal to what a reader gets by subtracting the
    // listed times.
    for (const ShownSpan &s : moon_free)
        minutes += s.minutes;
    return text + QStringLiteral("moon-free ") + windows_text(moon_free, offset_at)
           + QStringLiteral(" (") + duration_text(minutes) + QLatin1Char(')');
}

QString dew_tip(std::optional<double> temp_c, std::optional<double> dew_c,
                const QString &units_mode)
{
    if (!temp_c || !dew_c)
        return {};
    // The spread in tenths of the units shown, so that the risk goes with the number the user
    // reads: 3.0°C is a risk, 3.1°C is not.
    const bool imperial = units_mode == IMPERIAL;
    // A difference of temperatures needs only the factor, without the 32 degree shift.
    const double scale = imperial ? 9.0 / 5.0 : 1.0;
    // A spread of 3.04°C gives 30 tenths against a limit of 30, a risk; in Fahrenheit it gives 55
    // against 54, none.
    const long long tenths = std::llround((*temp_c - *dew_c) * scale * 10.0);
    const long long risk_tenths = std::llround(DEW_RISK_C * scale * 10.0);
    QString text = QStringLiteral("Dew point spread: ")
                   + QString::fromStdString(format_fixed(double(tenths) / 10.0, 1))
                   + (imperial ? QStringLiteral("\u00b0F") : QStringLiteral("\u00b0C"));
    // A dew point above the temperature makes the spread negative and counts as a risk too.
    if (tenths <= risk_tenths)
        text += QStringLiteral(" \u00b7 dew risk");
    return text;
}

QString declination_tip(const velmora::magnetic::Vornik *model, const QDate &today)
{
    if (!model)
        return {};
    const std::optional<velmora::magnetic::ValiditySpan> span = model->validity();
    if (!span)
        return {};
    QString text = QStringLiteral("Model %1, valid %2")
                           .arg(QString::fromStdString(model->name()),
                                QString::fromStdString(span->text()));
    const std::optional<double> year
            = velmora::magnetic::decimal_year({ today.year(), today.month(), today.day() });
    // A date without a decimal year gets no warning; the validity line stands either way.
    if (year && !span->contains(*year)) {
        const std::string when = "today (" + today.toString(Qt::ISODate).toStdString() + ")";
        text += QStringLiteral("\nWarning: ")
                + QString::fromStdString(model->outside_span_warning(when));
    }
    return text;
}

} // namespace velmora::sky
