#include "window_place.h"

#include "content_scroll.h"
#include "core/geometry.h"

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
    // A scrolled content lies in the scroll area's viewport, outside the window's layout chain:
    // its layout first, then the area asks again for its size.
    // The area sized its content when it took it, so every size the content's layouts keep is
    // asked for again.
    for (ContentScroll *scroll : widget->findChildren<ContentScroll *>()) {
        if (QWidget *content = scroll->widget()) {
            for (QWidget *child : content->findChildren<QWidget *>())
                child->updateGeometry();
            content->updateGeometry();
            if (content->layout())
                content->layout()->activate();
        }
        // Up to the window: each layout on the way asks again too.
        for (QWidget *up = scroll; up && up != widget && !up->isWindow(); up = up->parentWidget())
            up->updateGeometry();
    }
    if (QLayout *layout = widget->layout())
        layout->activate();
}

namespace {

bool is_fixed(const QWidget *win)
{
    return win->minimumSize() == win->maximumSize();
}

} // namespace

void place_in_work_area(QWidget *win, QRect wanted, bool fixed)
{
    auto *scroll = win->findChild<ContentScroll *>();
    // A fixed window's maximum is its old size; any other scrolls above its maximum too.
    const QSize most = fixed ? QSize(NO_SIZE_LIMIT, NO_SIZE_LIMIT) : win->maximumSize();
    const WindowFit fit
            = fit_in_work_area(wanted, work_area_of(win), scroll ? scroll->bar_extent() : 0, most);
    if (scroll) {
        scroll->set_scrolling(fit.scroll_x, fit.scroll_y);
        process_pending_layout(win);
    }
    // The window keeps this size: a window manager's own resize (a drag with a modifier key on
    // a window without a border) is refused too.
    if (fixed)
        win->setFixedSize(fit.rect.size());
    else
        win->setMinimumSize(win->minimumSize().boundedTo(fit.rect.size()));
    win->setGeometry(fit.rect);
}

void center_in_work_area(QWidget *win, QSize size, bool fixed)
{
    process_pending_layout(win);
    QScreen *screen = screen_of(win);
    const QRect on = screen ? screen->geometry() : QRect();
    place_in_work_area(win, centered_on_screen(on.size(), size).translated(on.topLeft()), fixed);
}

void keep_in_work_area(QWidget *win)
{
    QRect wanted = win->geometry();
    auto *scroll = win->findChild<ContentScroll *>();
    if (scroll && scroll->widget() && (scroll->scrolls_across() || scroll->scrolls_down())) {
        // The size the window would have without scrolling: its content whole, without bars, at
        // the place that gives back the same window where it still has to scroll.
        const QSize content
                = scroll->widget()->sizeHint().expandedTo(scroll->widget()->minimumSizeHint());
        const int bar = scroll->bar_extent();
        // Less the area and its bars, plus the whole content, on a scrolling axis; less the
        // other axis' bar on the other.
        const QSize chrome = wanted.size() - scroll->size();
        const QSize whole(scroll->scrolls_across() ? chrome.width() + content.width()
                                                   : wanted.width() - bar,
                          scroll->scrolls_down() ? chrome.height() + content.height()
                                                 : wanted.height() - bar);
        // The placing grows the window by a bar on a scrolling axis and cuts it back about its
        // centre: start where that gives back the window's own corner.
        const QSize grown
                = whole
                  + QSize(scroll->scrolls_down() ? bar : 0, scroll->scrolls_across() ? bar : 0);
        const QPoint at = wanted.topLeft()
                          + QPoint(floor_half(grown.width() - whole.width())
                                           - floor_half(grown.width() - wanted.width()),
                                   floor_half(grown.height() - whole.height())
                                           - floor_half(grown.height() - wanted.height()));
        wanted = QRect(at, whole);
    }
    const bool fixed = is_fixed(win);
    if (scroll)
        scroll->set_scrolling(false, false);
    place_in_work_area(win, wanted, fixed);
}

void center_on_screen(QWidget *win, int w, int h)
{
    center_in_work_area(win, QSize(w, h), true);
}

void _center_window(QWidget *win)
{
    process_pending_layout(win);
    center_in_work_area(win, win->size(), is_fixed(win));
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
    place_in_work_area(root, centered_on_rect(target, size), is_fixed(root));
}

} // namespace velmora::night
