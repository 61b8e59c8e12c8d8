#include "core/resource_path.h"
#include "declination/declination.h"
#include "site_lookup.h"
#include "skyclock_look.h"
#include "ui/borderless.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"
#include "utc_app.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

namespace night = velmora::night;
namespace sky = velmora::sky;

// The hidden main window, the night-safe start-up, UTCApp built and started at 1600 ms. Returns
// the event loop's exit code once the main window is closed.
int show_splash_and_main()
{
    const QString base = velmora::program_base_dir();
    if (!base.isEmpty())
        QDir::setCurrent(base);

    // The declination model, once per run, with today's date; without it every lookup asks the
    // web calculator.
    const QDate today = QDate::currentDate();
    velmora::magnetic::load_module_model(base.toStdString(),
                                         { today.year(), today.month(), today.day() });

    auto *root = new QWidget;
    root->setAttribute(Qt::WA_DeleteOnClose);
    root->hide();
    // Away from Windows the frame is borderless, and must be so before the window is first shown:
    // a window manager's title bar is no night colour.
    night::restyle_native_frame(root);
    const QString splash = velmora::resource_path(base, { "_internal", "splash.png" });
    night::start_night_program(root, splash, sky::STARTUP, [root] {
        auto *app = new sky::UTCApp(root, sky::SkyclockEnvironment::from_system());
        app->start();
        sky::start_main(root, app);
    });
    QObject::connect(root, &QObject::destroyed, qApp, &QApplication::quit);
    const int code = QApplication::exec();
    // A web request still out would hold the application's end for its time-out: the program
    // ends at once instead (every file is written whole the moment it is written).
    if (sky::work_in_flight()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    night::prepare_night_application();
    QApplication app(argc, argv);
    night::install_night_look(sky::LOOK);
    return show_splash_and_main();
}
