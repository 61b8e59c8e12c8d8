/*
 * Shows a small text window for one control while the pointer is over it. The object filters the
 * control's events: Enter builds and shows a label, while Leave, Hide or the showing of another
 * child window removes it. tipwindow holds the current label and is null when there is none, so at
 * most one exists at a time.
 */
#include "tool_tip.h"

#include "ui/night_style.h"
#include "ui/palette.h"

#include <QChildEvent>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace night = velmora::night;

namespace velmora::exposcope {

ToolTip::ToolTip(QWidget *_widget, const QString &_text)
    : QObject(_widget)
    , widget(_widget)
    , text(_text)
{
    widget->installEventFilter(this);
}

void ToolTip::show(QEvent *)
{
    // An existing tip, an empty text or an open child window such as a drop-down list each stop a
    // new tip.
    if (tipwindow || text.isEmpty() || _widget_window_open())
        return;
    // A tool-tip window has no window-manager frame. It is a child of the control, so it goes
    // with the main window, and black before its first frame.
    auto *label = new QLabel(text, widget, Qt::ToolTip | Qt::FramelessWindowHint);
    label->setObjectName(QStringLiteral("exposcope_tip"));
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(night::BLACK));
    palette.setColor(QPalette::WindowText, QColor(night::PURE_RED));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    label->setFont(night::night_font(QStringLiteral("Segoe UI"), 8, false));
    label->setStyleSheet(QStringLiteral("#exposcope_tip { color: %1; background-color: %2; "
                                        "border: 1px solid %2; padding: 2px 4px; }")
                                 .arg(QLatin1String(night::PURE_RED), QLatin1String(night::BLACK)));
    label->adjustSize();
    // The label is a window, so move() takes screen coordinates, hence the mapToGlobal.
    label->move(tip_position(widget->mapToGlobal(QPoint(0, 0)), widget->height()));
    // Set before show(): the label is itself a child that eventFilter watches, and its own Show
    // event would otherwise hide it at once.
    tipwindow = label;
    label->show();
}

void ToolTip::hide(QEvent *)
{
    if (!tipwindow)
        return;
    tipwindow->hide();
    // Deletion waits for the event loop because this can run inside event delivery; clearing the
    // pointer lets the next Enter build a new label.
    tipwindow->deleteLater();
    tipwindow = nullptr;
}

bool ToolTip::_widget_window_open() const
{
    // Only direct children count, so a window nested deeper is not found.
    const QList<QWidget *> children
            = widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(), [this](QWidget *child) {
        return child != tipwindow && child->isWindow() && child->isVisible();
    });
}

bool ToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget) {
        if (event->type() == QEvent::Enter)
            show(event);
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            hide(event);
        else if (event->type() == QEvent::ChildAdded) {
            // Watch the widget's new children for a window of its own being shown (a drop-down
            // opens its list as a child window).
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
        }
    } else if (event->type() == QEvent::Show && watched != tipwindow && watched->isWidgetType()
               && static_cast<QWidget *>(watched)->isWindow()) {
        hide(event);
    }
    // The base filter returns false, so the watched widgets still get their events.
    return QObject::eventFilter(watched, event);
}

} // namespace velmora::exposcope
