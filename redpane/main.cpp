#include "control_window.h"
#include "core/resource_path.h"
#include "overlay_manager.h"
#include "single_instance.h"
#include "winmgr/win_manager.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>

#include <iostream>

using namespace velmora::redpane;

// Loads _internal/redpane.ico as the application's icon when the file is there.
static void load_app_icon(QApplication &app)
{
    const QString path
            = velmora::resource_path(velmora::program_base_dir(), { "_internal", "redpane.ico" });
    if (!QFile::exists(path))
        return;
    QImageReader reader(path);
    if (!reader.canRead() || reader.read().isNull()) {
        std::cout << "Icon load failed: " << reader.errorString().toStdString() << std::endl;
        return;
    }
    app.setWindowIcon(QIcon(path));
}

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    // On Windows the control window follows the desktop's scale factor as it is, 150 % included,
    // as the other programs' windows do.
    if (velmora::winmgr::is_windows())
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
                Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    // One style everywhere, the one the night colours are drawn and tested with: Windows' own
    // style would draw its dotted white focus rectangle on the focused glyph.
    QApplication::setStyle(QStringLiteral("Fusion"));

    // A second start would double the dimming and fight over the settings file: it shows the
    // running instance's control window instead and ends.
    const QString settings_path = default_settings_path();
    SingleInstance instance(SingleInstance::key_for(settings_path));
    if (!instance.claim())
        return 0;

    load_app_icon(app);

    OverlayManager manager(&app);
    ControlWindow window(&manager, settings_path);
    window.setWindowIcon(app.windowIcon());
    QObject::connect(&instance, &SingleInstance::show_requested, &window,
                     &ControlWindow::bring_to_front);

    // The control window lies above the overlays, so it is never tinted by them.
    manager.raise_all();
    window.bring_to_front();
    return app.exec();
}
