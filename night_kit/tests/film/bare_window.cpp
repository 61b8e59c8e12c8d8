// A bare Qt window: black, borderless, over the whole screen, and nothing else. The yardstick for
// how soon any Qt program can put its first window on the screen; the night-kit programs' veil is
// measured beside it. Quits by itself after `--quit-after-ms` (default 3000).

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int quit_ms = 3000;
    const QStringList args = QApplication::arguments();
    const int at = args.indexOf(QStringLiteral("--quit-after-ms"));
    if (at > 0 && at + 1 < args.size())
        quit_ms = args.at(at + 1).toInt();
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setGeometry(QApplication::primaryScreen()->geometry());
    window.show();
    QTimer::singleShot(quit_ms, &app, &QApplication::quit);
    return QApplication::exec();
}
