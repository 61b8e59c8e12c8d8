/*
 * Filters key events for the whole application and turns a plain Return or Enter on a focused,
 * enabled button into an animated click, claiming the key at the ShortcutOverride stage first so
 * that it arrives as a KeyPress.
 */
#include "button_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace velmora::night {

namespace {

class ButtonKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled())
            return false;
        if (auto *push = qobject_cast<QPushButton *>(button);
            push && (push->autoDefault() || push->isDefault()))
            return false;
        // Keypad Enter carries KeypadModifier, which must not count as a modifier here;
        // Ctrl+Return and the like pass through.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers != Qt::NoModifier)
            return false;
        // The key is the button's, ahead of a window's own Return shortcut.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // A held key clicks once; its repeats are still swallowed.
        if (!key->isAutoRepeat())
            button->animateClick();
        return true;
    }
};

ButtonKeys *installed_button_keys = nullptr;

} // namespace

void install_button_keys()
{
    // Needs the QApplication to exist: qApp owns the filter and is what it is installed on.
    if (installed_button_keys)
        return;
    installed_button_keys = new ButtonKeys(qApp);
    qApp->installEventFilter(installed_button_keys);
}

} // namespace velmora::night
