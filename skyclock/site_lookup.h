#pragma once

// The conditions of a site, looked up away from the interface thread: the sun and the moon, the
// weather, the magnetic declination and the elevation, each on a worker thread of its own and each
// handed back by its own signal as it lands; and the computer's position from the geolocation
// service. A newer lookup wins over one still out: the older one's web requests give up and
// whatever it still brings is dropped by its number. No widgets: the window shows what the
// signals carry. Qt Core and QtConcurrent only.

#include "ephemeris/sky_events.h"
#include "services/site_services.h"
#include "site_location.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace velmora::sky {

// True while a web request or an ephemeris computation runs on a worker thread.
bool work_in_flight();

// The sun's and the moon's label texts, each event in the offset in force at its own instant, and
// the Sunset label's tip: the darkness of the night that starts on that evening (empty without).
struct SunAndMoon
{
    SkyLabels texts = unknown_sky_labels();
    QString sunset_tip;
};

// The declination in degrees east, when known, and the tip that names the model it came from
// (empty for the web calculator's value and without a value).
struct Declination
{
    std::optional<double> degrees;
    QString model_tip;
};

struct Elevation
{
    std::optional<double> elev_m;
};

class SiteLookup : public QObject
{
    Q_OBJECT
public:
    // `now` gives the local time; each lookup reads it once, for the date, the hour and the zone.
    SiteLookup(ServiceHosts hosts, std::function<QDateTime()> now, QObject *parent = nullptr);
    // The requests still out give up; nothing of them lands.
    ~SiteLookup() override;

    // Looks up `site`; a lookup still out gives up first. A longitude beyond ±180 is taken as the
    // same meridian within; a latitude beyond ±90 is no place on the globe, so its sun, moon and
    // declination are unknown. The declination of the model loaded at start, or of no place,
    // lands before this returns; the other parts land later, each by its signal, and finished()
    // follows the last.
    void look_up(const Site &site);
    // The lookup still out gives up: its requests end and nothing more of it lands, finished()
    // neither.
    void cancel();
    bool running() const { return _parts_left > 0; }

    // Asks the geolocation service for the computer's position; a newer call wins over one still
    // out.
    void fetch_position();
    bool fetch_running() const { return _fetch_running; }

signals:
    void sun_and_moon_found(const velmora::sky::SunAndMoon &found);
    void weather_found(const velmora::sky::Weather &weather);
    void declination_found(const velmora::sky::Declination &declination);
    void elevation_found(const velmora::sky::Elevation &elevation);
    // Every part of the lookup has landed.
    void finished();
    // The position found, or nothing when the service failed.
    void position_fetched(const std::optional<velmora::sky::Site> &site);

private:
    // Runs `work` on a worker thread and hands its result to `deliver` here, unless a newer lookup
    // has started meanwhile.
    template<typename Work, typename Deliver> void _part(Work work, Deliver deliver);
    void _part_done(quint64 generation);

    ServiceHosts _hosts;
    std::function<QDateTime()> _now;

    // The lookup in progress: its number (a result of another is stale), the parts still out,
    // and the flag that tells its web requests to give up.
    quint64 _generation = 0;
    int _parts_left = 0;
    std::shared_ptr<std::atomic<bool>> _cancel;
    quint64 _fetch_generation = 0;
    bool _fetch_running = false;
    std::shared_ptr<std::atomic<bool>> _fetch_cancel;
};

} // namespace velmora::sky

Q_DECLARE_METATYPE(velmora::sky::SunAndMoon)
Q_DECLARE_METATYPE(velmora::sky::Weather)
Q_DECLARE_METATYPE(velmora::sky::Declination)
Q_DECLARE_METATYPE(velmora::sky::Elevation)
Q_DECLARE_METATYPE(std::optional<velmora::sky::Site>)
