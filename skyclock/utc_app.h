#pragma once

// skyclock's window content: the two clocks, the stopwatch, the site's coordinates and its
// conditions. The frame, the start-up veil and the dock bar come from the night kit.

#include "services/site_services.h"
#include "site_location.h"
#include "site_lookup.h"
#include "stopwatch.h"
#include "ui/night_frame.h"
#include "ui/observable_text.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace velmora::night {
class ToolTip;
}

namespace velmora::sky {

class ClockPicture;

// What the window reads from outside; tests replace any of it.
struct SkyclockEnvironment
{
    QString base_dir; // the resource base: location.json's first place, arial.ttf, _internal
    QStringList location_paths; // the two places of location.json, in order
    velmora::sky::ServiceHosts services;
    QString locale_name; // the user's default locale, language_country
    std::function<QDateTime()> now; // local time
    std::function<qint64()> monotonic_ms; // the stopwatch's clock

    // The running program's environment.
    static SkyclockEnvironment from_system();
};

inline constexpr char DOCK_TITLE[] = "UTC / GPS / Weather";
inline constexpr char WINDOW_TITLE[] = "UTC, Timer, GPS, Astronomy Data & Weather";

class UTCApp : public QObject
{
    Q_OBJECT
public:
    // The window's widgets, built by the constructor. The dock bar while it exists.
    struct Controls
    {
        velmora::night::NightFrame frame;
        // The clock pictures, fixed to the pictures' size, and the local offset under them.
        QLabel *local_time_label = nullptr;
        QLabel *gmt_label = nullptr;
        QLabel *utc_time_label = nullptr;
        QLabel *timer_label = nullptr;
        QPushButton *start_button = nullptr;
        QPushButton *pause_button = nullptr;
        QPushButton *reset_button = nullptr;
        // The eight coordinate fields: degrees, minutes, seconds and the hemisphere letter.
        QLineEdit *lat_deg = nullptr;
        QLineEdit *lat_min = nullptr;
        QLineEdit *lat_sec = nullptr;
        QLineEdit *lat_dir_entry = nullptr;
        QLineEdit *lon_deg = nullptr;
        QLineEdit *lon_min = nullptr;
        QLineEdit *lon_sec = nullptr;
        QLineEdit *lon_dir_entry = nullptr;
        QPushButton *fetch_button = nullptr;
        QPushButton *save_button = nullptr;
        QPushButton *units_btn = nullptr;
        QLabel *status_label = nullptr;
        QLabel *astro_date_label = nullptr;
        QLabel *sunrise_label = nullptr;
        QLabel *sunset_label = nullptr;
        QLabel *moonrise_label = nullptr;
        QLabel *moonset_label = nullptr;
        QLabel *moon_phase_label = nullptr;
        QLabel *moon_percent_label = nullptr;
        QLabel *weather_label = nullptr;
        QLabel *dewpoint_label = nullptr;
        QLabel *cloudcover_label = nullptr;
        QLabel *magnetic_label = nullptr;
        QLabel *elevation_label = nullptr;
        QLabel *seeing_label = nullptr;
        // The hover tips of Sunset (tonight's darkness), Dewpoint (the spread to the dew point)
        // and Magnetic Declination (the model); each empty, and so not shown, while it has nothing
        // to say.
        velmora::night::ToolTip *sunset_tip = nullptr;
        velmora::night::ToolTip *dewpoint_tip = nullptr;
        velmora::night::ToolTip *magnetic_tip = nullptr;
        QPointer<QWidget> dock_bar;
    };

    // Builds the content into `root`; reads no saved site and arms no timer until start().
    UTCApp(QWidget *root, SkyclockEnvironment environment);
    ~UTCApp() override;

    // Loads the saved site with its status shown (its units first, then the site-conditions
    // lookup 150 ms later) and runs the first clock refresh, which keeps itself going. Run once,
    // right after construction.
    void start();

    // The lookup: the coordinate check on the fields, then the sun and moon, the weather, the
    // declination and the elevation, each on a worker thread and each shown as it lands; a newer
    // lookup drops what an older one still brings. At every new hour of the local clock the
    // lookup runs again by itself for the last site that passed the check.
    void update_astro_data();
    bool lookup_running() const { return _lookup.running(); }
    // Fetch Location: the computer's position from the geolocation service, filled into the
    // fields and looked up; a failure changes nothing.
    void fetch_location();
    bool fetch_running() const { return _lookup.fetch_running(); }
    void save_location();
    // Metric and imperial in turn, written into the saved file when there is one.
    void toggle_units();
    QString units_mode() const { return _units_mode.get(); }

    // The stopwatch's Start, Pause and Reset.
    void start_timer();
    void pause_timer();
    void reset_timer();

    // The clock picture of a time text, as the two clock labels show it.
    QImage create_time_image(const QString &time_str) const;

    void minimize_to_dock(const QString &title);

    const Controls &controls() const { return _controls; }

signals:
    // Every step of a lookup has landed and the units are written back.
    void lookup_finished();
    // Fetch Location's reply was taken (the lookup then runs) or refused.
    void fetch_finished();

private:
    void _build_content(QWidget *content);
    QWidget *_build_timer_box(QWidget *parent);
    QWidget *_build_coordinates_box(QWidget *parent);
    QWidget *_build_conditions_box(QWidget *parent);

    // The clocks' refresh, once a second; at a new hour the last site is looked up again.
    void _update_time_images();
    void _show_clock_names(const QString &local_text, const QString &utc_text);

    // The stopwatch's tick: the count shown and the next tick at its next whole second.
    void _run_timer();
    void _show_stopwatch();

    // The coordinate fields as typed, and filled from a site.
    velmora::sky::CoordinateFields _coordinate_fields() const;
    void _fill_fields(const velmora::sky::Site &site);
    bool _load_saved_location(bool show_status);
    void _persist_units_pref();

    void _look_up(const velmora::sky::Site &site);
    // Every condition label back to its text before a first answer, the tips empty.
    void _show_pending_conditions();
    // Each part of the lookup as it lands, and the end of them all.
    void _show_sun_and_moon(const velmora::sky::SunAndMoon &found);
    void _show_weather(const velmora::sky::Weather &weather);
    void _show_declination(const velmora::sky::Declination &declination);
    void _show_elevation(const velmora::sky::Elevation &elevation);
    void _lookup_done();
    // Fetch Location's answer: the fields filled and looked up, or nothing changed.
    void _take_position(const std::optional<velmora::sky::Site> &site);

    QString _default_units() const;
    QString _units_button_text() const;
    QString _fmt_temp(std::optional<double> temp_c) const;
    QString _fmt_elev(std::optional<double> elev_m) const;
    // The weather, dew point, cloud cover and elevation labels from the cache, in the units
    // shown.
    void _apply_units_from_cache();

    QWidget *_root;
    SkyclockEnvironment _env;
    Controls _controls;
    velmora::night::ObservableText _units_mode;
    // The last values of the services, metric, for a units toggle without a new lookup.
    struct UnitsCache
    {
        std::optional<double> temp_c;
        std::optional<double> dew_c;
        std::optional<int> cloud_pct;
        std::optional<double> elev_m;
    } _units_cache;
    QFont _font_time;
    std::unique_ptr<velmora::sky::ClockPicture> _clock_picture;
    int _img_w = 0;
    int _img_h = 0;
    QTimer *_clock_job = nullptr;

    // The stopwatch's count, on the monotonic clock; the count shown; the pending tick while it
    // runs.
    velmora::sky::Stopwatch _stopwatch;
    long long _elapsed_seconds = 0;
    QTimer *_timer_job = nullptr;

    velmora::sky::SiteLookup _lookup;
    // The site of the last lookup that passed the coordinate check, looked up again each hour.
    std::optional<velmora::sky::Site> _last_site;
    // The site whose conditions the labels show or await.
    std::optional<velmora::sky::Site> _shown_site;
    QString _hour_seen; // the local hour at the last clock refresh
};

// Places the built window: its natural size within its limits, centred on the screen, shown, and
// Control+M bound to the dock bar.
void start_main(QWidget *root, UTCApp *app);

} // namespace velmora::sky
