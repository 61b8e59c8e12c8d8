#pragma once

// ToolTip: a night hover tip. While the pointer is over its control, a borderless window under the
// control shows the tip's text (one line or more) in the options' colours. ToolTipOptions give its
// look and its place. A scroll of any area that holds the control (its content moves under the
// resting pointer) and a focus change by key hide it.

#include "night_style.h"

#include <QList>
#include <QMargins>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QEvent;
class QWidget;

namespace velmora::night {

struct ToolTipOptions
{
    const char *background = nullptr; // "#rrggbb"
    const char *text = nullptr;
    const char *border = nullptr; // a 1-pixel outline
    FontSpec font;
    QMargins padding; // between the outline and the text
    // The tip's top-left corner from the control's bottom-left corner.
    QPoint offset;
    // The tip is moved in where it would leave the work area of the control's screen.
    bool keep_in_work_area = false;
};

// Where the tip's top-left corner goes for a control whose top-left corner is at `control_top_left`
// on the screen: `offset` from the control's bottom-left corner.
inline QPoint tip_position(QPoint control_top_left, int control_height, QPoint offset)
{
    return control_top_left + QPoint(0, control_height) + offset;
}

class ToolTip : public QObject
{
    Q_OBJECT
public:
    // Binds the pointer entering `widget` to show() and leaving it to hide(). A window the widget
    // opens (a drop-down's list) hides the tip too, and none shows while it is open; so do a
    // scroll of an area that holds the widget and the focus moved by Tab, Shift+Tab or a shortcut.
    // The tool tip is a child of the widget and goes with it. The text is also the widget's
    // accessible description, kept current by set_text().
    ToolTip(QWidget *widget, const QString &text, const ToolTipOptions &options);

    // Opens the tip window, unless it is open already, the text is empty or a window of the
    // widget is open. The event is ignored.
    void show(QEvent *event = nullptr);
    // Closes the tip window, if one is open, and forgets it.
    void hide(QEvent *event = nullptr);
    // A new text; an open tip shows it at once, or closes when it is empty.
    void set_text(const QString &new_text);

    const ToolTipOptions &options() const { return _options; }

    QWidget *widget;
    QString text;
    QPointer<QWidget> tipwindow;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A window of the widget's own, other than the tip, is showing.
    bool _widget_window_open() const;
    // The open tip window at its size for the text and its place under the widget.
    void _place_tip();
    // While the tip is open: the scroll bars of every scroll area that holds the widget, and the
    // application's focus changes, hide it.
    void _watch_moves();
    void _unwatch_moves();

    ToolTipOptions _options;
    QList<QMetaObject::Connection> _scroll_links;
};

} // namespace velmora::night
