#include "control_window.h"
#include "overlay_manager.h"
#include "resource_path.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>

#include <iostream>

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
    QApplication app(argc, argv);
    load_app_icon(app);

    OverlayManager manager(&app);
    ControlWindow window(&manager, default_settings_path());
    window.setWindowIcon(app.windowIcon());

    // The control window lies above the overlays, so it is never tinted by them.
    manager.raise_all();
    window.raise();
    return app.exec();
}
