#pragma once

// The frameless main window of a night-kit program: a red rim, a black title bar with the
// program's title, a minimise glyph "—" and a close glyph, and a drag on the bar that moves the
// window. FrameOptions give the rim, the bar's measures and fonts, the glyphs and the drag; the
// program keeps its own values.
//
// make_night_frame() lays the frame into the (still empty) main window and returns the bar and
// the content area for the program to fill. Everything under the bar lies in a ContentScroll, so
// that the bar stays in place where a small work area makes the content scroll. The minimise glyph
// calls `on_minimize` (the program docks with its dock title there); the close glyph calls
// `on_close`, by default close_main_window().

#include "night_style.h"
#include "title_drag.h"

#include <QMargins>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace velmora::night {

class ContentScroll;

enum class RimStyle {
    Banded, // a 2-pixel black line, a 2-pixel band of the rim colour, then the black inside
    Ringed, // a 2-pixel ring of the rim colour around the black inside
};

enum class GlyphKind {
    PressLabel, // a label that acts on the press of button 1 and never starts a drag
    ReleaseButton, // a flat push button that acts on release; a press on it may start a drag
};

struct FrameOptions
{
    const char *title = nullptr;
    RimStyle rim = RimStyle::Banded;
    const char *rim_colour = nullptr; // "#rrggbb"
    int bar_height = 0; // at least, or exactly with bar_height_fixed (its items then fill it)
    bool bar_height_fixed = false;
    int bar_ring_width = 0; // a ring of the rim colour around the bar itself; 0 for none
    QMargins bar_margins; // around the bar's row of items
    FontSpec title_font;
    QMargins title_margins;
    FontSpec glyph_font;
    const char *close_glyph = nullptr; // its text; the minimise glyph is always "—"
    GlyphKind glyph_kind = GlyphKind::PressLabel;
    QMargins close_margins;
    QMargins minimize_margins;
    int space_before_glyphs = 0; // between the stretch after the title and the close glyph
    int space_between_glyphs = 0;
    int space_after_glyphs = 0;
    DragMethod drag = DragMethod::ScreenDelta;
    const char *separator_colour = nullptr; // a 2-pixel line under the bar; null for none
    const char *caption = nullptr; // the content is a "ContainerBox" box with this
                                   // caption, 10 pixels inside the frame; null: a plain black panel
};

struct NightFrame
{
    QWidget *bar = nullptr;
    QWidget *content = nullptr; // the area under the bar, or the captioned group box
    ContentScroll *scroll = nullptr; // holds everything under the bar; it scrolls only where the
                                     // work area cuts the window (window_place.h)
    QLabel *title = nullptr;
    QWidget *minimize_glyph = nullptr; // a QLabel or a QPushButton, by GlyphKind
    QWidget *close_glyph = nullptr;
    TitleDrag *drag = nullptr;
};

// Destroys nothing itself: closes the main window, which ends the program (every other window of
// the kit is its descendant). A window with Qt::WA_DeleteOnClose is deleted.
void close_main_window(QWidget *main);

// The title bar's glyphs take the focus by Tab: being built first, they stand between the
// content's last control and its first in the focus cycle (close, then minimise). The keyboard
// starts on the content's first control, where Return does no harm: run once the content is built,
// this gives that control the focus when the window has none yet or a glyph holds it (as after an
// early show).
void focus_content_first(QWidget *main);
inline constexpr const char TITLE_GLYPH_PROPERTY[] = "night_title_glyph";

NightFrame make_night_frame(QWidget *main, const FrameOptions &options,
                            std::function<void()> on_minimize, std::function<void()> on_close = {});

// Builds the bar with its items and drag, and the separator line when the options have one, into
// `parent` (which must have a QVBoxLayout) and returns the bar. Fills `frame`'s bar, title,
// glyphs and drag when given.
QWidget *_make_custom_titlebar(QWidget *parent, QWidget *main, const FrameOptions &options,
                               std::function<void()> on_minimize, std::function<void()> on_close,
                               NightFrame *frame = nullptr);

} // namespace velmora::night
