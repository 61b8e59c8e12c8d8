#pragma once

#include <QWidget>

namespace velmora::redpane {

// One translucent, click-through, always-on-top window over a whole screen: a black dimming
// layer and, over it, a red tint layer.
class FullscreenOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit FullscreenOverlay(const QRect &screen_geometry);

    // The setters store their value unbounded; a strength of 0 or below paints nothing.
    void update_contrast(int a);
    void update_red_saturation(int a);
    void update_red_brightness(int v);
    void update_global_opacity(double op);

    int contrast_alpha = 63;
    int red_alpha = 100;
    int red_brightness = 255;
    double global_opacity = 1.0;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Makes the widget's native window transparent to pointer input and focus (Windows only; Qt's
// input-transparency flags do the work elsewhere).
void make_window_click_through(QWidget *widget);

extern const bool IS_WINDOWS;

} // namespace velmora::redpane
