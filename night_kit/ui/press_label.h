#pragma once

// A label that acts as a button: the title bar's glyphs and the dock bar's restore glyph.
// Assistive tools meet it as a push button with its accessible name and a press action
// (night_access.h); press() is that action. It takes the focus by Tab, shows the kit's focus mark
// (a 2-pixel ring in its text colour) and Space, Return and keypad Enter press it.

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
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> _action;
    bool _on_mouse_press;
};

// The focus mark of a control that draws itself: a ring of FOCUS_RING_WIDTH pixels along the
// edge of `widget`, painted over what is there.
inline constexpr int FOCUS_RING_WIDTH = 2;
void draw_focus_ring(QWidget *widget, const QColor &colour);

} // namespace velmora::night
