#pragma once

// The drag of a frameless window by its title bar: button-1 presses, moves and releases on the
// bar and its items move the window, in one of three ways.

#include <QObject>
#include <QPoint>

#include <optional>

class QMouseEvent;
class QWidget;

namespace velmora::night {

// How a title bar drag moves the window.
enum class DragMethod {
    NativeWithFallback, // the system's own move loop, else pointer_anchored_drag
    ItemRelative, // item_relative_drag: the pointer keeps its place in the pressed item
    ScreenDelta, // screen_delta_drag: the window follows the pointer's movement on the screen
};

// The drag state of one window: filters button-1 presses, moves and releases on its sources.
class TitleDrag : public QObject
{
    Q_OBJECT
public:
    TitleDrag(QWidget *window, DragMethod method);

    // Makes `source` (the bar or one of its items) start and carry a drag.
    void add_source(QWidget *source);

    // The handlers of a press and a move, also called by the filter.
    void start_move(QMouseEvent *event);
    void do_move(QMouseEvent *event);

    DragMethod method() const { return _method; }
    // True while the system's own move loop has the drag.
    bool native_mode() const { return _native; }
    // The press position within the pressed item while dragging (not with ScreenDelta).
    std::optional<QPoint> press_position() const { return _press; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_window;
    DragMethod _method;
    bool _native = false;
    std::optional<QPoint> _press;
    QWidget *_source = nullptr; // the item pressed, while a drag lasts
    bool _button_held = false; // a button pressed and not yet dragged the drag distance
    QPoint _press_global;
    QPoint _last_global;
};

} // namespace velmora::night
