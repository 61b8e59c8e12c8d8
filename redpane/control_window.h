#pragma once

#include "redpane_settings.h"

#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSystemTrayIcon;

namespace velmora::redpane {

class OverlayManager;

// One tray preset: the three strengths and the overlay opacity.
struct Preset
{
    const char *name;
    int contrast;
    int red_saturation;
    int red_brightness;
    double opacity;
};

inline constexpr Preset PRESETS[] = {
    { "Dark Site", 32, 90, 255, 1.0 },
    { "Moderate", 64, 110, 255, 0.9 },
    { "Indoor", 96, 140, 255, 0.8 },
};

// The small always-on-top window that steers the overlays: title strip, four sliders, tray menu,
// shortcuts, and the settings file written on every change.
class ControlWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TITLEBAR_HEIGHT = 30;
    static constexpr int FULL_HEIGHT = 270;

    ControlWindow(OverlayManager *manager, const QString &settings_path);

    void load_settings();
    void save_settings();
    void apply_preset(const Preset &values);
    void toggle_overlay();
    void toggle_collapse();
    // Shows the control window above the overlays and gives it the keyboard.
    void bring_to_front();

    void on_contrast(int val);
    void on_red_sat(int val);
    void on_red_brt(int val);
    void on_opacity(int val);

    // The tray's context menu, also built where no tray exists so that it can be inspected.
    QMenu *tray_menu() const { return _tray_menu; }

    OverlayManager *mgr;
    QString settings_path;
    bool collapsed = false;
    int full_width = 300;
    int full_height = FULL_HEIGHT;
    std::optional<QPoint> _drag_pos;
    bool visible_enabled = true;
    redpane::StoredSettings settings;
    // False while a settings file that did not read could not be kept aside: it is not written
    // over then, so nothing the user wrote is lost.
    bool _may_write_settings = true;

    QLabel *lbl_title = nullptr;
    QPushButton *btn_toggle = nullptr;
    QPushButton *btn_close = nullptr;
    QFrame *content = nullptr;
    QSlider *slider_contrast = nullptr;
    QSlider *slider_red_sat = nullptr;
    QSlider *slider_red_brt = nullptr;
    QSlider *slider_opacity = nullptr;
    QSystemTrayIcon *tray = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _apply_all_from_settings();
    void _build_ui();
    void _create_shortcuts();
    void _sync_sliders_from_overlays();
    void _build_tray_menu();
    void _setup_tray();

    QMenu *_tray_menu = nullptr;
};

// The title buttons' style sheet: black, red glyph; a night-safe hover; a red focus ring.
QString title_button_style();

// What an assistive tool hears for the "_" button: what pressing it does.
QString toggle_button_name(bool collapsed);

// The settings file beside the program, or in the per-user folder when the program's folder cannot
// be written (redpane::settings_file_path).
QString default_settings_path();

} // namespace velmora::redpane
