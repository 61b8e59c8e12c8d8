#include "dock.h"

#include "borderless.h"
#include "core/dock_geometry.h"
#include "dock_icons.h"
#include "night_frame.h"
#include "night_startup.h"
#include "palette.h"
#include "press_label.h"
#include "window_fade.h"
#include "window_place.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace velmora::night {

namespace {

// The screen that holds `win`'s window, found by its place (also while it is hidden, as during a
// restore): the dock bar's work area and the restore shield come from the same screen. Without a
// window, the primary screen.
QScreen *screen_of(const QWidget *win)
{
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!win || !primary)
        return primary;
    std::vector<QScreen *> order { primary };
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            order.push_back(screen);
    }
    std::vector<QRect> rects;
    for (QScreen *screen : order)
        rects.push_back(screen->geometry());
    const QRect held = screen_holding(rects, win->window()->frameGeometry());
    for (QScreen *screen : order) {
        if (screen->geometry() == held)
            return screen;
    }
    return primary;
}

QString colours(const char *background, const char *text = nullptr)
{
    QString sheet = QStringLiteral("background-color: %1; border: none;").arg(background);
    if (text)
        sheet += QStringLiteral(" color: %1;").arg(text);
    return sheet;
}

// A widget coloured before it is first shown, so that not one frame shows the default look.
void colour(QWidget *w, const char *background, const char *text = nullptr)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(background));
    if (text)
        pal.setColor(QPalette::WindowText, QColor(text));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    w->setStyleSheet(colours(background, text));
}

// Press, drag and release on the bar's parts, the glyph's hover colour and Escape.
class DockBarInput : public QObject
{
public:
    DockBarInput(QWidget *bar, QWidget *main, QWidget *glyph, bool borderless)
        : QObject(bar)
        , _bar(bar)
        , _main(main)
        , _glyph(glyph)
        , _borderless(borderless)
    { }

    void watch(QWidget *w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool on_glyph = watched == _glyph;
        // The bar itself receives what lands on its 1-pixel rim: no drag source, no restore.
        const bool on_rim = watched == _bar;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (on_rim || e->button() != Qt::LeftButton)
                return false;
            // The glyph restores on release but never moves the bar.
            _dragging = !on_glyph;
            _offset = e->globalPos() - _bar->pos();
            return true;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (on_rim)
                return false;
            if (_dragging && (e->buttons() & Qt::LeftButton))
                _bar->move(e->globalPos() - _offset);
            return _dragging;
        }
        case QEvent::MouseButtonRelease: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (on_rim || e->button() != Qt::LeftButton)
                return false;
            _dragging = false;
            restore();
            return true;
        }
        case QEvent::Close:
            if (watched != _bar)
                return false;
            // Closing the bar (the window manager's close, Alt+F4) ends the program as the close
            // glyph would; the bar alone going would leave nothing on screen.
            event->ignore();
            end_program();
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                restore();
                return true;
            }
            return false;
        case QEvent::Enter:
            if (on_glyph)
                _glyph->setStyleSheet(colours(BG, RED_DIM));
            return false;
        case QEvent::Leave:
            if (on_glyph)
                _glyph->setStyleSheet(colours(BG, RED));
            return false;
        default:
            return false;
        }
    }

private:
    void end_program()
    {
        if (!_main)
            return;
        QPointer<QWidget> main = _main;
        QTimer::singleShot(0, main, [main] {
            if (main)
                close_main_window(main);
        });
    }

    // The bar goes away during the restore; it is not destroyed from inside its own event.
    void restore()
    {
        if (!_main)
            return;
        QPointer<QWidget> main = _main;
        QPointer<QWidget> bar = _bar;
        const bool borderless = _borderless;
        QTimer::singleShot(0, main, [main, bar, borderless] {
            if (bar)
                restore_from_dock(main, bar, borderless);
        });
    }

    QWidget *_bar;
    QPointer<QWidget> _main;
    QWidget *_glyph;
    bool _borderless;
    bool _dragging = false;
    QPoint _offset;
};

QWidget *make_bar(QWidget *main, const DockOptions &options, const QString &title)
{
    auto *bar = new QWidget(main, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                          | Qt::NoDropShadowWindowHint);
    bar->setObjectName(DOCK_BAR_NAME);
    colour(bar, TITLE_DARK_RED);
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setGeometry(_dock_geometry(main, options.geometry));
    bar->setFixedSize(options.geometry.width, options.geometry.height);

    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *rim = new QFrame(bar);
    colour(rim, RED);
    outer->addWidget(rim);
    auto *rim_layout = new QVBoxLayout(rim);
    rim_layout->setContentsMargins(1, 1, 1, 1);
    auto *inner = new QFrame(rim);
    colour(inner, BG);
    rim_layout->addWidget(inner);

    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *icon_holder = new QWidget(inner);
    colour(icon_holder, BG);
    auto *icon_layout = new QHBoxLayout(icon_holder);
    icon_layout->setContentsMargins(8, 7, 8, 7);
    QWidget *icon = draw_dock_icon(options.icon, icon_holder);
    row->addWidget(icon_holder);

    auto *label = new QLabel(title, inner);
    label->setObjectName(DOCK_TITLE_NAME);
    label->setFont(QFont(QStringLiteral("Consolas"), 11, QFont::Bold));
    colour(label, BG, RED);
    label->setContentsMargins(8, 0, 8, 0);
    row->addWidget(label);
    row->addStretch(1);

    // The restore glyph: the mouse is DockBarInput's; assistive tools press it as a button.
    QPointer<QWidget> restored(main);
    QPointer<QWidget> bar_ref(bar);
    const bool borderless = options.borderless_on_restore;
    auto *glyph = new PressLabel(
            QStringLiteral("\u25A1"), inner,
            [restored, bar_ref, borderless] {
                QTimer::singleShot(0, restored, [restored, bar_ref, borderless] {
                    if (restored && bar_ref)
                        restore_from_dock(restored, bar_ref, borderless);
                });
            },
            false);
    glyph->setAccessibleName(QStringLiteral("Restore"));
    glyph->setObjectName(DOCK_GLYPH_NAME);
    glyph->setFont(QFont(QStringLiteral("Consolas"), 12, QFont::Bold));
    colour(glyph, BG, RED);
    glyph->setContentsMargins(8, 0, 8, 0);
    glyph->setAttribute(Qt::WA_Hover, true);
    row->addWidget(glyph);

    auto *input = new DockBarInput(bar, main, glyph, options.borderless_on_restore);
    for (QWidget *w : std::initializer_list<QWidget *> { inner, label, icon_holder, icon, glyph })
        input->watch(w);
    input->watch(bar);

    return bar;
}

} // namespace

namespace {

// user32 answers in the screen's own pixels; Qt places windows in device-independent ones, which
// differ where the desktop is scaled (at 200 % one is two across). Screens keep their origin.
QRect from_native(const QRect &native, const QWidget *win)
{
    QScreen *screen = screen_of(win);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    if (scale == 1.0)
        return native;
    const QPoint origin = screen->geometry().topLeft();
    const QPoint top_left = origin + (native.topLeft() - origin) / scale;
    const QPoint bottom_right
            = origin
              + (native.topLeft() + QPoint(native.width(), native.height()) - origin) / scale;
    return QRect(top_left, bottom_right - QPoint(1, 1));
}

} // namespace

winmgr::WorkArea _work_area(const QWidget *win)
{
    if (winmgr::is_windows()) {
        if (const auto area = winmgr::work_area()) {
            const QRect r = from_native(
                    QRect(QPoint(area->left, area->top), QPoint(area->right - 1, area->bottom - 1)),
                    win);
            return { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
        }
    }
    QScreen *screen = screen_of(win);
    if (!screen)
        return {};
    const QRect r = screen->availableGeometry();
    return { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
}

winmgr::VirtualScreen _virtual_screen_rect(const QWidget *win)
{
    if (winmgr::is_windows()) {
        if (const auto v = winmgr::virtual_screen()) {
            const QRect r = from_native(QRect(v->left, v->top, v->width, v->height), win);
            return { r.left(), r.top(), r.width(), r.height() };
        }
    }
    // Elsewhere the whole of the screen that holds the window, not the desktop that spans every
    // screen.
    QScreen *screen = screen_of(win);
    if (!screen)
        return {};
    const QRect r = screen->geometry();
    return { r.left(), r.top(), r.width(), r.height() };
}

QRect _dock_geometry(const QWidget *win, const DockConstants &dock)
{
    const winmgr::WorkArea area = _work_area(win);
    return dock_geometry(WorkArea { area.left, area.top, area.right, area.bottom }, dock);
}

QWidget *make_restore_shield(QWidget *parent)
{
    const winmgr::VirtualScreen v = _virtual_screen_rect(parent);
    QWidget *shield = make_black_window(parent, QRect(v.left, v.top, v.width, v.height));
    shield->setObjectName(RESTORE_SHIELD_NAME);
    shield->show();
    shield->raise();
    return shield;
}

void kill_shield(QPointer<QWidget> shield)
{
    if (shield)
        delete shield.data();
}

QWidget *minimize_to_dock(QWidget *main, QPointer<QWidget> &dock_bar, const DockOptions &options,
                          const QString &title)
{
    if (!main)
        return nullptr;
    main->hide();
    if (dock_bar)
        return dock_bar;
    QWidget *bar = make_bar(main, options, title);
    bar->show();
    bar->raise();
    dock_bar = bar;
    return bar;
}

WindowFade *restore_from_dock(QWidget *main, QPointer<QWidget> bar, bool borderless)
{
    if (!main)
        return nullptr;
    QWidget *shield = make_restore_shield(main);
    main->setWindowOpacity(0.0);
    if (bar)
        delete bar.data();
    // Made borderless while still hidden: a flag change on a shown window would map it again.
    if (borderless)
        make_borderless(main);
    main->show();
    process_pending_layout(main);
    // Back inside the work area, also where it was dragged out or the screen changed meanwhile.
    keep_in_work_area(main);
    main->raise();
    main->activateWindow();

    // 1.0, 0.95 ... 0.05, then 0.0 and gone.
    std::vector<double> opacities = shield_opacities();
    opacities.push_back(0.0);
    auto *shield_fade = new WindowFade(shield, std::move(opacities), SHIELD_STEP_MS);
    QPointer<QWidget> restored(main);
    QPointer<WindowFade> fade_ref(shield_fade);
    QTimer::singleShot(SHIELD_DELAY_MS, main, [restored, fade_ref] {
        restored->setWindowOpacity(1.0);
        if (fade_ref)
            fade_ref->start();
    });
    return shield_fade;
}

} // namespace velmora::night
