#include "custom_dropdown.h"

#include "core/geometry.h"
#include "observable_text.h"
#include "palette.h"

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
class PopupList : public QListWidget
{
public:
    PopupList(QWidget *parent, std::function<void()> on_pick, std::function<void()> on_escape)
        : QListWidget(parent)
        , m_on_release(std::move(on_pick))
        , m_on_escape(std::move(on_escape))
    { }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QListWidget::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton)
            m_on_release();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && m_on_escape) {
            m_on_escape();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_on_release();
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
    std::function<void()> m_on_release;
    std::function<void()> m_on_escape;
};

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
    , m_variable(variable)
    , m_choices(choices)
    , m_options(options)
{
    // Tab reaches it, and the keyboard opens it (keyPressEvent).
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContentsMargins(1, 1, 1, 1); // the outline ring
    m_text_label = new QLabel(this);
    m_arrow_label = new QLabel(QStringLiteral("\u25BC"), this);
    for (QLabel *label : { m_text_label, m_arrow_label }) {
        label->setStyleSheet(colours_sheet(options));
        label->installEventFilter(this);
    }
    m_text_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text_label->setContentsMargins(options.text_margins);
    m_arrow_label->setContentsMargins(options.arrow_margins);
    if (options.fixed_width_label) {
        m_text_label->ensurePolished();
        m_text_label->setFixedWidth(m_text_label->fontMetrics().horizontalAdvance(QLatin1Char('0'))
                                            * width
                                    + options.text_margins.left() + options.text_margins.right());
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(contentsMargins());
        row->setSpacing(0);
        row->addWidget(m_text_label);
        row->addStretch(1);
        row->addWidget(m_arrow_label);
    } else {
        m_arrow_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *grid = new QGridLayout(this);
        grid->setContentsMargins(contentsMargins());
        grid->setSpacing(0);
        grid->addWidget(m_text_label, 0, 0);
        grid->addWidget(m_arrow_label, 0, 1);
        grid->setColumnStretch(0, 1);
    }
    bind_label(m_text_label, m_variable);
}

CustomDropdown::~CustomDropdown()
{
    // The pop-up is a child and goes with the control; hide it first so that a modal pop-up
    // gives up its hold on the program's input at once.
    if (m_popup)
        m_popup->hide();
}

void CustomDropdown::toggle_list()
{
    const bool open_now = m_options.modal ? !m_popup.isNull() : is_open();
    if (open_now)
        close_list();
    else
        open_list();
}

void CustomDropdown::open_list()
{
    if (m_popup)
        return;
    const bool modal = m_options.modal;
    const QRect control(mapToGlobal(QPoint(0, 0)), size());
    const QRect rect = dropdown_popup_rect(control, m_choices.size(), m_options.row_height,
                                           m_options.popup_min_width);

    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (modal)
        flags |= Qt::WindowStaysOnTopHint;
    auto *popup = new QWidget(this, flags);
    popup->setObjectName(QStringLiteral("dropdown_popup"));
    popup->setStyleSheet(QStringLiteral("#dropdown_popup { background-color: %1; }")
                                 .arg(QLatin1String(m_options.background)));
    if (modal)
        popup->setWindowModality(Qt::ApplicationModal); // the grab: input goes only to it
    popup->setGeometry(rect);

    auto *list = new PopupList(
            popup, [this] { on_select(); },
            modal ? std::function<void()>([this] { close_list(); }) : std::function<void()>());
    list->setStyleSheet(QStringLiteral("QListWidget { background-color: %1; color: %2; border: 0; "
                                       "outline: 0; } QListWidget::item { padding: 0 2px; } "
                                       "QListWidget::item:selected { background-color: %3; "
                                       "color: %2; }")
                                .arg(QLatin1String(m_options.background),
                                     QLatin1String(m_options.text), QLatin1String(SELECT_BG)));
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    const int row_height = m_options.row_height;
    for (const QString &choice : m_choices) {
        auto *item = new QListWidgetItem(choice, list);
        item->setSizeHint(QSize(0, row_height));
    }
    list->setMinimumSize(0, 0);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(
            QLayout::SetNoConstraint); // the pop-up's size is ours, not the list's
    layout->addWidget(list);

    m_popup = popup;
    m_list = list;
    popup->installEventFilter(this);
    popup->show();
    popup->raise();
    popup->activateWindow();
    list->setFocus(Qt::PopupFocusReason);
    list->clearSelection();
    list->scrollToTop();
}

void CustomDropdown::on_select()
{
    if (!m_list)
        return;
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    const QString picked = selected.isEmpty() ? QString() : selected.first()->text();
    // The value first, then the list closes.
    if (!selected.isEmpty())
        m_variable->set(picked);
    close_list();
}

void CustomDropdown::close_list()
{
    if (!m_popup)
        return;
    QWidget *popup = m_popup;
    m_popup = nullptr;
    m_list = nullptr;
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
    if (now_active && now_active != m_popup.data()) {
        if (m_options.modal) {
            // Within the program the pop-up holds the input: give the focus back to it.
            m_popup->activateWindow();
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
    if (watched == m_popup.data()) {
        if (event->type() == QEvent::WindowDeactivate)
            popup_deactivated();
        return false;
    }
    if ((watched == m_text_label || watched == m_arrow_label)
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
    if (!m_popup && (key == Qt::Key_Space || key == Qt::Key_F4 || alt_arrow)) {
        open_list();
        return;
    }
    QFrame::keyPressEvent(event);
}

void CustomDropdown::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(hasFocus() ? SELECT_BG : m_options.text));
    p.fillRect(rect().adjusted(1, 1, -1, -1), QColor(m_options.background));
}

} // namespace velmora::night
