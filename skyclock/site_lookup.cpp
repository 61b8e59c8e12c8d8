#include "site_lookup.h"

#include "condition_tips.h"
#include "declination/declination.h"
#include "ephemeris/night_plan.h"

#include <QDate>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <exception>

namespace velmora::sky {

namespace {

// Web requests and the ephemeris run here. The pool is never destroyed, so neither the
// application's end nor the statics' wait for a request still out; the program ends at once
// (see main.cpp).
QThreadPool *worker_pool()
{
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(16);
        return p;
    }();
    return pool;
}

std::atomic<int> works_in_flight { 0 };

// Runs `work` on a worker thread and hands its value to `done` on `context`'s thread, unless
// `context` is gone by then. `work` touches no widget and catches its own failures.
template<typename Work, typename Done> void run_off_thread(QObject *context, Work work, Done done)
{
    using Result = decltype(work());
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->result());
                     });
    ++works_in_flight;
    watcher->setFuture(QtConcurrent::run(worker_pool(), [work = std::move(work)]() mutable {
        struct Leave
        {
            ~Leave() { --works_in_flight; }
        } leave;
        return work();
    }));
}

// The local zone of `now` (the system's, a named zone or a fixed offset), as the ephemeris takes
// it: the offset in force at an instant.
ZoneOffset zone_of(const QDateTime &now)
{
    return [now](long long utc_s) {
        QDateTime at = now;
        at.setSecsSinceEpoch(utc_s);
        return at.offsetFromUtc();
    };
}

// The model's tip beside a value of the model; none beside no value.
Declination declination_of(const std::optional<double> &degrees, const QDate &today)
{
    return { degrees,
             degrees ? declination_tip(velmora::magnetic::module_model(), today) : QString() };
}

} // namespace

bool work_in_flight()
{
    return works_in_flight.load() > 0;
}

SiteLookup::SiteLookup(ServiceHosts hosts, std::function<QDateTime()> now, QObject *parent)
    : QObject(parent)
    , _hosts(std::move(hosts))
    , _now(std::move(now))
{
    // For queued connections and signal spies.
    qRegisterMetaType<SunAndMoon>();
    qRegisterMetaType<Weather>();
    qRegisterMetaType<Declination>();
    qRegisterMetaType<Elevation>();
    qRegisterMetaType<std::optional<Site>>();
}

SiteLookup::~SiteLookup()
{
    // Requests still out give up; their results find no lookup and are dropped.
    for (const auto &cancel : { _cancel, _fetch_cancel })
        if (cancel)
            cancel->store(true);
}

template<typename Work, typename Deliver> void SiteLookup::_part(Work work, Deliver deliver)
{
    const quint64 generation = _generation;
    ++_parts_left;
    run_off_thread(this, std::move(work), [this, generation, deliver](const auto &result) {
        if (generation != _generation)
            return;
        deliver(result);
        _part_done(generation);
    });
}

void SiteLookup::look_up(const Site &site)
{
    // A newer lookup wins: the requests of the one still out give up, and whatever it still
    // brings is dropped by its number.
    cancel();
    _cancel = std::make_shared<std::atomic<bool>>(false);

    // The same meridian within ±180; a latitude beyond ±90 is no place on the globe, so the sun,
    // the moon and the declination have nothing to show there.
    const double lat = site.lat;
    const double lon = wrapped_longitude(site.lon);
    const bool on_globe = std::fabs(lat) <= 90.0;
    // One reading of the clock for the date, the hour and the zone.
    const QDateTime now = _now();
    const QDate today = now.date();
    const ServiceHosts hosts = _hosts;
    const std::shared_ptr<std::atomic<bool>> cancel = _cancel;

    // Sun and moon, each event in the offset in force at its own instant, and the plan of the
    // night that starts on the evening of that sunset for the Sunset label's tip.
    _part(
            [lat, lon, on_globe, today, zone = zone_of(now)] {
                SunAndMoon found;
                if (!on_globe)
                    return found;
                const LocalDate date { today.year(), today.month(), today.day() };
                try {
                    found.texts = sky_labels(lat, lon, date, zone);
                } catch (const std::exception &) {
                    found.texts = unknown_sky_labels();
                }
                try {
                    found.sunset_tip = darkness_tip(night_plan(lat, lon, date, zone), zone);
                } catch (const std::exception &) {
                    found.sunset_tip.clear();
                }
                return found;
            },
            [this](const SunAndMoon &found) { emit sun_and_moon_found(found); });

    // Weather, the hour taken in the site's zone.
    const ForecastNow forecast_now { now.toSecsSinceEpoch(), hour_key(now).toStdString() };
    _part(
            [hosts, lat, lon, forecast_now, cancel] {
                try {
                    return fetch_weather(hosts, lat, lon, forecast_now, cancel.get());
                } catch (const std::exception &) {
                    return Weather {};
                }
            },
            [this](const Weather &weather) { emit weather_found(weather); });

    // Declination: the model loaded at start, at once, else the web calculator.
    if (!on_globe) {
        emit declination_found(declination_of(std::nullopt, today));
    } else if (velmora::magnetic::module_available()) {
        std::optional<double> degrees;
        try {
            degrees = velmora::magnetic::declination(lat, lon);
        } catch (const std::exception &) {
            degrees.reset();
        }
        emit declination_found(declination_of(degrees, today));
    } else {
        _part(
                [hosts, lat, lon, today, cancel]() -> std::optional<double> {
                    try {
                        return fetch_declination(hosts, lat, lon, today.year(), today.month(),
                                                 today.day(), cancel.get());
                    } catch (const std::exception &) {
                        return std::nullopt;
                    }
                },
                [this, today](const std::optional<double> &degrees) {
                    emit declination_found(declination_of(degrees, today));
                });
    }

    // Elevation.
    _part(
            [hosts, lat, lon, cancel]() -> std::optional<double> {
                try {
                    return fetch_elevation(hosts, lat, lon, cancel.get());
                } catch (const std::exception &) {
                    return std::nullopt;
                }
            },
            [this](const std::optional<double> &elev_m) { emit elevation_found({ elev_m }); });
}

void SiteLookup::cancel()
{
    if (_cancel)
        _cancel->store(true);
    _cancel.reset();
    ++_generation;
    _parts_left = 0;
}

void SiteLookup::_part_done(quint64 generation)
{
    if (generation != _generation || --_parts_left > 0)
        return;
    _cancel.reset();
    emit finished();
}

void SiteLookup::fetch_position()
{
    // A newer call wins: the request still out gives up and its answer is dropped.
    if (_fetch_cancel)
        _fetch_cancel->store(true);
    _fetch_cancel = std::make_shared<std::atomic<bool>>(false);
    const quint64 generation = ++_fetch_generation;
    _fetch_running = true;
    using Found = std::optional<std::pair<double, double>>;
    run_off_thread(
            this,
            [hosts = _hosts, cancel = _fetch_cancel]() -> Found {
                try {
                    return fetch_geolocation(hosts, cancel.get());
                } catch (const std::exception &) {
                    return std::nullopt;
                }
            },
            [this, generation](const Found &found) {
                if (generation != _fetch_generation)
                    return;
                _fetch_running = false;
                emit position_fetched(
                        found ? std::optional<Site>(Site { found->first, found->second })
                              : std::nullopt);
            });
}

} // namespace velmora::sky
