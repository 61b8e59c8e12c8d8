#include "tool_tip.h"

#include "core/geometry.h"
#include "screens.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace velmora::night {

namespace {

const QString TIP_NAME = QStringLiteral("night_tip");

// A focus change made with the keyboard: Tab, Shift+Tab or a label's shortcut.
bool focus_moved_by_key(const QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
           || reason == Qt::ShortcutFocusReason;
}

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
    _watch_moves();
}

void ToolTip::hide(QEvent *)
{
    if (!tipwindow)
        return;
    _unwatch_moves();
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

void ToolTip::_watch_moves()
{
    // The tip stands where the widget was: any scroll moves the widget from under it, whether
    // by the wheel, a scroll bar, a key or a focus brought into view.
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(up);
        if (!area)
            continue;
        for (QScrollBar *bar : { area->horizontalScrollBar(), area->verticalScrollBar() })
            _scroll_links << connect(bar, &QScrollBar::valueChanged, this, [this] { hide(); });
    }
    // Focus events go to the widget that takes the focus, wherever it is.
    qApp->installEventFilter(this);
}

void ToolTip::_unwatch_moves()
{
    for (const QMetaObject::Connection &link : std::as_const(_scroll_links))
        disconnect(link);
    _scroll_links.clear();
    qApp->removeEventFilter(this);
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
    if (focus_moved_by_key(event)) {
        hide(event);
    } else if (watched == widget) {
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
               && static_cast<QWidget *>(watched)->isWindow()
               && static_cast<QWidget *>(watched)->parentWidget() == widget) {
        hide(event);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora::night
