#include "window_place.h"

#include "core/geometry.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace velmora::night {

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

} // namespace velmora::night
