#include "title_frame.h"

#include "geometry.h"
#include "night_controls.h"
#include "night_style.h"
#include "palette.h"
#include "resource_path.h"
#include "win_manager.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace velmora::night {

namespace {

const QString TITLE_COLOURS = QStringLiteral("background-color: %1; color: %2; border: 0;")
                                      .arg(QLatin1String(BLACK), QLatin1String(PURE_RED));

// A title-bar glyph shown as a label: acts on the press of button 1.
class GlyphLabel : public QLabel
{
public:
    GlyphLabel(const QString &text, QWidget *parent, std::function<void()> action)
        : QLabel(text, parent)
        , m_action(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(TITLE_COLOURS);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept(); // never reaches the bar: a press on a glyph starts no drag
        if (event->button() == Qt::LeftButton && m_action)
            m_action();
    }

private:
    std::function<void()> m_action;
};

std::function<void()> or_close(std::function<void()> on_close, QWidget *main)
{
    if (on_close)
        return on_close;
    return [main] { close_main_window(main); };
}

QLabel *title_label(QWidget *bar, const QString &text, const QFont &font)
{
    auto *label = new QLabel(text, bar);
    label->setFont(font);
    label->setStyleSheet(TITLE_COLOURS);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QVBoxLayout *column(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The rim of skyclock and exposcope: a 2-pixel black line, a 2-pixel band of `band`, then a black
// panel that holds everything else. Returns that panel.
NightPanel *rimmed(QWidget *main, const QColor &band)
{
    auto *rim = new NightPanel(main, band, QColor(BLACK), 2);
    column(main)->addWidget(rim);
    auto *inside = new NightPanel(rim, QColor(BLACK));
    auto *layout = column(rim);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(inside);
    return inside;
}

} // namespace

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
    // A press on a button (trailstop's glyphs) is the button's own until the pointer has gone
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

void close_main_window(QWidget *main)
{
    main->close();
}

NightFrame make_skyclock_frame(QWidget *main, const QString &title,
                               std::function<void()> on_minimize, std::function<void()> on_close)
{
    NightFrame f;
    NightPanel *inside = rimmed(main, QColor(PURE_RED));
    auto *layout = column(inside);

    auto *bar = new NightPanel(inside, QColor(BLACK));
    bar->setMinimumHeight(SKYCLOCK_TITLEBAR_HEIGHT);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(0);
    f.title = title_label(bar, title, night_font(QStringLiteral("Helvetica"), 10, true));
    const QFont glyph_font = night_font(QStringLiteral("Helvetica"), 12, true);
    auto *close_glyph = new GlyphLabel(QStringLiteral("\u2715"), bar, or_close(on_close, main));
    auto *min_glyph = new GlyphLabel(QStringLiteral("\u2014"), bar, std::move(on_minimize));
    for (QLabel *glyph : { static_cast<QLabel *>(close_glyph), static_cast<QLabel *>(min_glyph) })
        glyph->setFont(glyph_font);
    close_glyph->setContentsMargins(4, 0, 0, 0);
    row->addWidget(f.title);
    row->addStretch(1);
    row->addWidget(close_glyph);
    row->addSpacing(8);
    row->addWidget(min_glyph);

    f.content = new NightPanel(inside, QColor(BLACK));
    layout->addWidget(bar);
    layout->addWidget(f.content, 1);

    f.bar = bar;
    f.close_glyph = close_glyph;
    f.minimize_glyph = min_glyph;
    f.drag = new TitleDrag(main, DragMethod::NativeWithFallback);
    f.drag->add_source(bar);
    f.drag->add_source(f.title);
    return f;
}

NightFrame make_trailstop_frame(QWidget *main, const QString &title,
                                std::function<void()> on_minimize, std::function<void()> on_close)
{
    NightFrame f;
    auto *ring = new NightPanel(main, QColor(BLACK), QColor(PURE_RED), 2);
    column(main)->addWidget(ring);
    auto *layout = column(ring);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new NightPanel(ring, QColor(BLACK), QColor(PURE_RED), 2);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QFont font = night_font(QStringLiteral("Segoe UI"), 11, true);
    f.title = title_label(bar, title, font);
    f.title->setContentsMargins(10, 0, 10, 0);
    auto glyph = [&](const QString &text, std::function<void()> action) {
        auto *button = new QPushButton(text, bar);
        button->setFlat(true);
        button->setFont(font);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(
                QStringLiteral("QPushButton { %1 padding: 0 2px; min-width: 0; } "
                               "QPushButton:pressed { background-color: %2; color: %3; }")
                        .arg(TITLE_COLOURS, QLatin1String(SELECT_BG), QLatin1String(PURE_RED)));
        QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
            if (action)
                action();
        });
        return button;
    };
    QPushButton *close_glyph = glyph(QStringLiteral("\u2716"), or_close(on_close, main));
    QPushButton *min_glyph = glyph(QStringLiteral("\u2014"), std::move(on_minimize));
    row->addWidget(f.title);
    row->addStretch(1);
    row->addSpacing(5);
    row->addWidget(close_glyph);
    row->addSpacing(10);
    row->addWidget(min_glyph);
    row->addSpacing(5);

    f.content = new NightPanel(ring, QColor(BLACK));
    layout->addWidget(bar);
    layout->addWidget(f.content, 1);

    f.bar = bar;
    f.close_glyph = close_glyph;
    f.minimize_glyph = min_glyph;
    f.drag = new TitleDrag(main, DragMethod::ItemRelative);
    for (QWidget *source :
         { static_cast<QWidget *>(bar), static_cast<QWidget *>(f.title),
           static_cast<QWidget *>(close_glyph), static_cast<QWidget *>(min_glyph) })
        f.drag->add_source(source);
    return f;
}

QWidget *_make_custom_titlebar(QWidget *parent, QWidget *main, const QString &title,
                               std::function<void()> on_minimize, std::function<void()> on_close,
                               NightFrame *frame)
{
    auto *bar = new NightPanel(parent, QColor(BLACK));
    bar->setFixedHeight(EXPOSCOPE_TITLEBAR_HEIGHT);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QLabel *title_text = title_label(bar, title, night_font(QStringLiteral("Segoe UI"), 10, true));
    title_text->setContentsMargins(8, 0, 8, 0);
    title_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored); // as tall as the bar
    const QFont glyph_font = night_font(QStringLiteral("Segoe UI"), 12, true);
    auto *close_glyph = new GlyphLabel(QStringLiteral("\u2716"), bar, or_close(on_close, main));
    auto *min_glyph = new GlyphLabel(QStringLiteral("\u2014"), bar, std::move(on_minimize));
    for (QLabel *glyph : { static_cast<QLabel *>(close_glyph), static_cast<QLabel *>(min_glyph) }) {
        glyph->setFont(glyph_font);
        glyph->setContentsMargins(5, 0, 5, 0);
        glyph->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    }
    row->addWidget(title_text);
    row->addStretch(1);
    row->addWidget(close_glyph);
    row->addWidget(min_glyph);

    auto *separator = new NightPanel(parent, QColor(RED));
    separator->setFixedHeight(2);
    if (auto *layout = qobject_cast<QVBoxLayout *>(parent->layout())) {
        layout->addWidget(bar);
        layout->addWidget(separator);
    }

    auto *drag = new TitleDrag(main, DragMethod::ScreenDelta);
    drag->add_source(bar);
    drag->add_source(title_text);
    if (frame) {
        frame->bar = bar;
        frame->title = title_text;
        frame->close_glyph = close_glyph;
        frame->minimize_glyph = min_glyph;
        frame->drag = drag;
    }
    return bar;
}

NightFrame make_exposcope_frame(QWidget *main, const QString &title, const QString &caption,
                                std::function<void()> on_minimize, std::function<void()> on_close)
{
    NightFrame f;
    NightPanel *inside = rimmed(main, QColor(RED));
    auto *layout = column(inside);
    _make_custom_titlebar(inside, main, title, std::move(on_minimize), std::move(on_close), &f);

    auto *box = new QGroupBox(caption, inside);
    set_night_style(box, "Container.TLabelframe");
    auto *holder = new QVBoxLayout;
    holder->setContentsMargins(10, 10, 10, 10);
    holder->addWidget(box);
    layout->addLayout(holder, 1);
    f.content = box;
    return f;
}

void restyle_native_frame(QWidget *main)
{
    if (winmgr::is_windows()) {
        process_pending_layout(main);
        winmgr::restyle_frameless(static_cast<winmgr::NativeHandle>(main->winId()));
        return;
    }
    make_borderless(main);
}

void make_borderless(QWidget *window)
{
    const Qt::WindowFlags flags = window->windowFlags() | Qt::Window | Qt::FramelessWindowHint;
    QWindow *handle = window->windowHandle();
    if (!handle) {
        if (window->windowFlags() != flags)
            window->setWindowFlags(flags); // not created yet: nothing to re-map
        return;
    }
    // QWidget::setWindowFlags would hide a shown window; tell the native window instead.
    window->overrideWindowFlags(flags);
    handle->setFlags(handle->flags() | Qt::FramelessWindowHint);
}

// Shows every child that was added to a shown widget and never shown or hidden on purpose: Qt
// leaves such a child hidden, where it takes no room in the layout.
static void show_added_children(QWidget *widget)
{
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow())
            continue;
        if (!child->isVisible() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
        if (child->isVisible())
            show_added_children(child);
    }
}

void process_pending_layout(QWidget *widget)
{
    if (widget->isVisible())
        show_added_children(widget);
    if (QLayout *layout = widget->layout())
        layout->activate();
}

QSize screen_size_of(const QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

void center_on_screen(QWidget *win, int w, int h)
{
    process_pending_layout(win);
    const QRect target = centered_on_screen(screen_size_of(win), QSize(w, h));
    // The window keeps this size: a window manager's own resize (a drag with a modifier key on
    // a window without a border) is refused too.
    win->setFixedSize(target.size());
    win->setGeometry(target);
}

void _center_window(QWidget *win)
{
    process_pending_layout(win);
    win->setGeometry(centered_on_screen(screen_size_of(win), win->size()));
}

void _center_to_widget(QWidget *root, QWidget *widget, QSize fallback)
{
    process_pending_layout(widget);
    const QRect target(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    process_pending_layout(root);
    // A window never shown nor sized has no current size of its own.
    const bool sized = root->isVisible() || root->testAttribute(Qt::WA_Resized);
    const QSize current = sized ? root->size() : QSize(0, 0);
    const QSize size = size_or_fallback(current, root->sizeHint(), fallback);
    root->setGeometry(centered_on_rect(target, size));
}

bool apply_window_icon(QWidget *window, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QIcon icon(path);
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return false;
    window->setWindowIcon(icon);
    return true;
}

bool apply_app_icon(QWidget *root, const QString &ico_name)
{
    return apply_window_icon(
            root, resource_path(program_base_dir(), { QStringLiteral("_internal"), ico_name }));
}

} // namespace velmora::night
