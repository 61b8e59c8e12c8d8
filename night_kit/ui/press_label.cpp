#include "press_label.h"

#include "night_access.h"

#include <QMouseEvent>

namespace velmora::night {

PressLabel::PressLabel(const QString &text, QWidget *parent, std::function<void()> action,
                       bool on_mouse_press)
    : QLabel(text, parent)
    , _action(std::move(action))
    , _on_mouse_press(on_mouse_press)
{
    install_night_accessibility();
}

void PressLabel::press()
{
    if (_action)
        _action();
}

void PressLabel::mousePressEvent(QMouseEvent *event)
{
    if (!_on_mouse_press) {
        QLabel::mousePressEvent(event);
        return;
    }
    event->accept(); // never reaches the bar: a press on a glyph starts no drag
    if (event->button() == Qt::LeftButton)
        press();
}

} // namespace velmora::night
