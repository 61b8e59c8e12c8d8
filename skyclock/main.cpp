#include "skyclock_look.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"
#include "utc_app.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    velmora::night::prepare_night_application();
    QApplication app(argc, argv);
    velmora::night::install_night_look(velmora::sky::LOOK);
    return velmora::sky::show_splash_and_main();
}
