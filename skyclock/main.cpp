#include "night_startup.h"
#include "night_style.h"
#include "utc_app.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    velmora::night::prepare_night_application();
    QApplication app(argc, argv);
    velmora::night::install_night_look(velmora::night::NightVariant::Skyclock);
    return show_splash_and_main();
}
