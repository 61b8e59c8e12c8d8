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

    // The window's widgets, built by the constructor.
    struct Controls
    {
        QLabel *title_label = nullptr;
        QPushButton *collapse_button = nullptr; // "_"
        QPushButton *close_button = nullptr; // "X"
        QFrame *content_frame = nullptr; // the sliders, hidden while collapsed
        QSlider *contrast_slider = nullptr;
        QSlider *red_saturation_slider = nullptr;
        QSlider *red_brightness_slider = nullptr;
        QSlider *opacity_slider = nullptr;
        // The tray's context menu, also built where no tray exists so that it can be inspected.
        QMenu *tray_menu = nullptr;
    };

    // Reads the settings file at `settings_path`, applies it to the overlays and shows the window.
    ControlWindow(OverlayManager *manager, const QString &settings_path);

    // What the keys, the title buttons and the tray menu do.
    void save_settings(); // Control+S
    void apply_preset(const Preset &values);
    void toggle_overlay(); // F9
    void toggle_collapse(); // F10, "_"
    // Shows the control window above the overlays and gives it the keyboard.
    void bring_to_front();

    const Controls &controls() const { return _controls; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _load_settings();
    void _apply_all_from_settings();
    void _build_ui();
    void _create_shortcuts();
    void _sync_sliders_from_overlays();
    void _build_tray_menu();
    void _setup_tray();

    void _on_contrast(int val);
    void _on_red_sat(int val);
    void _on_red_brt(int val);
    void _on_opacity(int val);

    OverlayManager *_mgr;
    QString _settings_path;
    bool _collapsed = false;
    int _full_width = 300;
    int _full_height = FULL_HEIGHT;
    std::optional<QPoint> _drag_pos;
    bool _visible_enabled = true;
    redpane::StoredSettings _settings;
    // False while a settings file that did not read could not be kept aside: it is not written
    // over then, so nothing the user wrote is lost.
    bool _may_write_settings = true;

    Controls _controls;
    QSystemTrayIcon *_tray = nullptr;
};

// The title buttons' style sheet: black, red glyph; a night-safe hover; a red focus ring.
QString title_button_style();

// What an assistive tool hears for the "_" button: what pressing it does.
QString toggle_button_name(bool collapsed);

// The settings file beside the program, or in the per-user folder when the program's folder cannot
// be written (redpane::settings_file_path).
QString default_settings_path();

} // namespace velmora::redpane
