// The night kit's gallery: one program's frame with its own start-up and dock, plus a drop-down
// list, a message box and a file dialog to look at and to film.
//
//   night_gallery skyclock|trailstop|exposcope
//
// Keys: Control+M docks (skyclock, trailstop; exposcope docks by its title bar's "—"),
// Control+D opens or closes the drop-down list, Control+B shows a message box, Control+O a file
// dialog. It ends when its window is closed.

#include "core/resource_path.h"
#include "exposcope/exposcope_look.h"
#include "skyclock/skyclock_look.h"
#include "trailstop/trailstop_look.h"
#include "ui/borderless.h"
#include "ui/custom_dropdown.h"
#include "ui/dock.h"
#include "ui/night_controls.h"
#include "ui/night_dialogs.h"
#include "ui/night_frame.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"
#include "ui/observable_text.h"
#include "ui/window_icon.h"
#include "ui/window_place.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace velmora::night;

namespace {

// Which program a variant shows.
enum class Program { Skyclock, Trailstop, Exposcope };

// One row of the table below. The rows are filled by position, so a new field or a changed order
// here has to be followed in each row. The option sets are only pointed to and must live as long
// as the program.
struct Variant
{
    const char *name;
    Program program;
    const LookOptions *look;
    const FrameOptions *frame;
    const StartupOptions *startup;
    const DockOptions *dock;
    const DropdownOptions *dropdown;
    const char *dock_title; // from the title bar's "—"
    const char *key_dock_title; // from Control+M; null: no key
    const char *icon; // window icon under _internal; null: none
};

// The skyclock row takes trailstop's drop-down options. The exposcope row ends in two nulls:
// build() then makes no Control+M shortcut and start() sets no window icon.
const Variant VARIANTS[] = {
    { "skyclock", Program::Skyclock, &velmora::sky::LOOK, &velmora::sky::FRAME,
      &velmora::sky::STARTUP, &velmora::sky::DOCK, &velmora::trailstop::DROPDOWN,
      "UTC / GPS / Weather", "UTC / GPS / Weather", "utc_time.ico" },
    { "trailstop", Program::Trailstop, &velmora::trailstop::LOOK, &velmora::trailstop::FRAME,
      &velmora::trailstop::STARTUP, &velmora::trailstop::DOCK, &velmora::trailstop::DROPDOWN,
      "500 Rule Calculator", "trailstop", velmora::trailstop::ICON_FILE },
    { "exposcope", Program::Exposcope, &velmora::exposcope::LOOK, &velmora::exposcope::FRAME,
      &velmora::exposcope::STARTUP, &velmora::exposcope::DOCK, &velmora::exposcope::DROPDOWN,
      "Exposure Calculator", nullptr, nullptr },
};

// The constructor gives the sensor text the first entry, spelled out a second time; change both
// together.
const QStringList SENSORS
        = { "Full Frame (1.0x)",        "APS-C Nikon/Sony (1.5x)", "APS-C Canon (1.6x)",
            "Micro Four Thirds (2.0x)", "1-inch (2.7x)",           "Medium Format (0.79x)" };

// Holds one window and the state its widgets share. start() is called once after construction and
// decides when build() runs: at once, or from the callback given to the start-up. Buttons,
// shortcuts and the title bar then lead back to the private methods. The widgets are held by
// QPointer, which turns null when the widget is destroyed.
class Gallery : public QObject
{
public:
    // Only a reference to the row is kept, so it must outlive the gallery; rows of VARIANTS do.
    explicit Gallery(const Variant &v)
        : variant(v)
        , main(new QWidget)
        , sensor(QStringLiteral("Full Frame (1.0x)"))
    {
        // Closing the window deletes it, which sets the QPointer to null, and the destructor then
        // has nothing left to delete.
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->setWindowTitle(QStringLiteral("night_gallery %1").arg(v.name));
    }

    // The body runs before the members are destroyed, so the window and its child widgets go while
    // the sensor text they refer to still exists.
    ~Gallery() { delete main.data(); }

    // Each variant starts through the kit's start-up as its program does, with its own build.
    void start()
    {
        const QString splash = velmora::resource_path(velmora::program_base_dir(),
                                                      { "_internal", "splash.png" });
        const StartupOptions &values = *variant.startup;
        main->hide();
        if (variant.icon)
            apply_app_icon(main, QString::fromLatin1(variant.icon));
        // The cases differ in when build() runs and who shows the window; in each, the size is
        // read only after build() has added the widgets.
        switch (values.reveal) {
        case RevealVariant::EarlyShow:
            // skyclock: the empty window under the veil at once, built at the minimum time. Away
            // from Windows its frame is borderless, and must be so before it is first shown: a
            // window manager's title bar is no night colour.
            restyle_native_frame(main);
            start_night_program(main, splash, values, [this] {
                build();
                process_pending_layout(main);
                main->setMinimumSize(400, 500);
                main->setMaximumHeight(980);
                // Raised to the minimum first, then capped in height: a hint of 380 x 1100 becomes
                // 400 x 1100 and then 400 x 980.
                const QSize size = main->sizeHint().expandedTo(main->minimumSize());
                main->resize(size.width(), std::min(size.height(), 980));
                _center_window(main);
                main->show();
            });
            break;
        case RevealVariant::LateRevealOnTopPulse:
            // trailstop: built first, revealed above the veil.
            build();
            // No callback is given, since the widgets already exist.
            start_night_program(main, splash, values);
            break;
        case RevealVariant::LateReveal:
            // exposcope: shown and built behind the veil at the minimum time.
            start_night_program(main, splash, values, [this] {
                // Called before the first show; build() calls it again for this program.
                make_borderless(main);
                main->show();
                build();
                process_pending_layout(main);
                // The size is fixed from the finished content, so the user cannot resize this
                // window.
                main->setFixedSize(main->sizeHint());
                _center_window(main);
            });
            break;
        }
    }

private:
    // Reached from the title bar and from Control+M, each with its own title; both hand over the
    // same dock_bar.
    void dock(const char *title)
    {
        minimize_to_dock(main, dock_bar, *variant.dock, QString::fromUtf8(title));
    }

    // Must run once per window: a second run would add each shortcut again, and Qt activates
    // neither of two shortcuts that share a key.
    void build()
    {
        if (variant.program == Program::Skyclock)
            restyle_native_frame(main);
        else
            make_borderless(main);
        const auto on_minimize = [this] { dock(variant.dock_title); };
        const NightFrame frame = make_night_frame(main, *variant.frame, on_minimize);
        auto *column = new QVBoxLayout(frame.content);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(10);

        auto *heading = new QLabel(QStringLiteral("22:41:07"), frame.content);
        heading->setFont(night_font(QStringLiteral("Helvetica"), 28, true));
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);

        // The label starts with the current text because the connection below reports later writes
        // only. With the label as its context, the connection ends when the label is destroyed.
        auto *line = new QLabel(QStringLiteral("Sensor: %1").arg(sensor.get()), frame.content);
        QObject::connect(&sensor, &ObservableText::written, line, [line](const QString &t) {
            line->setText(QStringLiteral("Sensor: ") + t);
        });
        column->addWidget(line);

        // The list is given the address of the same text the label follows, so the member must
        // stay in place while the list lives.
        dropdown = new CustomDropdown(frame.content, &sensor, SENSORS, *variant.dropdown, 26);
        column->addWidget(dropdown);

        auto *buttons = new QHBoxLayout;
        // Each caption is paired with a pointer to a member function, so one loop serves both
        // buttons.
        for (auto [text, action] :
             { std::pair<const char *, void (Gallery::*)()> { "Message", &Gallery::show_message },
               { "Open file", &Gallery::show_file_dialog } }) {
            // The copy in the capture is needed: before C++20 a lambda cannot capture a structured
            // binding by its name.
            const auto command = [this, action = action] { (this->*action)(); };
            QWidget *button_frame = nullptr;
            // Each program has its own button helper. Exposcope's draws into a holder made here,
            // while the other two return a structure whose frame goes into the row.
            if (variant.program == Program::Exposcope) {
                auto *holder = new QWidget(frame.content);
                _custom_button(holder, QString::fromUtf8(text), command, 0);
                button_frame = holder;
            } else if (variant.program == Program::Trailstop) {
                button_frame
                        = wrap_red_button(frame.content, QString::fromUtf8(text), command).frame;
            } else {
                button_frame
                        = night_bordered_button(frame.content, QString::fromUtf8(text), command)
                                  .frame;
            }
            buttons->addWidget(button_frame);
        }
        column->addLayout(buttons);
        column->addStretch(1);

        if (variant.key_dock_title) {
            // This shortcut has Qt's default context and works only while the gallery's window is
            // active, unlike those bound below.
            auto *key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+M")), main);
            QObject::connect(key, &QShortcut::activated, main,
                             [this] { dock(variant.key_dock_title); });
        }
        // Application-wide, so that they also reach an open drop-down list.
        auto bind = [this](const char *keys, void (Gallery::*action)()) {
            // The two nulls stand for the slots this constructor can connect; the connection is
            // made separately below.
            auto *key = new QShortcut(QKeySequence(QString::fromLatin1(keys)), main, nullptr,
                                      nullptr, Qt::ApplicationShortcut);
            QObject::connect(key, &QShortcut::activated, main,
                             [this, action] { (this->*action)(); });
        };
        bind("Ctrl+D", &Gallery::toggle_dropdown);
        bind("Ctrl+B", &Gallery::show_message);
        bind("Ctrl+O", &Gallery::show_file_dialog);
    }

    void toggle_dropdown()
    {
        // Null before build() has run and after the list is destroyed; the call then does nothing.
        if (dropdown)
            dropdown->toggle();
    }

    void show_message()
    {
        night_error(main, QStringLiteral("Error"),
                    QStringLiteral("Focal length must be a positive number."));
    }

    void show_file_dialog()
    {
        // The result is not used, so choosing a file loads nothing.
        night_open_file_name(
                main, QStringLiteral("Load Profile"),
                { QStringLiteral("JSON files (*.json)"), QStringLiteral("All files (*)") },
                QStringLiteral(".json"), velmora::program_base_dir());
    }

    const Variant &variant;
    QPointer<QWidget> main;
    ObservableText sensor;
    QPointer<CustomDropdown> dropdown;
    QPointer<QWidget> dock_bar;
};

// The same text and exit status 2 answer a wrong number of arguments and an unknown name.
int usage()
{
    std::fputs("usage: night_gallery skyclock|trailstop|exposcope\n", stderr);
    return 2;
}

} // namespace

// The order matters: the preparation comes before the QApplication, and the look is installed
// before the gallery makes its first widget. The gallery is declared after the application and so
// destroyed before it, as widgets must be.
int main(int argc, char **argv)
{
    prepare_night_application();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() != 1)
        return usage();
    const Variant *variant = nullptr;
    // The comparison is case-sensitive, so "Skyclock" matches no row and ends in the usage text.
    for (const Variant &v : VARIANTS) {
        if (args.first() == QLatin1String(v.name))
            variant = &v;
    }
    if (!variant)
        return usage();

    install_night_look(*variant->look);
    Gallery gallery(*variant);
    gallery.start();
    return app.exec();
}
