/*
 * Works out one night at a place, from local noon to the next local noon: when the sun and moon
 * cross their horizons, when twilight ends and how long the sky is dark and moonless. night_plan
 * turns the date into UTC seconds and interpolates both bodies' places. It samples their heights
 * on one shared time grid and has track bisect each sign change between samples. The plan's
 * instants and spans are all derived from those crossings, so event times and dark hours agree
 * with each other. Bad input gives an empty optional.
 */
#include "night_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora::sky {

namespace {

constexpr double STEP_S = NightPlan::SAMPLE_S; // sampling step of the altitudes
constexpr double PRECISION_S = 0.5; // bisection stops below this
// 34' + 16' = 50', and 50 / 60 = 0.8333 degrees: the sun's centre is this far below the horizon
// when its upper edge appears to touch it.
constexpr double SUN_HORIZON_DEG = -0.8333; // refraction 34' and the semidiameter 16'
constexpr long long MAX_OFFSET_S = 18 * 3600;

using Span = std::pair<double, double>;

struct Crossing
{
    double t;
    bool rising;
};

// Where a height crosses zero over [start, end]: its sign at the start and every crossing, in
// order. Samples every 10 minutes, the end included, and bisects each change of sign; a crossing
// at the end itself belongs to the next span.
struct Track
{
    bool up_at_start = false;
    std::vector<Crossing> crossings;
};

// `heights` must hold height(t) for each of `times`, which ascend and are not empty. Exactly zero
// counts as down. Two crossings between neighbouring samples cancel out and go unnoticed.
template<typename Height>
Track track(const std::vector<double> &times, const std::vector<double> &heights, Height height)
{
    Track found;
    found.up_at_start = heights.front() > 0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        const bool was_up = heights[i - 1] > 0;
        const bool is_up = heights[i] > 0;
        if (was_up == is_up)
            continue;
        double lo = times[i - 1];
        double hi = times[i];
        // `lo` keeps the sign of the earlier sample and `hi` that of the later one, so the
        // crossing stays between them. A 600 s step takes 11 halvings, to about 0.29 s.
        while (hi - lo > PRECISION_S) {
            const double mid = 0.5 * (lo + hi);
            if ((height(mid) > 0) == is_up)
                hi = mid;
            else
                lo = mid;
        }
        const double event = 0.5 * (lo + hi);
        if (event < times.back())
            found.crossings.push_back({ event, is_up });
    }
    return found;
}

// The spans of [start, end] where the tracked height is above zero (`above`) or not.
std::vector<Span> spans_of(const Track &t, double start, double end, bool above)
{
    std::vector<Span> spans;
    // Crossings alternate in direction, so flipping `inside` at each one is enough. With the
    // height up at the start, crossings at 100 and 500 and `above` false, the result is the single
    // span 100 to 500.
    bool inside = t.up_at_start == above;
    double from = start;
    for (const Crossing &c : t.crossings) {
        if (inside)
            spans.push_back({ from, c.t });
        else
            from = c.t;
        inside = !inside;
    }
    if (inside)
        spans.push_back({ from, end });
    return spans;
}

// `spans` with the parts that lie in any of `cut` taken out.
std::vector<Span> without(const std::vector<Span> &spans, const std::vector<Span> &cut)
{
    std::vector<Span> left;
    // `s` is a copy whose start moves forward past each cut, so `cut` must be in ascending order
    // without overlaps. Span 0 to 10 with cuts 2 to 4 and 8 to 12 leaves 0 to 2 and 4 to 8.
    for (Span s : spans) {
        for (const Span &c : cut) {
            if (c.second <= s.first || c.first >= s.second)
                continue;
            if (c.first > s.first)
                left.push_back({ s.first, c.first });
            s.first = std::max(s.first, c.second);
            if (s.first >= s.second)
                break;
        }
        if (s.first < s.second)
            left.push_back(s);
    }
    return left;
}

double hours_of(const std::vector<Span> &spans)
{
    double s = 0.0;
    for (const Span &span : spans)
        s += span.second - span.first;
    return s / 3600.0;
}

std::optional<double> first(const Track &t, bool rising)
{
    for (const Crossing &c : t.crossings) {
        if (c.rising == rising)
            return c.t;
    }
    return std::nullopt;
}

// A body's places every six hours across a span, between them by four-point Lagrange
// interpolation: within a tenth of an arcsecond of the moon's series (a twentieth of a second of
// its rising) and a fiftieth of the sun's, for eight evaluations of each series a night instead
// of one at every step of a search. The moon's series is nearly all of a plan's time.
class Places
{
public:
    Places(Place (*place)(double), double start, double end)
        : _first(start - NODE_S)
    {
        // One node before the start and up to two beyond the end give every instant of the span
        // two nodes on either side. A 24-hour night has nodes from -6 h to 36 h.
        for (double t = _first; t <= end + 2 * NODE_S; t += NODE_S)
            _nodes.push_back(place(t));
    }

    Place at(double t) const
    {
        const double k = (t - _first) / NODE_S;
        // Picks the four nodes so that `t` falls between the second and third. The subtraction is
        // unsigned and needs at least four nodes, which the constructor supplies when `end` is not
        // before `start`.
        const std::size_t i
                = std::size_t(std::clamp(std::floor(k) - 1.0, 0.0, double(_nodes.size() - 4)));
        const double u = k - double(i);
        double w[4];
        for (int j = 0; j < 4; ++j) {
            w[j] = 1.0;
            for (int m = 0; m < 4; ++m) {
                // The weights add up to 1, and on a node that node alone counts. Halfway, at u =
                // 1.5, they are -1/16, 9/16, 9/16 and -1/16.
                if (m != j)
                    w[j] *= (u - m) / double(j - m);
            }
        }
        const double base = _nodes[i].ra_deg;
        Place p { 0.0, 0.0, 0.0 };
        for (int j = 0; j < 4; ++j) {
            const Place &n = _nodes[i + std::size_t(j)];
            // Right ascension wraps at 360, so each node is taken at its nearest turn to the
            // first: after 350, a 5 counts as 365. The result can therefore lie outside 0 to 360.
            p.ra_deg += w[j] * (base + std::remainder(n.ra_deg - base, 360.0));
            p.dec_deg += w[j] * n.dec_deg;
            p.distance_km += w[j] * n.distance_km;
        }
        return p;
    }

private:
    static constexpr double NODE_S = 6 * 3600.0;
    double _first;
    std::vector<Place> _nodes;
};

bool valid_date(const LocalDate &d)
{
    if (d.year < 1 || d.year > 9998 || d.month < 1 || d.month > 12 || d.day < 1)
        return false;
    // A day the month lacks does not survive the round trip through the day count: 30 February
    // comes back as a day in March.
    return date_from_days(days_from_date(d)).day == d.day;
}

} // namespace

std::string night_note_text(NightNote note)
{
    switch (note) {
    case NightNote::no_astronomical_darkness:
        return "no astronomical darkness";
    case NightNote::sun_does_not_set:
        return "sun does not set";
    case NightNote::polar_night:
        return "polar night";
    case NightNote::none:
        break;
    }
    return {};
}

std::optional<NightPlan> night_plan(double lat, double lon, const LocalDate &date,
                                    const ZoneOffset &offset_at)
{
    // The comparisons are negated so that a NaN latitude or longitude is refused too.
    if (!(std::fabs(lat) <= 90.0) || !(std::fabs(lon) <= 180.0) || !valid_date(date) || !offset_at)
        return std::nullopt;
    const long long days = days_from_date(date);
    NightPlan plan;
    plan.date = date;
    plan.start_utc_s = utc_of_local_time(days * 86400 + 12 * 3600, offset_at);
    plan.end_utc_s = utc_of_local_time((days + 1) * 86400 + 12 * 3600, offset_at);
    const long long midnight = utc_of_local_time((days + 1) * 86400, offset_at);
    for (long long at : { plan.start_utc_s, plan.end_utc_s, midnight }) {
        if (std::llabs(offset_at(at)) > MAX_OFFSET_S)
            return std::nullopt;
    }
    const double start = double(plan.start_utc_s);
    const double end = double(plan.end_utc_s);

    std::vector<double> times;
    for (double t = start; t < end; t += STEP_S)
        times.push_back(t);
    // The end is added separately, so the last interval may be shorter than a step, and the grid
    // is never empty.
    times.push_back(end);
    const Places sun_places(sun_place, start, end);
    const Places moon_places(moon_place, start, end);
    const auto sun_altitude = [&](double t) { return altitude_at(sun_places.at(t), lat, lon, t); };
    const auto moon_height = [&](double t) {
        const Place m = moon_places.at(t);
        return moon_height_of(altitude_at(m, lat, lon, t), m.distance_km);
    };
    std::vector<double> sun(times.size());
    std::vector<double> moon(times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        sun[i] = sun_altitude(times[i]);
        moon[i] = moon_height(times[i]);
    }

    // The samples and the bisected function must subtract the same threshold, or their signs would
    // disagree. The sun's samples serve all four thresholds.
    const auto sun_track = [&](double threshold) {
        std::vector<double> h(sun.size());
        for (std::size_t i = 0; i < sun.size(); ++i)
            h[i] = sun[i] - threshold;
        return track(times, h, [&](double t) { return sun_altitude(t) - threshold; });
    };
    const Track horizon = sun_track(SUN_HORIZON_DEG);
    const Track civil = sun_track(-6.0);
    const Track nautical = sun_track(-12.0);
    const Track astronomical = sun_track(-18.0);
    const Track moon_up = track(times, moon, moon_height);

    plan.sunset = first(horizon, false);
    plan.dusk_civil = first(civil, false);
    plan.dusk_nautical = first(nautical, false);
    plan.dusk_astronomical = first(astronomical, false);
    plan.dawn_astronomical = first(astronomical, true);
    plan.dawn_nautical = first(nautical, true);
    plan.dawn_civil = first(civil, true);
    plan.sunrise = first(horizon, true);
    // Each is the first of its kind after noon, independent of the other: a moon already up at
    // noon can set before it rises. Either stays empty without such a crossing.
    plan.moonrise = first(moon_up, true);
    plan.moonset = first(moon_up, false);
    plan.moon_lit_fraction = moon_lit_fraction(double(midnight));

    plan.dark = spans_of(astronomical, start, end, false);
    plan.moon_up = spans_of(moon_up, start, end, true);
    plan.moon_free = without(plan.dark, plan.moon_up);
    plan.sun_altitudes = sun;
    plan.dark_hours = hours_of(plan.dark);
    plan.moon_free_hours = hours_of(plan.moon_free);

    // The horizon is tested first because a sun that never sets also leaves `dark` empty. Without
    // crossings, the sign at the start holds for the whole span.
    if (horizon.crossings.empty())
        plan.note = horizon.up_at_start ? NightNote::sun_does_not_set : NightNote::polar_night;
    else if (plan.dark.empty())
        plan.note = NightNote::no_astronomical_darkness;
    if (!std::isfinite(plan.moon_lit_fraction))
        return std::nullopt;
    return plan;
}

} // namespace velmora::sky
