#include "five_hundred_rule_app.h"
#include "trailstop_look.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"
#include "ui/window_icon.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    velmora::night::prepare_night_application();
    QApplication app(argc, argv);
    velmora::night::install_night_look(velmora::trailstop::LOOK);

    auto *window = new velmora::trailstop::FiveHundredRuleApp;
    window->start();
    velmora::night::apply_app_icon(window, QString::fromLatin1(velmora::trailstop::ICON_FILE));
    // The program ends when its main window is destroyed, whatever else is still open.
    QObject::connect(window, &QObject::destroyed, &app, &QApplication::quit);
    return app.exec();
}
