#pragma once

// A label that acts as a button: the title bar's glyphs and the dock bar's restore glyph.
// Assistive tools meet it as a push button with its accessible name and a press action
// (night_access.h); press() is that action.

#include <QLabel>

#include <functional>

namespace velmora::night {

class PressLabel : public QLabel
{
    Q_OBJECT
public:
    // With `on_mouse_press`, a press of button 1 on it runs `action` (and never reaches the
    // parent: no drag starts on it); otherwise the mouse is left to its owner's event filter.
    PressLabel(const QString &text, QWidget *parent, std::function<void()> action,
               bool on_mouse_press);

    void press();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void()> _action;
    bool _on_mouse_press;
};

} // namespace velmora::night
