#include "custom_dropdown.h"

#include "content_scroll.h"
#include "core/geometry.h"
#include "night_access.h"
#include "observable_text.h"
#include "palette.h"
#include "screens.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

namespace velmora::night {

namespace {

// The pop-up's list: picks on the release of button 1, after its own press and drag handling
// has selected the row under the pointer, and on Return; the arrow keys move the selection.
// Escape closes it without a pick; Tab and Backtab close it and move the focus on from the
// control.
class PopupList : public QListWidget
{
public:
    PopupList(QWidget *parent, std::function<void()> on_pick, std::function<void()> on_escape,
              std::function<void(bool)> on_tab)
        : QListWidget(parent)
        , _on_release(std::move(on_pick))
        , _on_escape(std::move(on_escape))
        , _on_tab(std::move(on_tab))
    { }

protected:
    bool event(QEvent *event) override
    {
        // Tab never reaches keyPressEvent of an item view that handles it itself.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                _on_tab(key == Qt::Key_Tab);
                return true;
            }
        }
        return QListWidget::event(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QListWidget::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton)
            _on_release();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            _on_escape();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            _on_release();
            return;
        }
        // The list opens with no row selected: the first arrow key selects the first row (the
        // view's own current row, set without a selection, would be stepped over).
        if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)
            && selectedItems().isEmpty() && count() > 0) {
            setCurrentRow(0);
            return;
        }
        QListWidget::keyPressEvent(event);
    }

private:
    std::function<void()> _on_release;
    std::function<void()> _on_escape;
    std::function<void(bool)> _on_tab;
};

// The width of the outline with and without the focus: the focus mark doubles it.
inline constexpr int RING = 1;
inline constexpr int FOCUS_RING = 2;
// The pop-up's outline in the text colour.
inline constexpr int POPUP_EDGE = 1;

QString colours_sheet(const DropdownOptions &options)
{
    return QStringLiteral("background-color: %1; color: %2; border: 0;")
            .arg(QLatin1String(options.background), QLatin1String(options.text));
}

} // namespace

CustomDropdown::CustomDropdown(QWidget *parent, ObservableText *variable,
                               const QStringList &choices, const DropdownOptions &options,
                               int width)
    : QFrame(parent)
    , _variable(variable)
    , _choices(choices)
    , _options(options)
{
    // Tab reaches it, and the keyboard opens it (keyPressEvent).
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContentsMargins(1, 1, 1, 1); // the outline ring
    _text_label = new QLabel(this);
    _arrow_label = new QLabel(QStringLiteral("\u25BC"), this);
    for (QLabel *label : { _text_label, _arrow_label }) {
        label->setStyleSheet(colours_sheet(options));
        label->installEventFilter(this);
    }
    _text_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _text_label->setContentsMargins(options.text_margins);
    _arrow_label->setContentsMargins(options.arrow_margins);
    if (options.fixed_width_label) {
        _text_label->ensurePolished();
        _text_label->setFixedWidth(_text_label->fontMetrics().horizontalAdvance(QLatin1Char('0'))
                                           * width
                                   + options.text_margins.left() + options.text_margins.right());
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(contentsMargins());
        row->setSpacing(0);
        row->addWidget(_text_label);
        row->addStretch(1);
        row->addWidget(_arrow_label);
    } else {
        _arrow_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *grid = new QGridLayout(this);
        grid->setContentsMargins(contentsMargins());
        grid->setSpacing(0);
        grid->addWidget(_text_label, 0, 0);
        grid->addWidget(_arrow_label, 0, 1);
        grid->setColumnStretch(0, 1);
    }
    bind_label(_text_label, _variable);
    install_night_accessibility(this);
    connect(_variable, &ObservableText::written, this, [this] {
        if (!QAccessible::isActive())
            return;
        QAccessibleValueChangeEvent value(this, _variable->get());
        QAccessible::updateAccessibility(&value);
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
    });
}

CustomDropdown::~CustomDropdown()
{
    // The pop-up is a child and goes with the control; hide it first so that a modal pop-up
    // gives up its hold on the program's input at once.
    if (_popup)
        _popup->hide();
}

void CustomDropdown::toggle_list()
{
    const bool open_now = _options.modal ? !_popup.isNull() : is_open();
    if (open_now)
        close_list();
    else
        open_list();
}

void CustomDropdown::open_list()
{
    if (_popup)
        return;
    const bool modal = _options.modal;
    const QRect control(mapToGlobal(QPoint(0, 0)), size());
    // Under the control, else above it, else shortened: never off the screen's work area.
    const QRect rect = dropdown_popup_in(control, _choices.size(), _options.row_height,
                                         _options.popup_min_width, POPUP_EDGE, work_area_of(this));

    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (modal)
        flags |= Qt::WindowStaysOnTopHint;
    auto *popup = new QWidget(this, flags);
    popup->setObjectName(QStringLiteral("dropdown_popup"));
    // The outline: the pop-up's own colour is the text colour, the list lies 1 pixel inside.
    popup->setStyleSheet(QStringLiteral("#dropdown_popup { background-color: %1; }")
                                 .arg(QLatin1String(_options.text)));
    if (modal)
        popup->setWindowModality(Qt::ApplicationModal); // the grab: input goes only to it
    popup->setGeometry(rect);

    auto *list = new PopupList(
            popup, [this] { on_select(); }, [this] { close_list(); },
            [this](bool forward) { _leave_list(forward); });
    list->setStyleSheet(QStringLiteral("QListWidget { background-color: %1; color: %2; border: 0; "
                                       "outline: 0; } QListWidget::item { padding: 0 2px; } "
                                       "QListWidget::item:selected { background-color: %3; "
                                       "color: %2; }")
                                .arg(QLatin1String(_options.background),
                                     QLatin1String(_options.text), QLatin1String(SELECT_BG))
                        + night_scroll_bar_sheet(_options.text));
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows beyond the list's end show a scroll bar.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    const int row_height = _options.row_height;
    for (const QString &choice : _choices) {
        auto *item = new QListWidgetItem(choice, list);
        item->setSizeHint(QSize(0, row_height));
    }
    list->setMinimumSize(0, 0);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(POPUP_EDGE, POPUP_EDGE, POPUP_EDGE, POPUP_EDGE);
    layout->setSizeConstraint(
            QLayout::SetNoConstraint); // the pop-up's size is ours, not the list's
    layout->addWidget(list);

    _popup = popup;
    _list = list;
    popup->installEventFilter(this);
    popup->show();
    popup->raise();
    popup->activateWindow();
    list->setFocus(Qt::PopupFocusReason);
    list->clearSelection();
    list->scrollToTop();
    // The value shown is the row highlighted, scrolled into view.
    const int current = _choices.indexOf(_variable->get());
    if (current >= 0) {
        list->setCurrentRow(current);
        list->scrollToItem(list->item(current), QAbstractItemView::EnsureVisible);
    }
    update();
    emit popup_opened();
}

void CustomDropdown::_leave_list(bool forward)
{
    close_list();
    // On from the control, which has the focus back after the close.
    setFocus(Qt::PopupFocusReason);
    focusNextPrevChild(forward);
}

void CustomDropdown::on_select()
{
    if (!_list)
        return;
    const QList<QListWidgetItem *> selected = _list->selectedItems();
    const QString picked = selected.isEmpty() ? QString() : selected.first()->text();
    // The value first, then the list closes.
    if (!selected.isEmpty())
        _variable->set(picked);
    close_list();
}

void CustomDropdown::close_list()
{
    if (!_popup)
        return;
    QWidget *popup = _popup;
    _popup = nullptr;
    _list = nullptr;
    popup->removeEventFilter(this);
    const bool had_keyboard = popup->isActiveWindow();
    popup->hide(); // also releases the modal hold
    popup->deleteLater(); // may be closing from inside the list's own event handler
    if (had_keyboard) {
        // Closed from within (a pick, Escape, the toggle): the keyboard goes back to the control.
        window()->activateWindow();
        setFocus(Qt::PopupFocusReason);
    }
    update();
}

void CustomDropdown::popup_deactivated()
{
    QWidget *now_active = QApplication::activeWindow();
    if (now_active && now_active != _popup.data()) {
        if (_options.modal) {
            // Within the program the pop-up holds the input: give the focus back to it.
            _popup->activateWindow();
            return;
        }
        // A press on the control itself toggles the list closed; leave it to that press.
        if (rect().contains(mapFromGlobal(QCursor::pos())))
            return;
    }
    close_list();
}

bool CustomDropdown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _popup.data()) {
        if (event->type() == QEvent::WindowDeactivate)
            popup_deactivated();
        return false;
    }
    if ((watched == _text_label || watched == _arrow_label) && event->type() == QEvent::Paint
        && hasFocus()) {
        // The label paints itself, then the part of the focus mark's inner pixel it covers.
        auto *label = static_cast<QLabel *>(watched);
        static_cast<QObject *>(label)->event(event); // its own painting, to its handler
        QPainter p(label);
        p.setPen(QPen(QColor(_options.text), 1));
        const QRect mark = _mark_rect();
        p.drawRect(QRect(label->mapFrom(this, mark.topLeft()), mark.size() - QSize(1, 1)));
        return true;
    }
    if ((watched == _text_label || watched == _arrow_label)
        && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        toggle_list();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void CustomDropdown::keyPressEvent(QKeyEvent *event)
{
    // As any combo box: Space, Alt+Down (or Alt+Up) and F4 open the list, which then has the
    // keyboard.
    const int key = event->key();
    const bool alt_arrow
            = (event->modifiers() & Qt::AltModifier) && (key == Qt::Key_Down || key == Qt::Key_Up);
    if (!_popup && (key == Qt::Key_Space || key == Qt::Key_F4 || alt_arrow)) {
        open_list();
        return;
    }
    QFrame::keyPressEvent(event);
}

QRect CustomDropdown::_mark_rect() const
{
    return rect().adjusted(RING, RING, -RING, -RING);
}

void CustomDropdown::paintEvent(QPaintEvent *)
{
    // The outline in the text colour, twice as thick with the focus: the second pixel lies under
    // the labels' edges too, which draw it themselves (eventFilter).
    const int ring = hasFocus() ? FOCUS_RING : RING;
    QPainter p(this);
    p.fillRect(rect(), QColor(_options.text));
    p.fillRect(rect().adjusted(ring, ring, -ring, -ring), QColor(_options.background));
}

void CustomDropdown::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    update();
    _text_label->update();
    _arrow_label->update();
}

void CustomDropdown::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    update();
    _text_label->update();
    _arrow_label->update();
}

} // namespace velmora::night
