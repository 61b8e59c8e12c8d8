#pragma once

// exposcope's hover tip: while the pointer is over its control, a borderless window under the
// control shows the tip's text in red on black.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QEvent;
class QWidget;

namespace velmora::exposcope {

// Where the tip's top-left corner goes for a control whose top-left corner is at `control_top_left`
// on the screen: 20 pixels right of it and 5 pixels below the control's bottom edge.
inline QPoint tip_position(QPoint control_top_left, int control_height)
{
    return control_top_left + QPoint(20, control_height + 5);
}

class ToolTip : public QObject
{
    Q_OBJECT
public:
    // Binds the pointer entering `widget` to show() and leaving it to hide(). A window the widget
    // opens (a drop-down's list) hides the tip too, and none shows while it is open. The tool tip
    // is a child of the widget and goes with it.
    ToolTip(QWidget *widget, const QString &text);

    // Opens the tip window, unless it is open already, the text is empty or a window of the
    // widget is open. The event is ignored.
    void show(QEvent *event = nullptr);
    // Closes the tip window, if one is open, and forgets it.
    void hide(QEvent *event = nullptr);

    QWidget *widget;
    QString text;
    QPointer<QWidget> tipwindow;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A window of the widget's own, other than the tip, is showing.
    bool _widget_window_open() const;
};

} // namespace velmora::exposcope
