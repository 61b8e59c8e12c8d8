#pragma once

#include "ui/night_frame.h"
#include "ui/night_startup.h"
#include "ui/observable_text.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::night {
class CustomDropdown;
}

namespace velmora::trailstop {

// trailstop's main window: sensor and focal length in, the 500-rule exposure limit out.
class FiveHundredRuleApp : public QWidget
{
    Q_OBJECT
public:
    // The window's widgets, built by the constructor; the dock bar while it exists.
    struct Controls
    {
        velmora::night::NightFrame frame;
        velmora::night::CustomDropdown *sensor_dropdown = nullptr;
        QLineEdit *focal_entry = nullptr;
        QPushButton *calculate_button = nullptr;
        QLabel *result_label = nullptr;
        QPointer<QWidget> dock_bar;
    };

    // Builds the window, hidden; nothing is shown or timed until start().
    explicit FiveHundredRuleApp(QWidget *parent = nullptr);

    // The program's start-up: hidden and transparent under the veil and splash, revealed at
    // 420 x 220 above the veil once the splash has faded. Run once, from main().
    velmora::night::StartupWindows start();

    // Computes the limit into the result line; a failure shows the "Error" box and keeps the
    // previous result.
    void calculate();
    // Hides the window behind a dock bar titled `title`; a second call keeps the first bar.
    void minimize_to_dock(const QString &title);

    const Controls &controls() const { return _controls; }

private:
    void _build_form(QWidget *content);
    // Destroys the main window (it is deleted on close), which ends the program; the system's
    // close request does the same. Everything the window owns (veil, splash, dock bar, shield,
    // pop-ups) goes with it.
    void _close();

    velmora::night::ObservableText _sensor_value { QStringLiteral("Full Frame (1.0)") };
    velmora::night::ObservableText _focal_value { QStringLiteral("24") };
    velmora::night::ObservableText _result_value { QStringLiteral("Max Exposure: -- sec.") };
    Controls _controls;
};

} // namespace velmora::trailstop
