#include "night_cursor.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace velmora::night {

namespace {

// Paints the text cursor of the focused line edit in the entry's text colour, right after the
// line edit has painted itself (without a cursor of its own: the night style's cursor width is 0).
// It blinks as the toolkit's cursor does: visible for half the application's cursor flash time,
// hidden for the other half, visible again at once after a key or a click; a flash time of 0 keeps
// it on.
class NightCursor : public QObject
{
public:
    explicit NightCursor(QObject *parent)
        : QObject(parent)
    {
        _blink.setSingleShot(true);
        connect(&_blink, &QTimer::timeout, this, [this] {
            _visible = !_visible;
            repaint_cursor();
            arm();
        });
    }

    int width = 1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every event of the program passes here: the type first, the cast only for the few kinds
        // the cursor follows.
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::Paint:
            break;
        default:
            return false;
        }
        auto *entry = qobject_cast<QLineEdit *>(watched);
        if (!entry)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            _entry = entry;
            restart();
            return false;
        case QEvent::FocusOut:
            if (entry == _entry) {
                _blink.stop();
                _entry = nullptr;
            }
            return false;
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
            if (entry == _entry)
                restart();
            return false;
        case QEvent::Paint:
            break;
        default:
            return false;
        }
        if (_painting || !entry->hasFocus() || !entry->isEnabled() || entry->isReadOnly()
            || entry->hasSelectedText())
            return false;
        _painting = true;
        entry->event(event); // the line edit's own painting, straight to its handler
        _painting = false;
        if (entry == _entry && !_visible)
            return true;
        QPainter p(entry);
        p.fillRect(cursor_rect(entry), entry->palette().color(QPalette::Active, QPalette::Text));
        return true;
    }

private:
    QRect cursor_rect(QLineEdit *entry) const
    {
        // Qt's cursor rectangle reaches 5 pixels left of the cursor, for repainting.
        const QRect around = entry->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return QRect(around.x() + 5, around.y(), width, around.height());
    }

    void repaint_cursor()
    {
        if (_entry)
            _entry->update(cursor_rect(_entry).adjusted(-1, 0, 1, 0));
    }

    void restart()
    {
        _visible = true;
        repaint_cursor();
        arm();
    }

    void arm()
    {
        const int flash = QApplication::cursorFlashTime();
        if (_entry && flash > 0)
            _blink.start(flash / 2);
        else
            _blink.stop();
    }

    QTimer _blink;
    QPointer<QLineEdit> _entry;
    bool _visible = true;
    bool _painting = false;
};

NightCursor *installed_cursor = nullptr;

} // namespace

void install_night_cursor(int width)
{
    if (!installed_cursor) {
        installed_cursor = new NightCursor(qApp);
        qApp->installEventFilter(installed_cursor);
    }
    installed_cursor->width = width;
}

int night_cursor_width()
{
    return installed_cursor ? installed_cursor->width : 0;
}

} // namespace velmora::night
