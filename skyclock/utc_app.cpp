/*
 * Drives the sky clock's window: local and UTC clock pictures, a stopwatch, eight coordinate
 * fields and a column of condition labels for the site they hold. The constructor builds the
 * widgets and connects them, start() sets the clock ticking, and start_main() sizes and shows the
 * window. A lookup runs from the fields through check_coordinates and _look_up into SiteLookup,
 * whose signals bring the answers back to the _show_ methods in separate parts. Values that depend
 * on units go into _units_cache in metric and reach the labels through _apply_units_from_cache, so
 * a toggle needs no new request. The clock tick also repeats the last lookup when the local hour
 * changes, and the units are saved after a lookup as well as after a toggle.
 */
#include "utc_app.h"

#include "clock_picture.h"
#include "condition_tips.h"
#include "core/resource_path.h"
#include "hemisphere_entry.h"
#include "skyclock_look.h"
#include "text/number_text.h"
#include "ui/borderless.h"
#include "ui/boxed_caption.h"
#include "ui/dock.h"
#include "ui/night_controls.h"
#include "ui/night_style.h"
#include "ui/tool_tip.h"
#include "ui/window_icon.h"
#include "ui/window_place.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>

namespace night = velmora::night;

namespace velmora::sky {

namespace {

// Counted from the end of one redraw, because the clock's timer is single-shot and restarted
// there.
constexpr int CLOCK_REFRESH_MS = 1000;
// Lets start() or save_location() return first, so the window and its status text can be painted
// before the lookup begins.
constexpr int LOOKUP_DELAY_MS = 150;
constexpr int MAX_HEIGHT = 980;

const QString HELVETICA = QStringLiteral("Helvetica");

// A label in the given font, centred.
QLabel *make_label(QWidget *parent, const QString &text, int points, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setFont(night::night_font(HELVETICA, points, bold));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Adds `widget` centred (or stretched across) with its space above and below.
void place(QVBoxLayout *column, QWidget *widget, int above, int below,
           Qt::Alignment align = Qt::AlignHCenter)
{
    column->addSpacing(above);
    column->addWidget(widget, 0, align);
    column->addSpacing(below);
}

// A row gets the column's full width, so it centres its own contents with a stretch at both ends
// or insets them with margins.
void place(QVBoxLayout *column, QLayout *row, int above, int below)
{
    column->addSpacing(above);
    column->addLayout(row);
    column->addSpacing(below);
}

// The layout's own spacing is zero, so the gaps are just what place() adds: the 6 below the GMT
// offset label and the 4 above the UTC caption make 10 pixels.
QVBoxLayout *box_column(QWidget *box, int left, int top, int right, int bottom)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(left, top, right, bottom);
    column->setSpacing(0);
    return column;
}

QWidget *inner_box(QWidget *parent, const QString &caption)
{
    return new night::BoxedCaption(parent, caption, night::night_font(HELVETICA, 12, true), 0);
}

// A bordered SteadyButton in the toolkit's default font, added to `row`.
QPushButton *add_night_button(QWidget *parent, QHBoxLayout *row, const QString &text,
                              std::function<void()> action)
{
    // The frame draws the border and goes into the row, while the button inside it is what callers
    // keep for the Tab order and for changing the text.
    night::BorderedButton b = night::night_bordered_button(parent, text, std::move(action));
    b.button->setFont(QApplication::font());
    row->addWidget(b.frame);
    return b.button;
}

// The C library's "%x" under the locale the program runs in.
QString locale_date_text(const QDateTime &local)
{
    // std::tm counts years from 1900, and months, weekdays and days of the year from 0, with
    // Sunday as weekday 0. So 2026 becomes 126, March becomes 2, and Qt's Sunday, 7, becomes 0
    // through the remainder.
    std::tm tm {};
    tm.tm_year = local.date().year() - 1900;
    tm.tm_mon = local.date().month() - 1;
    tm.tm_mday = local.date().day();
    tm.tm_wday = local.date().dayOfWeek() % 7;
    tm.tm_yday = local.date().dayOfYear() - 1;
    char buffer[128];
    // strftime returns 0 when the text does not fit and leaves the buffer undefined; passing the
    // length on then gives an empty string instead of reading that buffer.
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%x", &tm);
    return QString::fromLocal8Bit(buffer, static_cast<int>(n));
}

// The system's monotonic clock, in milliseconds since this call.
std::function<qint64()> system_monotonic_ms()
{
    // Shared, so copies of the returned function count from the same start and their readings can
    // be compared with each other.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return [clock] { return clock->elapsed(); };
}

QDateTime system_now()
{
    return QDateTime::currentDateTime();
}

// The environment with the system's clocks where it gives none.
SkyclockEnvironment with_clocks(SkyclockEnvironment env)
{
    // Both clocks are later called without a check, and calling an empty std::function throws. A
    // caller may set just one of them, as the tests do with `now`.
    if (!env.now)
        env.now = system_now;
    if (!env.monotonic_ms)
        env.monotonic_ms = system_monotonic_ms();
    return env;
}

// The offset sets apart the two hours of the same name on a night when the clocks go back: in
// London the first 01 hour ends in 3600 and the second in 0, so the second counts as a new hour.
QString hour_of(const QDateTime &local)
{
    return sky::hour_key(local) + QString::number(local.offsetFromUtc());
}

} // namespace

// Gathers what the program takes from the machine in one place, so a test can fill the same struct
// by hand. base_dir has to be set first, because the saved-location paths and the services file
// are both derived from it.
SkyclockEnvironment SkyclockEnvironment::from_system()
{
    SkyclockEnvironment env;
    env.base_dir = velmora::program_base_dir();
    env.location_paths = sky::_location_json_paths(
            env.base_dir, [](const char *name) { return qEnvironmentVariable(name); },
            QDir::homePath());
    env.services = sky::load_service_hosts(
            velmora::resource_path(env.base_dir, { "_internal", "services.json" }).toStdString());
    env.locale_name = QLocale::system().name();
    env.now = system_now;
    env.monotonic_ms = system_monotonic_ms();
    return env;
}

// The root window is the QObject parent, so deleting it deletes this object too. _lookup is built
// from _env, and members are initialised in the order the class declares them, so _env must stay
// declared ahead of _lookup.
UTCApp::UTCApp(QWidget *root_window, SkyclockEnvironment environment)
    : QObject(root_window)
    , _root(root_window)
    , _env(with_clocks(std::move(environment)))
    , _lookup(_env.services, _env.now)
{
    // Must come before _build_content, since the units button and the first label texts are made
    // from this mode. Units found in a saved file replace it later, in start().
    _units_mode.set(_default_units());

    _root->setAutoFillBackground(true);
    _root->resize(600, 800);
    _root->setMinimumSize(400, 500);
    // QWIDGETSIZE_MAX is Qt's value for no limit, so the width stays free and just the height is
    // capped.
    _root->setMaximumSize(QWIDGETSIZE_MAX, MAX_HEIGHT);
    _root->setWindowTitle(QString::fromLatin1(WINDOW_TITLE));
    night::apply_window_icon(
            _root, velmora::resource_path(_env.base_dir, { "_internal", "utc_time.ico" }));
    if (!_root->windowFlags().testFlag(Qt::FramelessWindowHint))
        night::restyle_native_frame(_root);
    _controls.frame = night::make_night_frame(
            _root, sky::FRAME, [this] { minimize_to_dock(QString::fromLatin1(DOCK_TITLE)); });

    // The font, the picture and its size come before _build_content, which fixes both clock labels
    // to _img_w by _img_h.
    _font_time = sky::clock_font(_env.base_dir);
    _clock_picture = std::make_unique<sky::ClockPicture>(_font_time);
    _img_w = _clock_picture->width();
    _img_h = _clock_picture->height();
    _build_content(_controls.frame.content);

    // Enter in any field looks the site up, so a user need not move to the last one. The fields
    // exist by now because _build_content has run.
    for (QLineEdit *field :
         { _controls.lat_deg, _controls.lat_min, _controls.lat_sec, _controls.lat_dir_entry,
           _controls.lon_deg, _controls.lon_min, _controls.lon_sec, _controls.lon_dir_entry })
        connect(field, &QLineEdit::returnPressed, this, &UTCApp::update_astro_data);
    // The six buttons follow the eight fields in the Tab order, in reading order.
    QWidget *before = _controls.lon_dir_entry;
    for (QWidget *button : { _controls.start_button, _controls.pause_button, _controls.reset_button,
                             _controls.fetch_button, _controls.save_button, _controls.units_btn }) {
        // setTabOrder puts the button directly after `before`, so `before` has to move on with
        // each one; if it stayed on the longitude letter, the six would end up in reverse order.
        QWidget::setTabOrder(before, button);
        before = button;
    }

    // Single-shot, and started again at the end of _update_time_images, so a slow redraw cannot
    // let ticks pile up. Nothing ticks until start() makes the first call.
    _clock_job = new QTimer(this);
    _clock_job->setSingleShot(true);
    connect(_clock_job, &QTimer::timeout, this, &UTCApp::_update_time_images);

    // The parts arrive separately, so a service that hangs holds back its own labels while the sun
    // and moon still show. _lookup_done follows once the whole lookup is over.
    connect(&_lookup, &sky::SiteLookup::sun_and_moon_found, this, &UTCApp::_show_sun_and_moon);
    connect(&_lookup, &sky::SiteLookup::weather_found, this, &UTCApp::_show_weather);
    connect(&_lookup, &sky::SiteLookup::declination_found, this, &UTCApp::_show_declination);
    connect(&_lookup, &sky::SiteLookup::elevation_found, this, &UTCApp::_show_elevation);
    connect(&_lookup, &sky::SiteLookup::finished, this, &UTCApp::_lookup_done);
    connect(&_lookup, &sky::SiteLookup::position_fetched, this, &UTCApp::_take_position);
}

// Call once, after construction. A saved site fills the fields and is looked up shortly after;
// without one the fields stay as they are and just the clock runs. The direct call at the end
// draws the first pictures at once instead of a second later.
void UTCApp::start()
{
    if (_load_saved_location(true))
        QTimer::singleShot(LOOKUP_DELAY_MS, this, &UTCApp::update_astro_data);
    _update_time_images();
}

// Defined here, where ClockPicture is a complete type, as destroying it through the unique_ptr
// requires.
UTCApp::~UTCApp() = default;

void UTCApp::_build_content(QWidget *content)
{
    auto *outer = box_column(content, 10, 4, 10, 10);
    auto *main_box = new night::BoxedCaption(content, QStringLiteral("velmora"),
                                             night::night_font(HELVETICA, 14, true), 2);
    outer->addWidget(main_box, 1);

    auto *column = box_column(main_box, 2, 2, 2, 2);
    place(column, make_label(main_box, QStringLiteral("Local Time"), 12, true), 8, 0);
    // Fixed to the picture size, so a new picture each second repaints the label alone instead of
    // laying out the whole window again.
    _controls.local_time_label = new QLabel(main_box);
    _controls.local_time_label->setFixedSize(_img_w, _img_h);
    _controls.local_time_label->setAccessibleName(QStringLiteral("Local Time"));
    place(column, _controls.local_time_label, 3, 0);
    _controls.gmt_label = make_label(main_box, QString(), 10, false);
    place(column, _controls.gmt_label, 1, 6);
    place(column, make_label(main_box, QStringLiteral("UTC"), 12, true), 4, 0);
    _controls.utc_time_label = new QLabel(main_box);
    _controls.utc_time_label->setFixedSize(_img_w, _img_h);
    _controls.utc_time_label->setAccessibleName(QStringLiteral("UTC"));
    place(column, _controls.utc_time_label, 3, 0);

    // The inner boxes stretch across, 10 pixels in from each side.
    const auto across = [&](QWidget *box, int above, int below) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(10, 0, 10, 0);
        row->addWidget(box);
        place(column, row, above, below);
    };
    across(_build_timer_box(main_box), 8, 8);
    across(_build_coordinates_box(main_box), 8, 2);
    across(_build_conditions_box(main_box), 0, 10);
    // Takes up spare height at the bottom, so a tall window does not pull the boxes apart.
    column->addStretch(1);
}

QWidget *UTCApp::_build_timer_box(QWidget *parent)
{
    QWidget *box = inner_box(parent, QStringLiteral("Timer"));
    auto *column = box_column(box, 0, 0, 0, 0);
    _controls.timer_label = make_label(box, QStringLiteral("00:00:00"), 20, true);
    _controls.timer_label->setAccessibleName(QStringLiteral("Stopwatch: 00:00:00"));
    place(column, _controls.timer_label, 6, 4);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    // The click handler copies `action`, because add_button's parameter is gone long before a
    // click comes.
    const auto add_button = [&](const QString &text, void (UTCApp::*action)()) {
        QPushButton *button
                = add_night_button(box, row, text, [this, action] { (this->*action)(); });
        row->addSpacing(8);
        return button;
    };
    _controls.start_button = add_button(QStringLiteral("Start"), &UTCApp::start_timer);
    _controls.pause_button = add_button(QStringLiteral("Pause"), &UTCApp::pause_timer);
    _controls.reset_button = add_button(QStringLiteral("Reset"), &UTCApp::reset_timer);
    row->addStretch(1);
    place(column, row, 4, 8);
    return box;
}

QWidget *UTCApp::_build_coordinates_box(QWidget *parent)
{
    QWidget *box = inner_box(parent, QStringLiteral("GPS Coordinates"));
    auto *column = box_column(box, 0, 0, 0, 0);

    // Makes one caption and its row of four entries, and hands the entries back through the
    // pointers to the _controls members. They are created in reading order, which is Qt's default
    // Tab order; the constructor then chains the buttons on after the last one, lon_dir_entry.
    const auto field_row
            = [&](const QString &caption, const QString &axis, QLineEdit **deg, QLineEdit **min,
                  QLineEdit **sec, QLineEdit **dir, const QString &letters) {
                  place(column, make_label(box, caption, 10, false), 4, 0);
                  auto *row = new QHBoxLayout;
                  row->setSpacing(0);
                  row->addStretch(1);
                  struct Field
                  {
                      QLineEdit **slot;
                      int width_chars;
                      QString name;
                  };
                  const Field fields[] = {
                      { deg, 4, axis + QStringLiteral(" degrees") },
                      { min, 2, axis + QStringLiteral(" minutes") },
                      { sec, 2, axis + QStringLiteral(" seconds") },
                  };
                  const auto add = [&](QLineEdit *entry) {
                      row->addSpacing(4);
                      row->addWidget(entry);
                      row->addSpacing(4);
                  };
                  for (const Field &field : fields) {
                      *field.slot = night::make_coordinate_entry(box, field.width_chars);
                      (*field.slot)->setAccessibleName(field.name);
                      add(*field.slot);
                  }
                  // One of its two letters only, named with the letter it shows.
                  *dir = new sky::HemisphereEntry(box, axis, letters);
                  add(*dir);
                  row->addStretch(1);
                  place(column, row, 2, 6);
              };
    field_row(QStringLiteral("Latitude (D\u00b0 M' S\" N/S):"), QStringLiteral("Latitude"),
              &_controls.lat_deg, &_controls.lat_min, &_controls.lat_sec, &_controls.lat_dir_entry,
              QStringLiteral("NS"));
    field_row(QStringLiteral("Longitude (D\u00b0 M' S\" E/W):"), QStringLiteral("Longitude"),
              &_controls.lon_deg, &_controls.lon_min, &_controls.lon_sec, &_controls.lon_dir_entry,
              QStringLiteral("EW"));

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    const auto add_button = [&](const QString &text, void (UTCApp::*action)()) {
        return add_night_button(box, row, text, [this, action] { (this->*action)(); });
    };
    _controls.fetch_button = add_button(QStringLiteral("Fetch Location"), &UTCApp::fetch_location);
    row->addSpacing(8);
    _controls.save_button = add_button(QStringLiteral("Save Location"), &UTCApp::save_location);
    row->addSpacing(8);
    _controls.units_btn = add_button(_units_button_text(), &UTCApp::toggle_units);
    // Heard by its text, which names the units shown.
    row->addStretch(1);
    place(column, row, 4, 6);

    _controls.status_label = make_label(box, QString(), 10, false);
    // Across the box, wrapping a long message (one that names a file) instead of widening the
    // window.
    _controls.status_label->setWordWrap(true);
    // The status line and the condition labels carry no fixed names: each is heard by its text.
    place(column, _controls.status_label, 2, 2, Qt::Alignment());
    return box;
}

QWidget *UTCApp::_build_conditions_box(QWidget *parent)
{
    QWidget *box = inner_box(parent, QStringLiteral("Astronomy Data & Weather"));
    auto *column = box_column(box, 0, 0, 0, 0);
    _controls.astro_date_label = make_label(box, QStringLiteral("Date: N/A"), 10, true);
    place(column, _controls.astro_date_label, 4, 2);
    // Made without text; _show_pending_conditions fills them below. The order of this list is the
    // order on the screen.
    for (QLabel **slot :
         { &_controls.sunrise_label, &_controls.sunset_label, &_controls.moonrise_label,
           &_controls.moonset_label, &_controls.moon_phase_label, &_controls.moon_percent_label,
           &_controls.weather_label, &_controls.dewpoint_label, &_controls.cloudcover_label,
           &_controls.magnetic_label, &_controls.elevation_label }) {
        *slot = make_label(box, QString(), 10, false);
        place(column, *slot, 2, 2);
    }
    _controls.seeing_label = make_label(box, QStringLiteral("Seeing: N/A"), 10, false);
    place(column, _controls.seeing_label, 2, 4);
    _controls.sunset_tip = new night::ToolTip(_controls.sunset_label, QString(), sky::TOOL_TIP);
    _controls.dewpoint_tip = new night::ToolTip(_controls.dewpoint_label, QString(), sky::TOOL_TIP);
    _controls.magnetic_tip = new night::ToolTip(_controls.magnetic_label, QString(), sky::TOOL_TIP);
    // Has to come last, since it writes to the labels and the three tips made above.
    _show_pending_conditions();
    return box;
}

// Used while the window is built and again by _look_up when the site changes. Texts that do not
// depend on units are set directly; the others follow from clearing the cache, which also keeps a
// later units toggle from bringing the last site's numbers back. The date line is left alone
// because it belongs to the clock.
void UTCApp::_show_pending_conditions()
{
    // The texts of a site not looked up yet; each answer replaces its own as it lands.
    const std::pair<QLabel *, const char *> pending[] = {
        { _controls.sunrise_label, "Sunrise: N/A" },
        { _controls.sunset_label, "Sunset: N/A" },
        { _controls.moonrise_label, "Moonrise: N/A" },
        { _controls.moonset_label, "Moonset: N/A" },
        { _controls.moon_phase_label, "Moon Phase: N/A" },
        { _controls.moon_percent_label, "Illumination: N/A%" },
        { _controls.magnetic_label, "Magnetic Declination: N/A" },
    };
    for (const auto &[label, text] : pending)
        label->setText(QString::fromLatin1(text));
    _controls.sunset_tip->set_text(QString());
    _controls.magnetic_tip->set_text(QString());
    // Weather, dew point, cloud cover and elevation from the emptied cache, their tip with them.
    _units_cache = {};
    _apply_units_from_cache();
}

// ---- Clock -------------------------------------------------------------------------------------

QImage UTCApp::create_time_image(const QString &time_str) const
{
    return _clock_picture->render(time_str);
}

void UTCApp::_update_time_images()
{
    // One reading serves both pictures, the offset, the date and the hour check. With separate
    // readings the two clocks could show different seconds, or the date could change ahead of the
    // time.
    const QDateTime local = _env.now();
    const QDateTime utc = local.toUTC();
    const QString local_text = local.time().toString(QStringLiteral("HH:mm:ss"));
    const QString utc_text = utc.time().toString(QStringLiteral("HH:mm:ss"));
    _controls.local_time_label->setPixmap(QPixmap::fromImage(create_time_image(local_text)));
    _controls.utc_time_label->setPixmap(QPixmap::fromImage(create_time_image(utc_text)));
    _show_clock_names(local_text, utc_text);
    _controls.gmt_label->setText(sky::gmt_offset_text(local.offsetFromUtc()));
    _controls.astro_date_label->setText(QStringLiteral("Date: ") + locale_date_text(local));
    // A new hour of the local clock (a new date at midnight, a new offset on a change day): the
    // conditions of the last site checked are looked up again, the status line left alone.
    const QString hour = hour_of(local);
    // _hour_seen is empty on the first tick, so starting the program does not cause a lookup here
    // besides the one start() schedules. The step from 14:59:59 to 15:00:00 does. It uses
    // _last_site and not the fields, so a half-typed coordinate does no harm.
    if (!_hour_seen.isEmpty() && hour != _hour_seen && _last_site)
        _look_up(*_last_site);
    // Stored even when there is no site yet, so a site entered later in the same hour is not
    // looked up a second time on the next tick.
    _hour_seen = hour;
    // This restart is what keeps the clock going: a return added above it would stop the clock for
    // good.
    _clock_job->start(CLOCK_REFRESH_MS);
}

void UTCApp::_show_clock_names(const QString &local_text, const QString &utc_text)
{
    // Assistive tools hear the time each picture shows.
    _controls.local_time_label->setAccessibleName(QStringLiteral("Local Time ") + local_text);
    _controls.utc_time_label->setAccessibleName(QStringLiteral("UTC ") + utc_text);
}

// ---- Stopwatch ---------------------------------------------------------------------------------

void UTCApp::start_timer()
{
    // The count goes on from where it stood: 00:00:00 at the first Start, no second added.
    if (_stopwatch.start(_env.monotonic_ms()))
        _run_timer();
}

// Shows the count and schedules itself again for as long as the stopwatch runs. start_timer makes
// the first call.
void UTCApp::_run_timer()
{
    if (!_stopwatch.running())
        return;
    // Read from the monotonic clock and not added up from ticks, so a late tick loses no time and
    // a change of the system time has no effect. The integer division drops the part second: 2340
    // ms gives 2.
    const qint64 total_ms = _stopwatch.elapsed_ms(_env.monotonic_ms());
    _elapsed_seconds = total_ms / 1000;
    _show_stopwatch();
    // pause_timer deletes the timer, so it is made anew on the first tick after a Start.
    if (!_timer_job) {
        _timer_job = new QTimer(this);
        _timer_job->setObjectName(QStringLiteral("stopwatch_tick"));
        _timer_job->setSingleShot(true);
        // Qt's default coarse timer may be off by 5 percent, up to 50 ms in a second. An early
        // tick would still find the old second and show it again.
        _timer_job->setTimerType(Qt::PreciseTimer);
        connect(_timer_job, &QTimer::timeout, this, &UTCApp::_run_timer);
    }
    // The next tick at the next whole second of the count.
    _timer_job->start(static_cast<int>(sky::ms_to_next_second(total_ms)));
}

void UTCApp::pause_timer()
{
    // The part of a second already run is kept for the next Start.
    if (!_stopwatch.pause(_env.monotonic_ms()))
        return;
    if (_timer_job) {
        // Deleting the timer also drops the tick that is pending. A plain delete is wrong inside
        // the timer's own timeout signal, so _run_timer must not call this method. The null
        // pointer tells _run_timer to make a new timer.
        delete _timer_job;
        _timer_job = nullptr;
    }
}

// Pausing first takes away the pending tick, so the count stays at zero until the next Start. On a
// stopwatch already paused, pause_timer returns early and the rest still runs.
void UTCApp::reset_timer()
{
    pause_timer();
    _stopwatch.reset();
    _elapsed_seconds = 0;
    _show_stopwatch();
}

void UTCApp::_show_stopwatch()
{
    const QString text = sky::stopwatch_text(_elapsed_seconds);
    _controls.timer_label->setText(text);
    _controls.timer_label->setAccessibleName(QStringLiteral("Stopwatch: ") + text);
}

// ---- Site --------------------------------------------------------------------------------------

sky::CoordinateFields UTCApp::_coordinate_fields() const
{
    // Filled by position, so the order must match the members of CoordinateFields. All eight are
    // texts, and a swapped pair would compile without a word.
    return { _controls.lat_deg->text(), _controls.lat_min->text(),
             _controls.lat_sec->text(), _controls.lat_dir_entry->text(),
             _controls.lon_deg->text(), _controls.lon_min->text(),
             _controls.lon_sec->text(), _controls.lon_dir_entry->text() };
}

// Writes a site as degrees, minutes, seconds and letter: 51.5074 north becomes 51, 30, 27, N,
// since 0.5074 degrees is 30.444 minutes and 0.444 minutes is 26.64 seconds. Filling the fields
// does not emit returnPressed, so it starts no lookup; callers do that themselves.
void UTCApp::_fill_fields(const sky::Site &site)
{
    const sky::CoordinateFields f = sky::fields_from_site(site);
    const std::pair<QLineEdit *, QString> order[] = {
        { _controls.lat_deg, f.lat_deg }, { _controls.lat_min, f.lat_min },
        { _controls.lat_sec, f.lat_sec }, { _controls.lat_dir_entry, f.lat_dir },
        { _controls.lon_deg, f.lon_deg }, { _controls.lon_min, f.lon_min },
        { _controls.lon_sec, f.lon_sec }, { _controls.lon_dir_entry, f.lon_dir },
    };
    for (const auto &[field, text] : order) {
        field->clear();
        // insert() checks the result against the field's validator; the clear() before it keeps
        // the old text from being joined to the new.
        field->insert(text);
    }
}

void UTCApp::fetch_location()
{
    // Returns at once; the answer comes to _take_position through position_fetched. The status
    // line keeps its text meanwhile.
    _lookup.fetch_position();
}

// With no position the fields and the status line stay untouched, yet fetch_finished is emitted
// either way, so whoever waits for it is released.
void UTCApp::_take_position(const std::optional<sky::Site> &site)
{
    if (site) {
        // The fields come first because update_astro_data reads the site from them. The status
        // line is emptied last, which removes a message left from before the fetch.
        _fill_fields(*site);
        update_astro_data();
        _controls.status_label->setText(QString());
    }
    emit fetch_finished();
}

void UTCApp::save_location()
{
    // Checked before anything is written, so fields that make no site leave the saved file as it
    // was.
    const std::optional<sky::Site> site = sky::check_coordinates(_coordinate_fields());
    if (!site) {
        _controls.status_label->setText(sky::INVALID_COORDINATES);
        return;
    }
    const QByteArray record = sky::location_record(*site, _env.now(), _units_mode.get());
    QString kept_as;
    QString error;
    // kept_as comes back filled when an unreadable file was set aside, and the message then names
    // it so the user can find the old contents.
    if (sky::save_location_file(_env.location_paths, record, &kept_as, &error)) {
        _controls.status_label->setText(
                kept_as.isEmpty()
                        ? QStringLiteral("Location saved.")
                        : QStringLiteral("Location saved; the unreadable file is kept as %1.")
                                  .arg(QDir::toNativeSeparators(kept_as)));
        // A valid site leaves the status line alone in update_astro_data, so the message about
        // saving stays readable.
        QTimer::singleShot(LOOKUP_DELAY_MS, this, &UTCApp::update_astro_data);
    } else {
        _controls.status_label->setText(error.isEmpty() ? QStringLiteral("Failed to save location.")
                                                        : error);
    }
}

// Returns true when a site was found and the fields are filled, which start() takes as the signal
// to look it up. With show_status false the status line is not touched.
bool UTCApp::_load_saved_location(bool show_status)
{
    const sky::LoadedLocation loaded = sky::load_location(_env.location_paths);
    // The units count on their own: a file that gives units but no site still replaces the default
    // taken from the locale.
    if (loaded.units) {
        _units_mode.set(*loaded.units);
        _controls.units_btn->setText(_units_button_text());
    }
    // A file the user edited and broke is left as it is; the status line says where it fails.
    const auto say_unreadable = [this, &loaded, show_status] {
        if (!show_status || !loaded.unreadable)
            return false;
        _controls.status_label->setText(
                QStringLiteral("Could not read the saved site in %1 (line %2); the file is kept "
                               "until you save.")
                        .arg(QDir::toNativeSeparators(loaded.unreadable->path))
                        .arg(loaded.unreadable->line));
        return true;
    };
    if (!loaded.site) {
        say_unreadable();
        return false;
    }
    _fill_fields(*loaded.site);
    // A site may be loaded although some file could not be read. The lambda returns true when it
    // has shown that warning, and the plain message must not overwrite it.
    if (!say_unreadable() && show_status)
        _controls.status_label->setText(QStringLiteral("Loaded saved location."));
    return true;
}

void UTCApp::_persist_units_pref()
{
    sky::persist_units(_env.location_paths, _units_mode.get());
}

// ---- Conditions --------------------------------------------------------------------------------

void UTCApp::update_astro_data()
{
    const sky::CoordinateFields fields = _coordinate_fields();
    std::optional<sky::Site> site = sky::check_coordinates(fields);
    // Returns before _last_site changes, so after a typing mistake the hourly lookup goes on with
    // the last site that passed the check.
    if (!site) {
        _controls.status_label->setText(sky::INVALID_COORDINATES);
        return;
    }
    // Decimal degrees are shown as the fields show every site, D/M/S with the letter, and looked
    // up as shown: the same fields looked up again are the same site.
    if (sky::holds_decimal_degrees(fields)) {
        // Decimal 51.5074 is shown as 51, 30, 27, which reads back as 51.5075. Looking up the
        // first value would make the next Enter on unchanged fields a different site, and _look_up
        // would clear the labels for nothing.
        _fill_fields(*site);
        site = sky::check_coordinates(_coordinate_fields());
        if (!site)
            return;
    }
    // Set here and not in _look_up: this is the site the hourly tick repeats, while _shown_site is
    // the one the labels belong to.
    _last_site = site;
    _look_up(*site);
}

// Exact comparison of the doubles is enough, because unchanged fields give the same values again.
// The first lookup has no _shown_site and counts as a new site. The labels are reset before the
// lookup starts, so no answer can be wiped by the reset.
void UTCApp::_look_up(const sky::Site &site)
{
    // Another site: nothing of the last one stays beside the new site's answers. The same site
    // again (each new hour) keeps its values until the new ones land.
    if (!_shown_site || _shown_site->lat != site.lat || _shown_site->lon != site.lon)
        _show_pending_conditions();
    _shown_site = site;
    _lookup.look_up(site);
}

void UTCApp::_show_sun_and_moon(const sky::SunAndMoon &found)
{
    const sky::SkyLabels &texts = found.texts;
    const std::pair<QLabel *, const std::string *> out[] = {
        { _controls.sunrise_label, &texts.sunrise },
        { _controls.sunset_label, &texts.sunset },
        { _controls.moonrise_label, &texts.moonrise },
        { _controls.moonset_label, &texts.moonset },
        { _controls.moon_phase_label, &texts.moon_phase },
        { _controls.moon_percent_label, &texts.illumination },
    };
    for (const auto &[label, text] : out)
        label->setText(QString::fromStdString(*text));
    _controls.sunset_tip->set_text(found.sunset_tip);
}

// Empty values overwrite older ones as well, so a forecast that fails on a repeat lookup turns its
// labels to N/A instead of leaving old numbers. The elevation in the cache is not touched.
void UTCApp::_show_weather(const sky::Weather &weather)
{
    _units_cache.temp_c = weather.temp_c;
    _units_cache.dew_c = weather.dew_c;
    _units_cache.cloud_pct = weather.cloud_pct;
    _apply_units_from_cache();
}

void UTCApp::_show_declination(const sky::Declination &declination)
{
    _controls.magnetic_label->setText(
            declination.degrees ? QStringLiteral("Magnetic Declination: %1\u00b0")
                                          .arg(QString::fromStdString(
                                                  velmora::format_fixed(*declination.degrees, 2)))
                                : QStringLiteral("Magnetic Declination: N/A"));
    // Set along with the value, so a tip cannot outlive it. The tip may be empty beside a valid
    // number, as when the web calculator gave the declination and there is no model to name.
    _controls.magnetic_tip->set_text(declination.model_tip);
}

void UTCApp::_show_elevation(const sky::Elevation &elevation)
{
    _units_cache.elev_m = elevation.elev_m;
    _apply_units_from_cache();
}

void UTCApp::_lookup_done()
{
    // Every part has landed: the units go into the saved file, as after the sequential steps.
    _apply_units_from_cache();
    // Also reached by the hourly lookup, so the units are written then too, without a click from
    // the user.
    _persist_units_pref();
    _controls.seeing_label->setText(QStringLiteral("Seeing: N/A"));
    // Emitted last, so a listener finds the texts of this lookup in the labels.
    emit lookup_finished();
}

QString UTCApp::_default_units() const
{
    return sky::default_units(_env.locale_name);
}

QString UTCApp::_units_button_text() const
{
    return sky::units_button_text(_units_mode.get());
}

QString UTCApp::_fmt_temp(std::optional<double> temp_c) const
{
    return sky::fmt_temp(temp_c, _units_mode.get());
}

QString UTCApp::_fmt_elev(std::optional<double> elev_m) const
{
    return sky::fmt_elev(elev_m, _units_mode.get());
}

// Rewrites the texts that depend on units from the cached metric values. Converting at display
// time means repeated toggles add no rounding error: 12.3 is kept and shown as 12.3 or 54.1, and
// 35 metres as 35.0 or 114.8 feet.
void UTCApp::_apply_units_from_cache()
{
    const auto or_na = [](const QString &prefix, const std::optional<QString> &text) {
        return prefix + (text ? *text : QStringLiteral("N/A"));
    };
    // Turns a missing reading into no text before _fmt_temp is called, so or_na writes the N/A.
    // Elevation below goes to _fmt_elev even when missing, and that supplies its own N/A.
    const auto temp = [this](std::optional<double> t) -> std::optional<QString> {
        return t ? std::optional<QString>(_fmt_temp(t)) : std::nullopt;
    };
    _controls.weather_label->setText(or_na(QStringLiteral("Weather: "), temp(_units_cache.temp_c)));
    _controls.dewpoint_label->setText(
            or_na(QStringLiteral("Dewpoint: "), temp(_units_cache.dew_c)));
    // The tip shows a difference, which converts by the factor 1.8 without the 32: with 12.3 and a
    // dew point of 7.5 the spread is 4.8 in Celsius and 8.6 in Fahrenheit. It changes with the
    // units, so it is rebuilt here beside the label.
    _controls.dewpoint_tip->set_text(
            sky::dew_tip(_units_cache.temp_c, _units_cache.dew_c, _units_mode.get()));
    _controls.cloudcover_label->setText(or_na(
            QStringLiteral("Cloud Cover: "), _units_cache.cloud_pct ? std::optional<QString>(
                                                     QString::number(*_units_cache.cloud_pct) + '%')
                                                                    : std::nullopt));
    _controls.elevation_label->setText(QStringLiteral("Elevation: ")
                                       + _fmt_elev(_units_cache.elev_m));
}

// Sends no request: the mode flips, then the button and the labels are redrawn from the cache. The
// mode must change first, since all the steps after it read it. The choice is saved at once and
// does not wait for a lookup.
void UTCApp::toggle_units()
{
    _units_mode.set(_units_mode.get() == sky::IMPERIAL ? sky::METRIC : sky::IMPERIAL);
    _controls.units_btn->setText(_units_button_text());
    _apply_units_from_cache();
    _persist_units_pref();
}

void UTCApp::minimize_to_dock(const QString &title)
{
    night::minimize_to_dock(_root, _controls.dock_bar, sky::DOCK, title);
}

// ---- Entry -------------------------------------------------------------------------------------

void start_main(QWidget *root, UTCApp *app)
{
    // Layout requests still waiting have to be settled first, or the size hint read next could be
    // out of date.
    night::process_pending_layout(root);
    // The content's whole size: where the maximum height or the work area cuts it, it scrolls.
    const QSize wanted = root->sizeHint().expandedTo(root->minimumSize());
    // Centred; inside the work area, scrolling where the screen is too low for it.
    night::center_in_work_area(root, wanted, false);
    night::focus_content_first(root);
    root->show();
    auto *key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+M")), root);
    // The shortcut does the same as the frame's minimise action. With `app` as the context object,
    // Qt drops the connection when the app is destroyed, so the captured pointer is not used after
    // that.
    QObject::connect(key, &QShortcut::activated, app,
                     [app] { app->minimize_to_dock(QString::fromLatin1(DOCK_TITLE)); });
}

} // namespace velmora::sky
