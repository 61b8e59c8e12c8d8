// Prints reference nights as CSV from Astronomy Engine (npm: astronomy-engine), for the planner's
// tests. Run it in a scratch folder outside the repository:
//   npm install astronomy-engine && node reference_nights.js > reference_nights.csv
// With a site's name (node reference_nights.js tromso) it prints that site's nights alone.
// A night runs from local noon of its date to local noon of the next day. Each event is the first
// of its kind in the night, in seconds after the night's start (start_utc, seconds since 1970Z);
// empty when there is none. The definitions are the planner's:
//   twilight: the sun's geometric centre through -6, -12, -18 degrees (no refraction);
//   sunset and sunrise: the sun's geometric centre through -0.8333 degrees (34' of refraction
//     and a fixed 16' semidiameter);
//   both from the earth's centre, as the planner's altitudes are: Astronomy Engine's
//     SearchAltitude takes the observer's place, where the sun stands lower by its parallax
//     (8.794" at 1 au), so its searches go to that much below each altitude;
//   moonrise and moonset: the upper limb of the topocentric moon at an apparent altitude of 0
//     with 34' of refraction (Astronomy Engine's SearchRiseSet);
//   moon_free: the spans with the sun's centre below -18 and the moon below its horizon;
//   illumination: the moon's lit fraction at local midnight.
// Europe/Oslo is written out as the European rule (summer time from 01:00 UTC on the last Sunday
// of March to 01:00 UTC on the last Sunday of October), so that this does not lean on a time-zone
// database; off_start and off_end are the offsets at the night's ends and change_utc the instant
// the offset changes in the night.
const A = require('astronomy-engine');

const YEAR = 2028; // a leap year: 366 nights from 1 January
const SITES = [
    // name, latitude, longitude, zone (a fixed offset in minutes, or 'Europe/Oslo')
    ['tromso', 69.6492, 18.9553, 'Europe/Oslo'],
    ['sutherland', -32.3783, 20.8107, 120],
    ['quito', -0.1807, -78.4678, -300],
];

const SUN_PARALLAX_DEG = 8.794 / 3600;

function lastSunday(year, month) { // month 1..12, at 01:00 UTC
    const last = new Date(Date.UTC(year, month, 0));
    return Date.UTC(year, month - 1, last.getUTCDate() - last.getUTCDay(), 1);
}

function offsetMinutes(zone, ms) {
    if (typeof zone === 'number') return zone;
    const y = new Date(ms).getUTCFullYear();
    return ms >= lastSunday(y, 3) && ms < lastSunday(y, 10) ? 120 : 60;
}

function changeIn(zone, from, to) {
    if (typeof zone === 'number') return null;
    const y = new Date(from).getUTCFullYear();
    for (const c of [lastSunday(y, 3), lastSunday(y, 10)]) {
        if (c > from && c <= to) return c;
    }
    return null;
}

function localNoon(zone, y, m, d) {
    const noon = Date.UTC(y, m - 1, d, 12);
    return noon - offsetMinutes(zone, noon - 3600000) * 60000;
}

// Every instant in [from, to) of a search's events, in order.
function all(search, from, to) {
    const found = [];
    let t = from;
    while (t < to) {
        const r = search(A.MakeTime(new Date(t)), (to - t) / 86400000);
        if (r === null) break;
        const ms = r.date.getTime();
        if (ms >= to) break;
        found.push(ms);
        t = ms + 60000;
    }
    return found;
}

function sunAltitude(observer, ms) {
    const time = A.MakeTime(new Date(ms));
    const eq = A.Equator(A.Body.Sun, time, observer, true, true);
    return A.Horizon(time, observer, eq.ra, eq.dec, null).altitude + SUN_PARALLAX_DEG;
}

function moonHeight(observer, ms) {
    const time = A.MakeTime(new Date(ms));
    const eq = A.Equator(A.Body.Moon, time, observer, true, true);
    const alt = A.Horizon(time, observer, eq.ra, eq.dec, null).altitude;
    const semidiameter = Math.asin(1737.4 / (eq.dist * A.KM_PER_AU)) * 180 / Math.PI;
    return alt + semidiameter + 34 / 60;
}

// The spans of [from, to) where a body is up, from its rises and sets and whether it is up at from.
function spansUp(upAtStart, rises, sets, from, to) {
    const events = rises.map(t => [t, true]).concat(sets.map(t => [t, false]));
    events.sort((a, b) => a[0] - b[0]);
    const spans = [];
    let up = upAtStart;
    let since = from;
    for (const [t, rising] of events) {
        if (rising === up) continue;
        if (up) spans.push([since, t]);
        else since = t;
        up = rising;
    }
    if (up) spans.push([since, to]);
    return spans;
}

function complement(spans, from, to) {
    const out = [];
    let t = from;
    for (const [a, b] of spans) {
        if (a > t) out.push([t, a]);
        t = Math.max(t, b);
    }
    if (t < to) out.push([t, to]);
    return out;
}

function intersect(xs, ys) {
    const out = [];
    for (const [a, b] of xs) {
        for (const [c, d] of ys) {
            const s = Math.max(a, c);
            const e = Math.min(b, d);
            if (s < e) out.push([s, e]);
        }
    }
    return out.sort((p, q) => p[0] - q[0]);
}

function pad(n) { return String(n).padStart(2, '0'); }
function offsetText(min) {
    const a = Math.abs(min);
    return (min < 0 ? '-' : '+') + pad(Math.floor(a / 60)) + ':' + pad(a % 60);
}

console.log('site,lat,lon,zone,date,start_utc,end_utc,off_start,off_end,change_utc,sunset,'
    + 'dusk_civil,dusk_nautical,dusk_astronomical,dawn_astronomical,dawn_nautical,dawn_civil,'
    + 'sunrise,moonrise,moonset,illumination,moon_free,note');
const ONLY = process.argv[2];
for (const [name, lat, lon, zone] of SITES) {
    if (ONLY && name !== ONLY) continue;
    const observer = new A.Observer(lat, lon, 0);
    for (let i = 0; i < 366; ++i) {
        const day = new Date(Date.UTC(YEAR, 0, 1 + i));
        const y = day.getUTCFullYear(), m = day.getUTCMonth() + 1, d = day.getUTCDate();
        const next = new Date(Date.UTC(YEAR, 0, 2 + i));
        const from = localNoon(zone, y, m, d);
        const to = localNoon(zone, next.getUTCFullYear(), next.getUTCMonth() + 1, next.getUTCDate());
        const midnight = to - 12 * 3600000;
        const sun = (h, dir) => all((t, days) => A.SearchAltitude(A.Body.Sun, observer, dir, t, days,
            h - SUN_PARALLAX_DEG * Math.cos(h * Math.PI / 180)), from, to);
        const moon = dir => all((t, days) => A.SearchRiseSet(A.Body.Moon, observer, dir, t, days), from, to);
        const set = sun(-0.8333, -1), rise = sun(-0.8333, +1);
        const ev = [set, sun(-6, -1), sun(-12, -1), sun(-18, -1), sun(-18, +1), sun(-12, +1),
            sun(-6, +1), rise, moon(+1), moon(-1)];
        const firstOf = list => list.length ? ((list[0] - from) / 1000).toFixed(1) : '';

        const altStart = sunAltitude(observer, from);
        const above18 = spansUp(altStart > -18, ev[4], ev[3], from, to);
        const dark = complement(above18, from, to);
        const moonUp = spansUp(moonHeight(observer, from) > 0, ev[8], ev[9], from, to);
        const moonFree = intersect(dark, complement(moonUp, from, to));

        let note = '';
        if (set.length === 0 && rise.length === 0)
            note = altStart > -0.8333 ? 'sun does not set' : 'polar night';
        else if (dark.length === 0)
            note = 'no astronomical darkness';

        const lit = A.Illumination(A.Body.Moon, A.MakeTime(new Date(midnight))).phase_fraction;
        const change = changeIn(zone, from, to);
        console.log([name, lat, lon, typeof zone === 'number' ? offsetText(zone) : zone,
            `${y}-${pad(m)}-${pad(d)}`, from / 1000, to / 1000,
            offsetText(offsetMinutes(zone, from)), offsetText(offsetMinutes(zone, to)),
            change === null ? '' : change / 1000,
            ...ev.map(firstOf), lit.toFixed(4),
            moonFree.map(([a, b]) => ((a - from) / 1000).toFixed(1) + '/' + ((b - from) / 1000).toFixed(1)).join(' '),
            note].join(','));
    }
}
