/*
 * Keeps one overlay window for each screen geometry read when create_overlays runs, and rebuilds,
 * shows, raises or closes them as a group through one shared list.
 */
#include "overlay_manager.h"

#include <QGuiApplication>
#include <QScreen>

namespace velmora::redpane {

OverlayManager::OverlayManager(QGuiApplication *application)
    : app(application)
{
    create_overlays();
}

OverlayManager::~OverlayManager()
{
    destroy_overlays();
}

void OverlayManager::create_overlays()
{
    QVector<QRect> geometries;
    for (QScreen *screen : app->screens())
        geometries.append(screen->geometry());
    create_overlays_for(geometries);
}

void OverlayManager::create_overlays_for(const QVector<QRect> &screen_geometries)
{
    // The old set goes first, so a repeated call replaces the overlays instead of laying a second
    // tint over each screen.
    destroy_overlays();
    for (const QRect &geometry : screen_geometries)
        overlays.push_back(std::make_unique<FullscreenOverlay>(geometry));
}

void OverlayManager::destroy_overlays()
{
    for (auto &overlay : overlays)
        overlay->close();
    overlays.clear();
}

void OverlayManager::set_visible(bool on)
{
    for (auto &overlay : overlays)
        overlay->setVisible(on);
}

void OverlayManager::raise_all()
{
    for (auto &overlay : overlays)
        overlay->raise();
}

} // namespace velmora::redpane
