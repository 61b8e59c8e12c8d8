/*
 * Turns a QLabel into a control that can be pressed. Mouse and keys meet in press(), which runs
 * the stored action if there is one. A key takes two steps: event() claims it ahead of shortcuts,
 * then keyPressEvent() acts on it.
 */
#include "press_label.h"

#include "night_access.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace velmora::night {

namespace {

// Keypad Enter carries the keypad flag, so that is masked out; with Ctrl, Shift or the like held,
// the key does not count.
bool is_press_key(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier
           && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return
               || key->key() == Qt::Key_Enter);
}

} // namespace

PressLabel::PressLabel(const QString &text, QWidget *parent, std::function<void()> action,
                       bool on_mouse_press)
    : QLabel(text, parent)
    , _action(std::move(action))
    , _on_mouse_press(on_mouse_press)
{
    setFocusPolicy(Qt::TabFocus);
    install_night_accessibility(this);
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

bool PressLabel::event(QEvent *event)
{
    // Its keys are its own, ahead of a window's shortcut on the same key.
    if (event->type() == QEvent::ShortcutOverride
        && is_press_key(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLabel::event(event);
}

void PressLabel::keyPressEvent(QKeyEvent *event)
{
    if (!is_press_key(event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    // Repeats are accepted too, so a held key acts once and its repeats do not travel on to the
    // parent.
    event->accept();
    if (!event->isAutoRepeat())
        press();
}

void PressLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    draw_focus_ring(this, palette().color(foregroundRole()));
}

// Call it only during a paint event, as QPainter requires for widgets. QRect::bottom() is top +
// height - 1, hence the + 1: at height 20 the lower bar starts at 19 - 2 + 1 = 18.
void draw_focus_ring(QWidget *widget, const QColor &colour)
{
    QPainter painter(widget);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QRect r = widget->rect();
    const int w = FOCUS_RING_WIDTH;
    painter.drawRect(QRect(r.left(), r.top(), r.width(), w));
    painter.drawRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w));
    painter.drawRect(QRect(r.left(), r.top() + w, w, r.height() - 2 * w));
    painter.drawRect(QRect(r.right() - w + 1, r.top() + w, w, r.height() - 2 * w));
}

} // namespace velmora::night
