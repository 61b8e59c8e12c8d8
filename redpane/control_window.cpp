#include "control_window.h"

#include "core/json_file.h"
#include "core/resource_path.h"
#include "overlay_manager.h"
#include "redpane_look.h"
#include "x11_focus.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWindow>

namespace velmora::redpane {

namespace {

const char *const WINDOW_STYLE = "background-color: black; color: red;";
// Black in every state but two: under the pointer the glyph takes the brightest night-safe red on
// a dark red fill; with the keyboard it keeps black inside the red focus ring (Fusion would fill
// it with its own focus colour).
} // namespace

QString title_button_style()
{
    const QString hover = QColor(255, look::HOVER_CHANNEL, look::HOVER_CHANNEL).name();
    return QStringLiteral(
                   "QPushButton { background: black; color: red; border: none; outline: none; } "
                   "QPushButton:focus { background: black; border: 1px solid red; } "
                   "QPushButton:hover { background: %1; color: %2; } "
                   "QPushButton:pressed { background: %1; color: red; }")
            .arg(QLatin1String(look::HOVER_BG), hover);
}

namespace {

// The tray menu: red on black with a red outline, the current row (keys or pointer) in a dark red
// fill inside a red ring, so that Return's target can be seen.
QString menu_style()
{
    return QStringLiteral("QMenu { background: black; color: red; border: 1px solid red; "
                          "padding: 2px; } "
                          "QMenu::item { padding: 3px 20px 3px 12px; border: 1px solid black; } "
                          "QMenu::item:selected { background: %1; color: red; "
                          "border: 1px solid red; } "
                          "QMenu::item:disabled { color: #800000; } "
                          "QMenu::separator { height: 1px; background: #800000; margin: 3px 6px; }")
            .arg(QLatin1String(look::CURRENT_ROW_BG));
}

const char *const SLIDER_STYLE = "QSlider:focus { border: 1px solid red; }"
                                 "QSlider::groove:horizontal { height: 6px; background: black; }"
                                 "QSlider::sub-page:horizontal { background: red; }"
                                 "QSlider::add-page:horizontal { background: black; }"
                                 "QSlider::handle:horizontal { background: red; width: 12px; "
                                 "margin: -3px 0; }";

QSlider *make_slider(int maximum)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, maximum);
    slider->setStyleSheet(SLIDER_STYLE);
    return slider;
}

Qt::WindowFlags control_flags()
{
    Qt::WindowFlags flags = Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint;
    // On X11 the overlays bypass the window manager, and a managed window is never stacked above
    // such windows; the control window bypasses it as well, so that it can lie above them.
    if (!IS_WINDOWS)
        flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

} // namespace

QString toggle_button_name(bool collapsed)
{
    return collapsed ? QStringLiteral("Expand controls") : QStringLiteral("Collapse controls");
}

QString default_settings_path()
{
    return redpane::settings_file_path(
            velmora::program_base_dir(),
            [](const char *name) { return qEnvironmentVariable(name); }, QDir::homePath());
}

ControlWindow::ControlWindow(OverlayManager *manager, const QString &path)
    : QWidget(nullptr, control_flags())
    , _mgr(manager)
    , _settings_path(path)
{
    setWindowTitle("velmora - redpane");
    setStyleSheet(WINDOW_STYLE);
    // Focus marks (and anything else drawn in the highlight colour) are red, not the style's blue.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Highlight, Qt::red);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(palette);
    setWindowOpacity(look::WINDOW_OPACITY);

    _load_settings();
    _apply_all_from_settings();

    setFixedSize(_full_width, _full_height);
    _build_ui();

    connect(_controls.contrast_slider, &QSlider::valueChanged, this, &ControlWindow::_on_contrast);
    connect(_controls.red_saturation_slider, &QSlider::valueChanged, this,
            &ControlWindow::_on_red_sat);
    connect(_controls.red_brightness_slider, &QSlider::valueChanged, this,
            &ControlWindow::_on_red_brt);
    connect(_controls.opacity_slider, &QSlider::valueChanged, this, &ControlWindow::_on_opacity);

    if (QScreen *primary = QGuiApplication::primaryScreen())
        move((primary->geometry().width() - _full_width) / 2, 0);

    _create_shortcuts();
    // The sync comes after the connections on purpose: every slider it moves writes the file, so a
    // start always leaves a complete settings file behind.
    _sync_sliders_from_overlays();
    _build_tray_menu();
    _setup_tray();
    _controls.contrast_slider->setFocus(Qt::OtherFocusReason);
    show();
    if (!IS_WINDOWS) {
        // A window the window manager does not handle is not given the keyboard on a click by
        // anyone else: take it on every press.
        windowHandle()->installEventFilter(this);
    }
}

void ControlWindow::_load_settings()
{
    _settings = {};
    _may_write_settings = true;
    const QFileInfo info(_settings_path);
    if (!info.exists())
        return;
    // Only a regular file is read (a FIFO would hold the start until someone writes to it) and
    // only a readable one; anything else is left as it is and the defaults are used.
    QFile file(_settings_path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        _may_write_settings = false; // cannot be kept aside: leave it as it is
        return;
    }
    const QByteArray bytes = file.readAll();
    if (redpane::is_unreadable_settings(bytes)) {
        // The defaults will replace it at start; keep what the user wrote beside it first.
        _may_write_settings = velmora::write_file_atomic(
                _settings_path + QLatin1String(redpane::UNREADABLE_SUFFIX), bytes);
    }
    _settings = redpane::parse_settings(bytes);
}

void ControlWindow::save_settings()
{
    if (!_may_write_settings)
        return;
    // A folder without write access loses the write silently; the sliders work on.
    const Controls &c = _controls;
    velmora::write_file_atomic(_settings_path,
                               redpane::serialize_settings(
                                       c.contrast_slider->value(), c.red_saturation_slider->value(),
                                       c.red_brightness_slider->value(), c.opacity_slider->value(),
                                       _visible_enabled));
}

void ControlWindow::_apply_all_from_settings()
{
    const redpane::Settings s = redpane::with_defaults(_settings);
    _mgr->apply(&FullscreenOverlay::update_contrast, s.contrast);
    _mgr->apply(&FullscreenOverlay::update_red_saturation, s.red_saturation);
    _mgr->apply(&FullscreenOverlay::update_red_brightness, s.red_brightness);
    _mgr->apply(&FullscreenOverlay::update_global_opacity, s.opacity);
    _mgr->set_visible(s.visible);
    _visible_enabled = s.visible;
}

void ControlWindow::_build_ui()
{
    auto *main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);

    auto *title_strip = new QFrame;
    title_strip->setFixedHeight(TITLEBAR_HEIGHT);
    title_strip->setStyleSheet("background-color: black;");
    auto *title_layout = new QHBoxLayout(title_strip);
    title_layout->setContentsMargins(5, 0, 5, 0);
    title_layout->setSpacing(5);

    _controls.title_label = new QLabel(QString::fromUtf8("velmora \u2014 redpane"));
    _controls.title_label->setStyleSheet("color: red; font-weight: bold;");
    _controls.title_label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    _controls.collapse_button = new QPushButton("_");
    _controls.close_button = new QPushButton("X");
    for (QPushButton *button : { _controls.collapse_button, _controls.close_button }) {
        button->setFixedSize(20, 20);
        button->setStyleSheet(title_button_style());
        button->setFocusPolicy(Qt::TabFocus); // a click leaves the keyboard where it was
    }
    // The glyphs say little to an assistive tool: it hears what they do instead.
    _controls.collapse_button->setAccessibleName(toggle_button_name(false));
    _controls.close_button->setAccessibleName(QStringLiteral("Close"));
    for (QPushButton *button : { _controls.collapse_button, _controls.close_button })
        button->installEventFilter(this);
    connect(_controls.collapse_button, &QPushButton::clicked, this,
            &ControlWindow::toggle_collapse);
    connect(_controls.close_button, &QPushButton::clicked, qApp, &QApplication::quit);
    title_layout->addWidget(_controls.title_label);
    title_layout->addStretch();
    title_layout->addWidget(_controls.collapse_button);
    title_layout->addWidget(_controls.close_button);

    _controls.content_frame = new QFrame;
    _controls.content_frame->setStyleSheet("background-color: black;");
    auto *content_layout = new QVBoxLayout(_controls.content_frame);
    content_layout->setContentsMargins(10, 10, 10, 10);
    content_layout->setSpacing(10);
    _controls.contrast_slider = make_slider(255);
    _controls.red_saturation_slider = make_slider(255);
    _controls.red_brightness_slider = make_slider(255);
    _controls.opacity_slider = make_slider(100);
    const std::pair<const char *, QSlider *> rows[] = {
        { "Contrast (black level):", _controls.contrast_slider },
        { "Red Saturation / Intensity:", _controls.red_saturation_slider },
        { "Red Brightness:", _controls.red_brightness_slider },
        { "Overlay Opacity:", _controls.opacity_slider },
    };
    for (const auto &[label, slider] : rows) {
        auto *caption = new QLabel(label);
        // The label names its slider for an assistive tool, which reads the value beside it.
        caption->setBuddy(slider);
        content_layout->addWidget(caption);
        content_layout->addWidget(slider);
        slider->setAccessibleName(label);
    }

    main_layout->addWidget(title_strip);
    main_layout->addWidget(_controls.content_frame);
    // Tab goes through the sliders first, then the two title buttons.
    setTabOrder(_controls.contrast_slider, _controls.red_saturation_slider);
    setTabOrder(_controls.red_saturation_slider, _controls.red_brightness_slider);
    setTabOrder(_controls.red_brightness_slider, _controls.opacity_slider);
    setTabOrder(_controls.opacity_slider, _controls.collapse_button);
    setTabOrder(_controls.collapse_button, _controls.close_button);
}

void ControlWindow::_create_shortcuts()
{
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this,
            &ControlWindow::toggle_overlay);
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            &ControlWindow::toggle_collapse);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this,
            &ControlWindow::save_settings);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, qApp,
            &QApplication::quit);
}

void ControlWindow::_sync_sliders_from_overlays()
{
    if (_mgr->overlays.empty())
        return;
    const FullscreenOverlay &first = *_mgr->overlays.front();
    _controls.contrast_slider->setValue(first.contrast_alpha);
    _controls.red_saturation_slider->setValue(first.red_alpha);
    _controls.red_brightness_slider->setValue(first.red_brightness);
    _controls.opacity_slider->setValue(redpane::opacity_to_slider(first.global_opacity));
}

void ControlWindow::_on_contrast(int val)
{
    _mgr->apply(&FullscreenOverlay::update_contrast, val);
    save_settings();
}

void ControlWindow::_on_red_sat(int val)
{
    _mgr->apply(&FullscreenOverlay::update_red_saturation, val);
    save_settings();
}

void ControlWindow::_on_red_brt(int val)
{
    _mgr->apply(&FullscreenOverlay::update_red_brightness, val);
    save_settings();
}

void ControlWindow::_on_opacity(int val)
{
    _mgr->apply(&FullscreenOverlay::update_global_opacity, val / 100.0);
    save_settings();
}

void ControlWindow::toggle_overlay()
{
    _visible_enabled = !_visible_enabled;
    _mgr->set_visible(_visible_enabled);
    // Overlays shown again come up above every window, this one included.
    if (_visible_enabled)
        raise();
    save_settings();
}

void ControlWindow::bring_to_front()
{
    show();
    raise();
    activateWindow();
    if (!IS_WINDOWS)
        x11_take_focus(this);
}

bool ControlWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Return and the keypad's Enter press a focused title button, as Space does.
    if ((watched == _controls.collapse_button || watched == _controls.close_button)
        && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            static_cast<QPushButton *>(watched)->animateClick();
            return true;
        }
    }
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress && !isActiveWindow())
        activateWindow();
    return QWidget::eventFilter(watched, event);
}

void ControlWindow::toggle_collapse()
{
    _collapsed = !_collapsed;
    _controls.content_frame->setVisible(!_collapsed);
    _controls.collapse_button->setAccessibleName(toggle_button_name(_collapsed));
    setFixedSize(_full_width, _collapsed ? TITLEBAR_HEIGHT : _full_height);
}

void ControlWindow::apply_preset(const Preset &values)
{
    _controls.contrast_slider->setValue(values.contrast);
    _controls.red_saturation_slider->setValue(values.red_saturation);
    _controls.red_brightness_slider->setValue(values.red_brightness);
    _controls.opacity_slider->setValue(redpane::opacity_to_slider(values.opacity));
    save_settings();
}

void ControlWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->pos().y() <= TITLEBAR_HEIGHT) {
        _drag_pos = event->globalPos() - frameGeometry().topLeft();
        event->accept();
    }
}

void ControlWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (_drag_pos && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - *_drag_pos);
        event->accept();
    }
}

void ControlWindow::mouseReleaseEvent(QMouseEvent *event)
{
    _drag_pos.reset();
    QWidget::mouseReleaseEvent(event);
}

void ControlWindow::_build_tray_menu()
{
    _controls.tray_menu = new QMenu(this);
    _controls.tray_menu->setObjectName(QStringLiteral("tray_menu"));
    _controls.tray_menu->setStyleSheet(menu_style());
    _controls.tray_menu->addAction("Toggle Overlay", this, &ControlWindow::toggle_overlay);
    _controls.tray_menu->addAction("Collapse/Expand Controls", this,
                                   &ControlWindow::toggle_collapse);
    QMenu *presets = _controls.tray_menu->addMenu("Presets");
    for (const Preset &preset : PRESETS)
        presets->addAction(preset.name, this, [this, &preset] { apply_preset(preset); });
    _controls.tray_menu->addSeparator();
    _controls.tray_menu->addAction("Quit", qApp, &QApplication::quit);
}

void ControlWindow::_setup_tray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    _tray = new QSystemTrayIcon(this);
    const QString icon_path
            = velmora::resource_path(velmora::program_base_dir(), { "_internal", "redpane.ico" });
    QIcon icon;
    if (QFile::exists(icon_path))
        icon = QIcon(icon_path);
    if (icon.isNull()) {
        QPixmap square(16, 16);
        square.fill(QColor(200, 0, 0));
        icon = QIcon(square);
    }
    _tray->setIcon(icon);
    _tray->setContextMenu(_controls.tray_menu);
    _tray->show();
}

} // namespace velmora::redpane
