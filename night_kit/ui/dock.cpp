/*
 * Swaps a main window for a small always-on-top bar and brings it back from there.
 * minimize_to_dock hides the window and builds the bar, or returns the one still alive; an event
 * filter on the bar's parts handles dragging and queues the restore or the program's end.
 * restore_from_dock covers the screen area with a black shield, deletes the bar and shows the
 * window transparent, then after a delay makes it opaque and fades the shield. The queued steps
 * hold QPointers, because a bar or window may be gone when they run.
 */
#include "dock.h"

#include "borderless.h"
#include "core/dock_geometry.h"
#include "dock_icons.h"
#include "night_frame.h"
#include "night_startup.h"
#include "palette.h"
#include "press_label.h"
#include "screens.h"
#include "window_fade.h"
#include "window_place.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace velmora::night {

namespace {

// The rules have no selector, so they also reach child widgets until a child sets a sheet of its
// own.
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
            // Where in the bar it was gripped: a press at (130, 50) on a bar at (100, 40) stores
            // (30, 10), and a move to (200, 90) then puts the bar at (170, 80).
            _offset = e->globalPos() - _bar->pos();
            return true;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (on_rim)
                return false;
            if (_dragging && (e->buttons() & Qt::LeftButton))
                _bar->move(e->globalPos() - _offset);
            // A move over the glyph is left to the label, since a press there never starts a drag.
            return _dragging;
        }
        case QEvent::MouseButtonRelease: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (on_rim || e->button() != Qt::LeftButton)
                return false;
            // A left release restores the window whether or not the bar was moved since the press.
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
            // A close event starts out accepted, so without the ignore above the bar would close
            // before the program's end is handled.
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
                _glyph->setStyleSheet(colours(BLACK, RED_ACCENT));
            return false;
        case QEvent::Leave:
            if (on_glyph)
                _glyph->setStyleSheet(colours(BLACK, RED));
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
        // Queued so that the bar's close event is finished first: the bar is a child of main and
        // would be destroyed with it. As the timer's context, main also cancels the call if it
        // goes before then.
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
        // The lambda takes copies instead of `this`, because the filter is a child of the bar and
        // is deleted with it. If two restores get queued, the first deletes the bar and the second
        // finds it null and does nothing.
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
    // A child of main, so destroyed with it, yet a window of its own, so it stays visible while
    // main is hidden.
    auto *bar = new QWidget(main, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                          | Qt::NoDropShadowWindowHint);
    bar->setObjectName(DOCK_BAR_NAME);
    colour(bar, PRESSED_BG);
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setGeometry(_dock_geometry(main, options.geometry));
    // The fixed size keeps a long title from widening the bar.
    bar->setFixedSize(options.geometry.width, options.geometry.height);

    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *rim = new QFrame(bar);
    colour(rim, RED);
    outer->addWidget(rim);
    // The red frame shows only as this 1-pixel margin around the black one. It is not watched
    // itself: a press on it passes up to the bar, where the filter lets it go.
    auto *rim_layout = new QVBoxLayout(rim);
    rim_layout->setContentsMargins(1, 1, 1, 1);
    auto *inner = new QFrame(rim);
    colour(inner, BLACK);
    rim_layout->addWidget(inner);

    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *icon_holder = new QWidget(inner);
    colour(icon_holder, BLACK);
    auto *icon_layout = new QHBoxLayout(icon_holder);
    icon_layout->setContentsMargins(8, 7, 8, 7);
    QWidget *icon = draw_dock_icon(options.icon, icon_holder);
    row->addWidget(icon_holder);

    auto *label = new QLabel(title, inner);
    label->setObjectName(DOCK_TITLE_NAME);
    label->setFont(QFont(QStringLiteral("Consolas"), 11, QFont::Bold));
    colour(label, BLACK, RED);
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
                // Queued for the same reason as in DockBarInput: the restore deletes the bar and
                // this label with it, which must not happen inside the label's own callback.
                QTimer::singleShot(0, restored, [restored, bar_ref, borderless] {
                    if (restored && bar_ref)
                        restore_from_dock(restored, bar_ref, borderless);
                });
            },
            false);
    glyph->setAccessibleName(QStringLiteral("Restore"));
    glyph->setObjectName(DOCK_GLYPH_NAME);
    glyph->setFont(QFont(QStringLiteral("Consolas"), 12, QFont::Bold));
    colour(glyph, BLACK, RED);
    glyph->setContentsMargins(8, 0, 8, 0);
    glyph->setAttribute(Qt::WA_Hover, true);
    row->addWidget(glyph);

    auto *input = new DockBarInput(bar, main, glyph, options.borderless_on_restore);
    for (QWidget *w : std::initializer_list<QWidget *> { inner, label, icon_holder, icon, glyph })
        input->watch(w);
    // The bar is watched for its close event and for Escape while it has the focus.
    input->watch(bar);

    return bar;
}

} // namespace

QRect _dock_geometry(const QWidget *win, const DockConstants &dock)
{
    return dock_geometry(dock_work_area(win), dock);
}

QWidget *make_restore_shield(QWidget *parent)
{
    QWidget *shield = make_black_window(parent, shield_area(parent));
    shield->setObjectName(RESTORE_SHIELD_NAME);
    shield->show();
    shield->raise();
    return shield;
}

// Does nothing if the shield is already gone. The delete is immediate, so this must not be called
// from one of the shield's own event handlers.
void kill_shield(QPointer<QWidget> shield)
{
    if (shield)
        delete shield.data();
}

// `dock_bar` is the caller's and must be kept between calls: it turns null when a restore deletes
// the bar, and the next call then builds a new one. While a bar exists it is returned as it is,
// and `options` and `title` are not used.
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

// Deletes the bar at once, so code running inside an event of the bar must queue this call. The
// fade it returns has not started yet; without a main window it returns null.
WindowFade *restore_from_dock(QWidget *main, QPointer<QWidget> bar, bool borderless)
{
    if (!main)
        return nullptr;
    QWidget *shield = make_restore_shield(main);
    // Transparent before it is shown, so that its first frames are not seen while it is laid out
    // and moved.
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
    // The window turns opaque before the fade starts, so the thinning shield uncovers a visible
    // window. `restored` needs no check, as the timer does not fire once main is destroyed; the
    // fade can go earlier and is checked.
    QTimer::singleShot(SHIELD_DELAY_MS, main, [restored, fade_ref] {
        restored->setWindowOpacity(1.0);
        if (fade_ref)
            fade_ref->start();
    });
    return shield_fade;
}

} // namespace velmora::night
