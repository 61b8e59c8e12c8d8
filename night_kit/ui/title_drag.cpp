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
    , m_window(window)
    , m_method(method)
{ }

void TitleDrag::add_source(QWidget *source)
{
    source->installEventFilter(this);
}

void TitleDrag::start_move(QMouseEvent *event)
{
    m_native = false;
    m_press = event->pos();
    m_last_global = event->globalPos();
    if (m_method != DragMethod::NativeWithFallback)
        return;
    bool started = false;
    if (winmgr::is_windows()) {
        started = winmgr::begin_native_move(static_cast<winmgr::NativeHandle>(m_window->winId()));
    } else if (QWindow *handle = m_window->windowHandle()) {
        started = handle->startSystemMove();
    }
    if (started) {
        m_native = true;
        m_press.reset();
    }
}

void TitleDrag::do_move(QMouseEvent *event)
{
    if (m_native || !m_press)
        return;
    QPoint target;
    switch (m_method) {
    case DragMethod::NativeWithFallback:
        target = pointer_anchored_drag(event->globalPos(), *m_press);
        break;
    case DragMethod::ItemRelative: {
        // The pointer in the pressed item, from its place on the screen: the event's own position
        // is relative to where the window system had the window when the pointer moved, which
        // lags behind a window just moved.
        const QPoint in_item
                = m_source ? m_source->mapFromGlobal(event->globalPos()) : event->pos();
        target = item_relative_drag(m_window->pos(), in_item, *m_press);
        break;
    }
    case DragMethod::ScreenDelta:
        target = screen_delta_drag(m_window->pos(), m_last_global, event->globalPos());
        m_last_global = event->globalPos();
        break;
    }
    m_window->move(target);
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
        m_source = static_cast<QWidget *>(watched);
        m_button_held = button != nullptr;
        m_press_global = mouse->globalPos();
        start_move(mouse);
        return button == nullptr;
    case QEvent::MouseMove:
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        // A move that the pressed item passes on to its parent (a button does, once the pointer
        // has left it) reaches the bar as well; the drag has been moved by it already.
        if (m_source && watched != m_source)
            return true;
        if (button && m_button_held) {
            if ((mouse->globalPos() - m_press_global).manhattanLength()
                < QApplication::startDragDistance())
                return false;
            m_button_held = false;
            button->setDown(false);
        }
        do_move(mouse);
        return true;
    default:
        if (mouse->button() == Qt::LeftButton && (!m_source || watched == m_source)) {
            m_press.reset();
            m_native = false;
            m_source = nullptr;
            m_button_held = false;
        }
        return false;
    }
}

} // namespace velmora::night
