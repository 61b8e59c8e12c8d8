// Prints reference sun and moon events as CSV from Astronomy Engine (npm: astronomy-engine).
// Run it in a scratch folder outside the repository:
//   npm install astronomy-engine && node reference_events.js > reference_events.csv
// Times are seconds after local midnight of the date in the given fixed offset; empty = none
// that day. Rise and set: Astronomy Engine's SearchRiseSet (upper limb, standard refraction of
// 34', observer at sea level). Phase: its MoonPhase (Moon's minus Sun's ecliptic longitude) at
// local midnight, x 28 / 360.
const A = require('astronomy-engine');

const SITES = [
    // name, latitude, longitude, offset (minutes east of UTC)
    ['london', 51.5074, -0.1278, 0],
    ['tromso', 69.6492, 18.9553, 60],
    ['reykjavik', 64.1466, -21.9426, 0],
    ['sydney', -33.8688, 151.2093, 600],
    ['ushuaia', -54.8019, -68.3030, -180],
    ['quito', -0.1807, -78.4678, -300],
    ['new_delhi', 28.6139, 77.2090, 330],
    ['kathmandu', 27.7172, 85.3240, 345],
    ['st_johns', 47.5615, -52.7126, -210],
    ['honolulu', 21.3069, -157.8583, -600],
    ['auckland', -36.8485, 174.7633, 780],
    ['south_70', -70.0, -8.0, 0],
    ['north_70', 70.0, 25.0, 120],
];

// Dates every 33 days through 2025 and into 2026, so that they fall at every age of the moon.
const DATES = [];
for (let i = 0; i < 12; ++i) {
    const d = new Date(Date.UTC(2025, 0, 3 + 33 * i));
    DATES.push([d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate()]);
}

// Extra days: polar day and night, a day with a sunrise and no sunset, other years, and sites
// far north and south for polar day and night; a moonset 74 s before the end of the day.
const EXTRA = [
    ['tromso', 69.6492, 18.9553, 120, [2025, 6, 21]],
    ['tromso', 69.6492, 18.9553, 60, [2025, 12, 21]],
    ['tromso', 69.6492, 18.9553, 60, [2030, 1, 5]],
    ['tromso', 69.6492, 18.9553, 120, [2025, 5, 16]],
    ['longyearbyen', 78.2232, 15.6267, 120, [2025, 6, 1]],
    ['longyearbyen', 78.2232, 15.6267, 60, [2025, 11, 20]],
    ['longyearbyen', 78.2232, 15.6267, 60, [2026, 1, 14]],
    ['mcmurdo', -77.8460, 166.6760, 780, [2025, 12, 10]],
    ['mcmurdo', -77.8460, 166.6760, 720, [2025, 6, 10]],
    ['london', 51.5074, -0.1278, 0, [2025, 5, 30]],
    ['london', 51.5074, -0.1278, 60, [2000, 7, 1]],
    ['london', 51.5074, -0.1278, 0, [2045, 2, 14]],
    ['sydney', -33.8688, 151.2093, 660, [2040, 1, 30]],
    ['new_delhi', 28.6139, 77.2090, 330, [2019, 11, 8]],
];

function pad(n) { return String(n).padStart(2, '0'); }

function row(name, lat, lon, offsetMin, ymd) {
    const startMs = Date.UTC(ymd[0], ymd[1] - 1, ymd[2]) - offsetMin * 60000;
    const start = A.MakeTime(new Date(startMs));
    const observer = new A.Observer(lat, lon, 0);
    const seconds = (body, direction) => {
        const t = A.SearchRiseSet(body, observer, direction, start, 1.0);
        if (t === null) return '';
        const s = (t.date.getTime() - startMs) / 1000;
        return s < 86400 ? s.toFixed(1) : '';
    };
    const phase = A.MoonPhase(start) * 28 / 360;
    const sign = offsetMin < 0 ? '-' : '+';
    const off = Math.abs(offsetMin);
    return [name, lat, lon, `${ymd[0]}-${pad(ymd[1])}-${pad(ymd[2])}`,
            `${sign}${pad(Math.floor(off / 60))}:${pad(off % 60)}`, seconds('Sun', +1),
            seconds('Sun', -1), seconds('Moon', +1), seconds('Moon', -1), phase.toFixed(4)].join(',');
}

console.log('site,lat,lon,date,offset,sunrise_s,sunset_s,moonrise_s,moonset_s,phase_days');
for (const [name, lat, lon, off] of SITES)
    for (const ymd of DATES)
        console.log(row(name, lat, lon, off, ymd));
for (const [name, lat, lon, off, ymd] of EXTRA)
    console.log(row(name, lat, lon, off, ymd));
