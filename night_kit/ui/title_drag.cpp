#include "title_drag.h"

#include "core/geometry.h"
#include "winmgr/win_manager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

namespace velmora::night {

TitleDrag::TitleDrag(QWidget *window, DragMethod method)
    : QObject(window)
    , _window(window)
    , _method(method)
{ }

void TitleDrag::add_source(QWidget *source)
{
    source->installEventFilter(this);
}

void TitleDrag::start_move(QMouseEvent *event)
{
    _native = false;
    _press = event->pos();
    _last_global = event->globalPos();
    if (_method != DragMethod::NativeWithFallback)
        return;
    bool started = false;
    if (winmgr::is_windows()) {
        started = winmgr::begin_native_move(static_cast<winmgr::NativeHandle>(_window->winId()));
    } else if (QWindow *handle = _window->windowHandle()) {
        started = handle->startSystemMove();
    }
    if (started) {
        _native = true;
        _press.reset();
    }
}

void TitleDrag::do_move(QMouseEvent *event)
{
    if (_native || !_press)
        return;
    QPoint target;
    switch (_method) {
    case DragMethod::NativeWithFallback:
        target = pointer_anchored_drag(event->globalPos(), *_press);
        break;
    case DragMethod::ItemRelative: {
        // The pointer in the pressed item, from its place on the screen: the event's own position
        // is relative to where the window system had the window when the pointer moved, which
        // lags behind a window just moved.
        const QPoint in_item = _source ? _source->mapFromGlobal(event->globalPos()) : event->pos();
        target = item_relative_drag(_window->pos(), in_item, *_press);
        break;
    }
    case DragMethod::ScreenDelta:
        target = screen_delta_drag(_window->pos(), _last_global, event->globalPos());
        _last_global = event->globalPos();
        break;
    }
    _window->move(target);
}

bool TitleDrag::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // A press on a button (a glyph button) is the button's own until the pointer has gone
    // the drag distance: released before, it is a click. Beyond, it is a drag and no longer a
    // click: the button is let go and sees no more of it. Other sources swallow what they use,
    // so that the bar does not see a label's press a second time in its own coordinates.
    auto *button = qobject_cast<QPushButton *>(watched);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        _source = static_cast<QWidget *>(watched);
        _button_held = button != nullptr;
        _press_global = mouse->globalPos();
        start_move(mouse);
        return button == nullptr;
    case QEvent::MouseMove:
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        // A move that the pressed item passes on to its parent (a button does, once the pointer
        // has left it) reaches the bar as well; the drag has been moved by it already.
        if (_source && watched != _source)
            return true;
        if (button && _button_held) {
            if ((mouse->globalPos() - _press_global).manhattanLength()
                < QApplication::startDragDistance())
                return false;
            _button_held = false;
            button->setDown(false);
        }
        do_move(mouse);
        return true;
    default:
        if (mouse->button() == Qt::LeftButton && (!_source || watched == _source)) {
            _press.reset();
            _native = false;
            _source = nullptr;
            _button_held = false;
        }
        return false;
    }
}

} // namespace velmora::night
