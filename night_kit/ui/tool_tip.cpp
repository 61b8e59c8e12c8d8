#include "tool_tip.h"

#include "core/geometry.h"
#include "window_place.h"

#include <QChildEvent>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace velmora::night {

namespace {

const QString TIP_NAME = QStringLiteral("night_tip");

} // namespace

ToolTip::ToolTip(QWidget *_widget, const QString &_text, const ToolTipOptions &options)
    : QObject(_widget)
    , widget(_widget)
    , text(_text)
    , _options(options)
{
    widget->installEventFilter(this);
    // The tip shows only under the pointer; assistive tools read it as the control's
    // description, whatever has the focus.
    widget->setAccessibleDescription(text);
}

void ToolTip::show(QEvent *)
{
    if (tipwindow || text.isEmpty() || _widget_window_open())
        return;
    // A tool-tip window has no window-manager frame. It is a child of the control, so it goes
    // with the main window, and black before its first frame.
    auto *label = new QLabel(text, widget, Qt::ToolTip | Qt::FramelessWindowHint);
    label->setObjectName(TIP_NAME);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(_options.background));
    palette.setColor(QPalette::WindowText, QColor(_options.text));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    label->setFont(night_font(_options.font));
    const QMargins &pad = _options.padding;
    label->setStyleSheet(QStringLiteral("#%1 { color: %2; background-color: %3; "
                                        "border: 1px solid %4; padding: %5px %6px %7px %8px; }")
                                 .arg(TIP_NAME, QLatin1String(_options.text),
                                      QLatin1String(_options.background),
                                      QLatin1String(_options.border))
                                 .arg(pad.top())
                                 .arg(pad.right())
                                 .arg(pad.bottom())
                                 .arg(pad.left()));
    tipwindow = label;
    _place_tip();
    label->show();
}

void ToolTip::hide(QEvent *)
{
    if (!tipwindow)
        return;
    tipwindow->hide();
    tipwindow->deleteLater();
    tipwindow = nullptr;
}

void ToolTip::set_text(const QString &new_text)
{
    text = new_text;
    widget->setAccessibleDescription(text);
    if (!tipwindow)
        return;
    if (text.isEmpty()) {
        hide();
        return;
    }
    static_cast<QLabel *>(tipwindow.data())->setText(text);
    _place_tip();
}

void ToolTip::_place_tip()
{
    tipwindow->adjustSize();
    const QRect control(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QRect area = _options.keep_in_work_area ? work_area_of(widget) : QRect();
    tipwindow->move(tool_tip_place(control, tipwindow->size(), _options.offset, area));
}

bool ToolTip::_widget_window_open() const
{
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
    return QObject::eventFilter(watched, event);
}

} // namespace velmora::night
