#pragma once

// Size and place of a window: pending layout, the screen's size, centring.

#include <QSize>

class QWidget;

namespace velmora::night {

// Lays out what was added to `widget` so that its size hint is current; in a shown widget the
// children added since are shown first, as they would be had they been there when it was shown.
void process_pending_layout(QWidget *widget);
QSize screen_size_of(const QWidget *window); // the screen that holds it
// Centres `win` at w x h and fixes it at that size.
void center_on_screen(QWidget *win, int w, int h);
// Centres `win` at its current size.
void _center_window(QWidget *win);
// Centres `root` on `widget`, at its current size, else its size hint, else `fallback`.
void _center_to_widget(QWidget *root, QWidget *widget, QSize fallback = QSize(800, 600));

} // namespace velmora::night
