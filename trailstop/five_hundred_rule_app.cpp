/*
 * Builds a frameless calculator window and joins its form to the 500-rule calculation. The
 * drop-down and the entry write to two observable texts, calculate() reads those texts rather than
 * the widgets, and the result label follows a third. The button, Return and keypad Enter all end
 * in calculate(). The constructor only builds; start() has to be called to bring the window up
 * behind its splash.
 */
#include "five_hundred_rule_app.h"

#include "core/resource_path.h"
#include "five_hundred_rule.h"
#include "trailstop_look.h"
#include "ui/custom_dropdown.h"
#include "ui/dock.h"
#include "ui/night_controls.h"
#include "ui/night_dialogs.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"
#include "ui/palette.h"
#include "ui/window_place.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace night = velmora::night;

namespace velmora::trailstop {

FiveHundredRuleApp::FiveHundredRuleApp(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // close() therefore deletes the object, which must live on the heap unless the owner turns
    // this attribute off first. main() quits on the resulting destroyed signal.
    setAttribute(Qt::WA_DeleteOnClose);

    // The frame comes first because it supplies the content widget that the form is built into.
    _controls.frame = night::make_night_frame(
            this, FRAME, [this] { minimize_to_dock(QStringLiteral("500 Rule Calculator")); },
            [this] { _close(); });
    _build_form(_controls.frame.content);
    night::focus_content_first(this);
    // The window is 420 x 220 whatever its fonts ask for; where a font is wider than the one the
    // form was drawn for, the form is clipped at the edge rather than the window grown.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);

    // Return and the keypad's Enter both calculate.
    for (const int key : { Qt::Key_Return, Qt::Key_Enter })
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                &FiveHundredRuleApp::calculate);
    // This route gives the dock bar the title "trailstop", while the frame's minimise glyph gives
    // "500 Rule Calculator".
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this), &QShortcut::activated, this,
            [this] { minimize_to_dock(QStringLiteral("trailstop")); });
}

night::StartupWindows FiveHundredRuleApp::start()
{
    const QString splash
            = velmora::resource_path(velmora::program_base_dir(),
                                     { QStringLiteral("_internal"), QStringLiteral("splash.png") });
    return night::start_night_program(this, splash, STARTUP);
}

// `widget` in a black cell with `above` and `below` pixels of space, as a grid row pads it.
static QWidget *padded(QWidget *parent, QWidget *widget, int above, int below)
{
    auto *cell = new night::NightPanel(parent, QColor(night::BLACK));
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, above, 0, below);
    layout->setSpacing(0);
    // The widget arrives as a child of the form and becomes the cell's, so it is deleted with the
    // cell.
    widget->setParent(cell);
    layout->addWidget(widget);
    return cell;
}

void FiveHundredRuleApp::_build_form(QWidget *content)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *form = new night::NightPanel(content, QColor(night::BLACK));
    auto *grid = new QGridLayout(form);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setSpacing(0);

    // The names shown are the very strings calculate_exposure() compares against, so a picked
    // entry finds its crop factor without an index being kept.
    QStringList names;
    for (const auto &option : trailstop::SENSOR_OPTIONS)
        names << QString::fromUtf8(option.name);
    auto *sensor_label = new QLabel(QStringLiteral("Camera Sensor:"), form);
    auto *sensor_dropdown = new night::CustomDropdown(form, &_sensor_value, names, DROPDOWN, 26);
    sensor_dropdown->setAccessibleName(sensor_label->text());
    sensor_label->setBuddy(sensor_dropdown);
    _controls.sensor_dropdown = sensor_dropdown;

    auto *focal_label = new QLabel(QStringLiteral("Lens Focal Length (mm):"), form);
    QLineEdit *focal_entry = night::make_night_entry(form, &_focal_value, 10);
    focal_entry->setAccessibleName(focal_label->text());
    focal_label->setBuddy(focal_entry);
    _controls.focal_entry = focal_entry;

    const night::BorderedButton button
            = night::wrap_red_button(form, QStringLiteral("Calculate"), [this] { calculate(); });
    _controls.calculate_button = button.button;

    grid->addWidget(padded(form, sensor_label, 6, 6), 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(padded(form, sensor_dropdown, 6, 6), 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(padded(form, focal_label, 6, 6), 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(padded(form, focal_entry, 6, 6), 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    // The button row spans both columns, which centres it under the labels and the fields alike.
    grid->addWidget(padded(form, button.frame, 10, 10), 2, 0, 1, 2, Qt::AlignCenter);

    auto *result_label = new QLabel(content);
    result_label->setFont(night::night_font(QStringLiteral("Segoe UI"), 12, true));
    result_label->setAlignment(Qt::AlignCenter);
    night::bind_label(result_label, &_result_value);
    _controls.result_label = result_label;

    column->addWidget(form);
    column->addWidget(result_label);
    column->addSpacing(12);
    // The stretch takes the spare height, keeping the form and the result line together at the
    // top.
    column->addStretch(1);
}

void FiveHundredRuleApp::calculate()
{
    // Both texts go over unchecked; validation and the wording of failures belong to
    // calculate_exposure().
    const trailstop::Calculation result = trailstop::calculate_exposure(
            _sensor_value.get().toStdString(), _focal_value.get().toStdString());
    if (result.ok)
        _result_value.set(QString::fromStdString(result.text));
    else
        night::night_error(this, QStringLiteral("Error"), QString::fromStdString(result.text));
}

void FiveHundredRuleApp::minimize_to_dock(const QString &title)
{
    // The dock bar is held in a QPointer, which turns null by itself when the bar is destroyed, so
    // it can tell whether a bar still exists.
    night::minimize_to_dock(this, _controls.dock_bar, DOCK, title);
}

void FiveHundredRuleApp::_close()
{
    close();
}

} // namespace velmora::trailstop
