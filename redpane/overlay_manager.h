#pragma once

#include "fullscreen_overlay.h"

#include <QList>
#include <QRect>
#include <QVector>

#include <memory>
#include <vector>

class QGuiApplication;

namespace velmora::redpane {

// Owns one overlay per screen and passes every change to all of them.
class OverlayManager
{
public:
    explicit OverlayManager(QGuiApplication *app);
    ~OverlayManager();
    OverlayManager(const OverlayManager &) = delete;
    OverlayManager &operator=(const OverlayManager &) = delete;

    void create_overlays();
    // One overlay per rectangle, in order; create_overlays passes the screens' geometries.
    void create_overlays_for(const QVector<QRect> &screen_geometries);
    void destroy_overlays();
    void set_visible(bool on);
    void raise_all();

    // Calls one setter of FullscreenOverlay with `value` on every overlay, in list order.
    template<typename T, typename V> void apply(void (FullscreenOverlay::*setter)(T), V value)
    {
        for (auto &overlay : overlays)
            (overlay.get()->*setter)(value);
    }

    QGuiApplication *app;
    std::vector<std::unique_ptr<FullscreenOverlay>> overlays;
};

} // namespace velmora::redpane
