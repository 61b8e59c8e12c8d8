#pragma once

// The frameless main window of the night-kit programs: a red rim, a black title bar with the
// program's title, a minimise glyph "—" and a close glyph, and a drag on the bar that moves the
// window. Three variants, one per program:
//
//   skyclock   rim "red" between a 2-pixel black line and the black inside; bar of at least 24
//              pixels; label glyphs act on press; native system move, geometry drag as fallback.
//   trailstop  2-pixel "red" ring; bar with its own 2-pixel ring; push-button glyphs act on
//              release; the bar and every item drag, the pointer keeping its place in the item
//              (a glyph once the pointer has gone the drag distance, and then it does not act).
//   exposcope  rim RED between a 2-pixel black line and BG; bar exactly 26 pixels high, then a
//              2-pixel RED separator and the captioned group box; label glyphs act on press; the
//              window follows the pointer's movement on the screen.
//
// Each make_*_frame() lays the frame into the (still empty) main window and returns the bar and
// the content area for the program to fill. The minimise glyph calls `on_minimize` (the program
// docks with its dock title there); the close glyph calls `on_close`, by default
// close_main_window().
//
// Also here: centring, the window icon, and making a shown window borderless without a flicker.

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QMouseEvent;
class QWidget;

namespace velmora::night {

// How a title bar drag moves the window.
enum class DragMethod {
    NativeWithFallback, // skyclock: the system's own move loop, else pointer_anchored_drag
    ItemRelative, // trailstop: item_relative_drag
    ScreenDelta, // exposcope: screen_delta_drag
};

// The drag state of one window: filters button-1 presses, moves and releases on its sources.
class TitleDrag : public QObject
{
    Q_OBJECT
public:
    TitleDrag(QWidget *window, DragMethod method);

    // Makes `source` (the bar or one of its items) start and carry a drag.
    void add_source(QWidget *source);

    // skyclock's handlers, also called by the filter.
    void start_move(QMouseEvent *event);
    void do_move(QMouseEvent *event);

    DragMethod method() const { return m_method; }
    // True while the system's own move loop has the drag (skyclock).
    bool native_mode() const { return m_native; }
    // The press position within the pressed item (skyclock, trailstop) while dragging.
    std::optional<QPoint> press_position() const { return m_press; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    DragMethod m_method;
    bool m_native = false;
    std::optional<QPoint> m_press;
    QWidget *m_source = nullptr; // the item pressed, while a drag lasts
    bool m_button_held = false; // a button pressed and not yet dragged the drag distance
    QPoint m_press_global;
    QPoint m_last_global;
};

struct NightFrame
{
    QWidget *bar = nullptr;
    QWidget *content = nullptr; // the area under the bar (exposcope: the "velmora" group box)
    QLabel *title = nullptr;
    QWidget *minimize_glyph = nullptr; // a QLabel, or a QPushButton in trailstop
    QWidget *close_glyph = nullptr;
    TitleDrag *drag = nullptr;
};

// Title texts of the three programs.
inline constexpr const char SKYCLOCK_TITLE[]
        = "velmora \u2014 UTC, Timer, GPS, Astronomy Data & Weather";
inline constexpr const char TRAILSTOP_TITLE[] = "velmora \u2014 500 Rule Calculator";
inline constexpr const char EXPOSCOPE_TITLE[]
        = "velmora \u2014 Astrophotography Exposure Calculator";
inline constexpr int SKYCLOCK_TITLEBAR_HEIGHT = 24; // at least; grows to its tallest item
inline constexpr int EXPOSCOPE_TITLEBAR_HEIGHT = 26; // exactly

// Destroys nothing itself: closes the main window, which ends the program (every other window of
// the kit is its descendant). A window with Qt::WA_DeleteOnClose is deleted.
void close_main_window(QWidget *main);

NightFrame make_skyclock_frame(QWidget *main, const QString &title,
                               std::function<void()> on_minimize,
                               std::function<void()> on_close = {});
NightFrame make_trailstop_frame(QWidget *main, const QString &title,
                                std::function<void()> on_minimize,
                                std::function<void()> on_close = {});
NightFrame make_exposcope_frame(QWidget *main, const QString &title, const QString &caption,
                                std::function<void()> on_minimize,
                                std::function<void()> on_close = {});

// exposcope: builds the bar with its items and drag and the separator line into `parent` (which
// must have a QVBoxLayout) and returns the bar.
QWidget *_make_custom_titlebar(QWidget *parent, QWidget *main, const QString &title,
                               std::function<void()> on_minimize, std::function<void()> on_close,
                               NightFrame *frame = nullptr);

// skyclock's frame: on Windows restyles the native frame (no caption, no sizing border, system
// menu and minimise box kept); elsewhere makes the window borderless.
void restyle_native_frame(QWidget *main);

// Makes `window` borderless. A window already shown keeps its place on the screen and is not
// unmapped: the flag is changed on its native window directly.
void make_borderless(QWidget *window);

// Size and position.
// Lays out what was added to `widget` so that its size hint is current; in a shown widget the
// children added since are shown first, as they would be had they been there when it was shown.
void process_pending_layout(QWidget *widget);
QSize screen_size_of(const QWidget *window); // the screen that holds it
// Centres `win` at w x h and fixes it at that size.
void center_on_screen(QWidget *win, int w = 420, int h = 220);
void _center_window(QWidget *win);
void _center_to_widget(QWidget *root, QWidget *widget, QSize fallback = QSize(800, 600));

// Sets the window icon from `path` when that is a readable file; any failure is ignored.
bool apply_window_icon(QWidget *window, const QString &path);
// The same for `_internal/<ico_name>` under the program's resource base.
bool apply_app_icon(QWidget *root, const QString &ico_name = QStringLiteral("500_rule.ico"));

} // namespace velmora::night
