#pragma once

// The night look of a program: Fusion with every standard icon turned red, a black application
// palette and one style sheet that gives every control of the program its colours, borders and
// state rules. Installed before the first window is made, so that no window, tool tip, pop-up or
// dialog ever paints a bright pixel, not even in its first frame.
//
// The named styles of the kit are set on a widget with set_night_style() and become style sheet
// selectors:
//   "SteadyButton"   a button that never changes colour (LookOptions::steady_buttons)
//   "Bordered"       the flat button inside a bordered button
//   "TitleGlyph"     a title-bar glyph button
//   "ThemedButton"   a themed button, also the default button of a look with
//                    LookOptions::themed_styles
//   "ActionButton"   a themed button filled red, for the form's main action
//   "ContainerBox", "InnerBox"  themed group boxes
// Every label is red on black, and every single-line entry is the look's night entry.
//
// The focus mark: every control that takes the keyboard focus shows it by a ring twice as thick
// as its unfocused outline, in the look's text colour; a themed button, whose outline is 2 pixels
// already, gets a second ring inside it with a black line between. A focused button is pressed by
// Return and keypad Enter as by Space (a dialog's buttons are the dialog's).

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QString>

class QWidget;

namespace velmora::night {

// How a program looks: its colours, its night entry, which of the named style sets it uses and
// its text cursor. Colours are "#rrggbb" names (palette.h).
enum class EntryLook {
    // Both: a 1-pixel ring in the text colour, 2 pixels with the focus (the focus mark).
    BlankWhenDisabled, // disabled: no text
    Steady, // disabled: dim text
};

struct LookOptions
{
    const char *background = nullptr;
    const char *text = nullptr;
    const char *selection_background = nullptr;
    const char *selection_text = nullptr;
    EntryLook entry = EntryLook::BlankWhenDisabled;
    // "SteadyButton", the button that keeps its colours in every state.
    bool steady_buttons = false;
    // "ThemedButton", "ActionButton" and the two group box styles; labels on the background.
    bool themed_styles = false;
    int cursor_width = 0; // of the text cursor in pixels; 0 keeps the toolkit's width
};

// The application palette of a look: every background black, every text red.
QPalette night_palette(const LookOptions &look);

// The whole style sheet of a look.
QString night_style_sheet(const LookOptions &look);

// The night entry's rules of a look, part of its whole sheet.
QString entry_style_sheet(const LookOptions &look);

// Sets the night style (Fusion, red icons), the palette and the style sheet on the application,
// and the text cursor: drawn in the entry's text colour, never inverted, blinking at the
// application's cursor flash time as the toolkit's own does. Call once after the QApplication is
// made and before any window; a second call replaces the first.
void install_night_look(const LookOptions &look);

// Gives `widget` one of the named styles above and re-polishes it.
void set_night_style(QWidget *widget, const char *style_name);

// `icon` redrawn in `colour`, its shape kept by the brightness of each pixel: no hue survives.
QIcon night_tinted_icon(const QIcon &icon, const QColor &colour);

// A font asked for by family name; where the family is missing, fontconfig's substitution decides.
QFont night_font(const QString &family, int points, bool bold);

// A font as option structs give it.
struct FontSpec
{
    const char *family = nullptr;
    int points = 0;
    bool bold = false;
};
QFont night_font(const FontSpec &font);

} // namespace velmora::night
