#include "astro_calculator.h"
#include "exposcope_look.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    velmora::night::prepare_night_application();
    QApplication app(argc, argv);
    velmora::night::install_night_look(velmora::exposcope::LOOK);

    auto *window = new velmora::exposcope::AstroCalculator(
            velmora::exposcope::ExposcopeEnvironment::from_system());
    window->start();
    // The program ends when its main window is destroyed, whatever else is still open.
    QObject::connect(window, &QObject::destroyed, &app, &QApplication::quit);
    return app.exec();
}
