#pragma once

// The night look of a program: Fusion with every standard icon turned red, a black application
// palette and one style sheet that gives every control of the program its colours, borders and
// state rules. Installed before the first window is made, so that no window, tool tip, pop-up or
// dialog ever paints a bright pixel, not even in its first frame.
//
// The named styles of the kit are set on a widget with set_night_style() and become style sheet
// selectors:
//   "Night.TButton"          skyclock's button that never changes colour
//   "Bordered"               the flat button inside a bordered button (trailstop, exposcope)
//   "TitleGlyph"             trailstop's title-bar glyph buttons
//   "TButton", "Red.TButton" exposcope's themed buttons (TButton is also its default button)
//   "Container.TLabelframe", "Inner.TLabelframe"  exposcope's group boxes
// Every label of a program is red on black (exposcope's "TLabel"), and every single-line entry is
// the program's night entry.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QString>

class QWidget;

namespace velmora::night {

// Which program's look: skyclock and trailstop are "red" (#ff0000) on "black", exposcope is RED on
// BG; selected text is black on red in skyclock and red on "#551111" elsewhere.
enum class NightVariant { Skyclock, Trailstop, Exposcope };

struct VariantColours
{
    QColor background;
    QColor text;
    QColor selection_background;
    QColor selection_text;
};

VariantColours variant_colours(NightVariant variant);

// The application palette of a variant: every background black, every text red.
QPalette night_palette(NightVariant variant);

// The whole style sheet of a variant.
QString night_style_sheet(NightVariant variant);

// The night entry's rules of a variant, part of its whole sheet: a 1-pixel ring in "red" on black
// for trailstop, the same in RED on BG for exposcope, skyclock's coordinate-field variant.
QString entry_style_sheet(NightVariant variant);

// Sets the night style (Fusion, red icons), the palette and the style sheet on the application.
// Call once after the QApplication is made and before any window.
void install_night_look(NightVariant variant);

// Gives `widget` one of the named styles above and re-polishes it.
void set_night_style(QWidget *widget, const char *style_name);

// `icon` redrawn in `colour`, its shape kept by the brightness of each pixel: no hue survives.
QIcon night_tinted_icon(const QIcon &icon, const QColor &colour);

// A font asked for by family name; where the family is missing, fontconfig's substitution decides.
QFont night_font(const QString &family, int points, bool bold);

} // namespace velmora::night
