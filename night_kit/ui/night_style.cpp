/*
 * Gives a whole Qt application one dark look through three layers: a proxy over the Fusion style
 * that recolours icons, a palette, and a style sheet put together from templates.
 * install_night_look() applies them in that order from one LookOptions and then sets up the text
 * cursor. The templates carry @ tokens that fill() swaps for colours, and night_style_sheet()
 * chooses which templates go in. Both the style and night_tinted_icon() recolour through the
 * tinted() overloads. Later, set_night_style() moves a single widget to a named rule set by
 * writing the property that the sheet's selectors match.
 */
#include "night_style.h"

#include "button_keys.h"
#include "night_cursor.h"
#include "palette.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace velmora::night {

namespace {

// Redraws an icon in `colour`: each pixel keeps its shape (alpha times brightness), so white
// parts become full red, dark parts vanish and nothing keeps a hue of its own.
QPixmap tinted(const QPixmap &source, const QColor &colour)
{
    // ARGB32 stores colours that are not multiplied by alpha, which the channel reads and the
    // qRgba() write below rely on; a premultiplied format would count alpha twice. Each pixel is
    // also exactly one QRgb, so the scan line can be cast. A null pixmap gives an image of height
    // 0, the loop is skipped and a null pixmap comes back.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int bright = std::max({ qRed(p), qGreen(p), qBlue(p) });
            // The floor of 96 keeps dark strokes faintly visible: an opaque black pixel gets 255 *
            // 96 / 255 = 96, an opaque white one 255, and one with alpha 128 and brightness 200
            // gets 128 * 200 / 255 = 100. Multiplying first matters, because in integers
            // brightness / 255 is 0 for everything below 255.
            const int alpha = qAlpha(p) * std::max(bright, 96) / 255;
            line[x] = qRgba(colour.red(), colour.green(), colour.blue(), alpha);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    // A 32-pixel source with a ratio of 2 has to stay 16 logical pixels wide after the trip
    // through QImage.
    result.setDevicePixelRatio(source.devicePixelRatio());
    return result;
}

QIcon tinted(const QIcon &source, const QColor &colour)
{
    QIcon result;
    QList<QSize> sizes = source.availableSizes();
    // An icon may report no fixed sizes, a scalable one for example, so common sizes are asked for
    // instead. A null icon still yields only null pixmaps, which are skipped, and the result is an
    // empty icon.
    if (sizes.isEmpty())
        sizes = { QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48) };
    // Disabled gets the same pixmap as Normal, so Qt finds one ready and does not ask the style to
    // generate it: these icons keep their full colour when disabled.
    for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Disabled, QIcon::Active }) {
        for (const QSize &size : sizes) {
            const QPixmap pixmap = source.pixmap(size, QIcon::Normal);
            if (!pixmap.isNull())
                result.addPixmap(tinted(pixmap, colour), mode);
        }
    }
    return result;
}

// The three message box icons, drawn in red on nothing: a triangle with "!", a circle with "i",
// a circle with a cross.
QIcon message_icon(QStyle::StandardPixmap which, const QColor &colour)
{
    // The 4-pixel pen reaches 2 pixels beyond each path, so shapes that stay between 4 and 60 fit
    // into 64 without being cut.
    QPixmap pixmap(64, 64);
    // A new QPixmap has undefined content, so it must be filled before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (which) {
    case QStyle::SP_MessageBoxWarning: {
        QPainterPath triangle;
        triangle.moveTo(32, 6);
        triangle.lineTo(60, 56);
        triangle.lineTo(4, 56);
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(32, 24, 32, 40);
        // The round cap turns a single point into a dot as wide as the pen.
        p.drawPoint(32, 48);
        break;
    }
    case QStyle::SP_MessageBoxCritical:
        p.drawEllipse(QRectF(6, 6, 52, 52));
        p.drawLine(22, 22, 42, 42);
        p.drawLine(42, 22, 22, 42);
        break;
    // Information and Question both end up here and share the same icon.
    default:
        p.drawEllipse(QRectF(6, 6, 52, 52));
        p.drawPoint(32, 20);
        p.drawLine(32, 30, 32, 46);
        break;
    }
    // The painter is closed before the icon takes the pixmap, so the drawing is complete by then.
    p.end();
    return QIcon(pixmap);
}

// Fusion, with every standard icon and pixmap in the program's red.
class NightProxyStyle : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the Fusion object. The colour is fixed for the life of the
    // style, which is why _icons never has to be cleared.
    NightProxyStyle(const QColor &colour)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
        , _colour(colour)
    { }

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        switch (which) {
        case SP_MessageBoxWarning:
        case SP_MessageBoxCritical:
        case SP_MessageBoxInformation:
        case SP_MessageBoxQuestion:
            return message_icon(which, _colour);
        default:
            break;
        }
        // Tinting is cheap but the file dialog asks for the same few icons for every row.
        auto found = _icons.constFind(which);
        if (found != _icons.constEnd())
            return *found;
        // The cache key is the icon's number alone: option and widget shape only the first
        // request, and later callers get that same icon back. The base class is called by name
        // because a plain call would come straight back here.
        const QIcon icon = tinted(QProxyStyle::standardIcon(which, option, widget), _colour);
        _icons.insert(which, icon);
        return icon;
    }

    // Tints anew at each call, without the cache. Message box pixmaps asked for this way are
    // Fusion's own, tinted, not the ones drawn by message_icon().
    QPixmap standardPixmap(StandardPixmap which, const QStyleOption *option,
                           const QWidget *widget) const override
    {
        return tinted(QProxyStyle::standardPixmap(which, option, widget), _colour);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        // Qt draws the text cursor by inverting what lies under it, which is white on black;
        // the night cursor (night_cursor.h) draws it red instead.
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // Qt asks for this when an icon has no pixmap of its own for the mode. Icons from tinted()
    // bring a Disabled one and so skip the dimming; those from message_icon() hold a single pixmap
    // and do get it.
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap,
                                const QStyleOption *option) const override
    {
        // Fusion greys a disabled icon; keep it red but dimmer.
        if (mode == QIcon::Disabled)
            return tinted(pixmap, QColor(SELECT_BG));
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    }

private:
    QColor _colour;
    mutable QHash<int, QIcon> _icons;
};

// The order of the replacements does not matter, since the leading @ keeps the tokens apart: @BG
// is not found inside @SELBG. Filling a sheet twice is harmless too, because the colour names put
// in contain no @. The look's four colours are null by default and must be set by the caller, or
// the rules lose their colours.
QString fill(QString sheet, const LookOptions &look)
{
    return sheet.replace(QLatin1String("@BG"), QLatin1String(look.background))
            .replace(QLatin1String("@FG"), QLatin1String(look.text))
            .replace(QLatin1String("@SELBG"), QLatin1String(look.selection_background))
            .replace(QLatin1String("@SELFG"), QLatin1String(look.selection_text))
            .replace(QLatin1String("@DIM"), QLatin1String(SELECT_BG))
            .replace(QLatin1String("@DARK"), QLatin1String(PRESSED_BG))
            .replace(QLatin1String("@PURE"), QLatin1String(PURE_RED))
            .replace(QLatin1String("@HOVER"), QLatin1String(RED_HOVER));
}

// Everything any window may show: frames, views, menus, tool tips, scroll bars, dialogs.
const char BASE_SHEET[] = R"(
* { background-color: @BG; color: @FG;
    selection-background-color: @SELBG; selection-color: @SELFG; }
*:disabled { color: @DIM; }
QToolTip { background-color: @BG; color: @FG; border: 1px solid @FG; padding: 1px 3px; }
QMenu { background-color: @BG; color: @FG; border: 1px solid @FG; }
QMenu::item { padding: 3px 18px; background-color: @BG; }
QMenu::item:selected { background-color: @DIM; color: @FG; }
QMenu::separator { height: 1px; background-color: @DIM; margin: 2px 4px; }
QAbstractItemView { background-color: @BG; color: @FG; alternate-background-color: @BG;
    border: 1px solid @DIM; outline: 0; }
QAbstractItemView::item:selected { background-color: @SELBG; color: @SELFG; }
QHeaderView::section { background-color: @BG; color: @FG; border: 0;
    border-right: 1px solid @DIM; border-bottom: 1px solid @DIM; padding: 2px 4px; }
QTableCornerButton::section { background-color: @BG; border: 0; }
QScrollBar { background-color: @BG; border: 1px solid @DIM; }
QScrollBar:vertical { width: 12px; }
QScrollBar:horizontal { height: 12px; }
QScrollBar::handle { background-color: @DIM; border: 0; }
QScrollBar::handle:vertical { min-height: 20px; }
QScrollBar::handle:horizontal { min-width: 20px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background-color: @BG; }
QComboBox { border: 1px solid @FG; padding: 1px 18px 1px 4px; }
QComboBox:focus { border: 2px solid @FG; padding: 0 17px 0 3px; }
QComboBox::drop-down { border: 0; width: 16px; }
QComboBox::down-arrow { image: none; border-left: 4px solid @BG; border-right: 4px solid @BG;
    border-top: 6px solid @FG; width: 0; height: 0; }
QComboBox QAbstractItemView { border: 1px solid @FG; }
QToolButton { border: 1px solid @DIM; padding: 2px; }
QToolButton:pressed, QToolButton:checked { background-color: @DARK; }
QSplitter::handle { background-color: @DIM; }
QPushButton { border: 1px solid @FG; padding: 3px 12px; min-width: 56px; }
QPushButton:pressed { background-color: @DARK; }
QPushButton:focus { border: 2px solid @FG; padding: 2px 11px; }
QCheckBox::indicator, QRadioButton::indicator { width: 11px; height: 11px;
    border: 1px solid @FG; background-color: @BG; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: @FG; }
QGroupBox { border: 0; }
QDialog, QMessageBox, QFileDialog { background-color: @BG; }
QPushButton[nightStyle="Bordered"] { border: 0; padding: 2px 8px; min-width: 0;
    background-color: @BG; color: @FG; }
QPushButton[nightStyle="Bordered"]:pressed { background-color: @DARK; color: @FG; }
QPushButton[nightStyle="Bordered"]:focus { border: 1px solid @FG; padding: 1px 7px; }
QPushButton[nightStyle="TitleGlyph"] { border: 0; padding: 0; min-width: 0;
    background-color: @BG; color: @PURE; }
QPushButton[nightStyle="TitleGlyph"]:pressed { background-color: @DIM; color: @PURE; }
)";

// The button that keeps its colours in every state.
const char STEADY_BUTTON_SHEET[] = R"(
QPushButton[nightStyle="SteadyButton"], QPushButton[nightStyle="SteadyButton"]:pressed,
QPushButton[nightStyle="SteadyButton"]:hover {
    background-color: @BG; color: @FG; border: 0; padding: 4px 8px; min-width: 0; }
QPushButton[nightStyle="SteadyButton"]:focus { background-color: @BG; color: @FG;
    border: 1px solid @FG; padding: 3px 7px; min-width: 0; }
)";

// The night entry: a 1-pixel ring in the text colour, 2 pixels with the focus (the kit's focus
// mark; the text keeps its place); a disabled entry's text has the background's colour.
const char ENTRY_SHEET[] = R"(
QLineEdit { border: 1px solid @FG; padding: 1px; }
QLineEdit:focus { border: 2px solid @FG; padding: 0; }
QLineEdit:disabled { color: @BG; }
)";

// The steady entry: as the night entry, a disabled entry's text dim.
const char STEADY_ENTRY_SHEET[] = R"(
QLineEdit { border: 1px solid @FG; padding: 1px; }
QLineEdit:focus { border: 2px solid @FG; padding: 0; }
QLineEdit:disabled { color: @DIM; }
)";

// The themed styles.
const char THEMED_SHEET[] = R"(
QPushButton, QPushButton[nightStyle="ThemedButton"] { background-color: @BG; color: @FG;
    border: 2px solid @FG; padding: 3px 12px; }
QPushButton:hover, QPushButton:pressed, QPushButton[nightStyle="ThemedButton"]:hover {
    background-color: @DARK; }
QPushButton[nightStyle="ActionButton"] { background-color: @PURE; color: @BG;
    border: 2px solid @FG; padding: 3px 12px; }
QPushButton[nightStyle="ActionButton"]:hover, QPushButton[nightStyle="ActionButton"]:pressed {
    background-color: @HOVER; color: @BG; }
QPushButton[nightStyle="ActionButton"]:disabled { background-color: @DIM; color: @BG; }
QPushButton:focus, QPushButton[nightStyle="ThemedButton"]:focus { border: 3px double @FG;
    padding: 2px 11px; }
QPushButton[nightStyle="ActionButton"]:focus { border: 3px double @FG; background-clip: padding;
    padding: 2px 11px; }
QPushButton[nightStyle="Bordered"] { border: 0; padding: 2px 8px; min-width: 0;
    background-color: @BG; color: @FG; }
QPushButton[nightStyle="Bordered"]:pressed, QPushButton[nightStyle="Bordered"]:hover {
    color: @FG; }
QPushButton[nightStyle="Bordered"]:hover { background-color: @BG; }
QPushButton[nightStyle="Bordered"]:pressed { background-color: @DARK; }
QPushButton[nightStyle="Bordered"]:focus { border: 1px solid @FG; padding: 1px 7px; }
QGroupBox[nightStyle="ContainerBox"], QGroupBox[nightStyle="InnerBox"] {
    background-color: @BG; color: @FG; border: 2px solid @FG; margin-top: 8px; }
QGroupBox[nightStyle="ContainerBox"] { padding: 10px; }
QGroupBox[nightStyle="ContainerBox"]::title,
QGroupBox[nightStyle="InnerBox"]::title { subcontrol-origin: margin;
    subcontrol-position: top left; left: 8px; padding: 0 2px; background-color: @BG; color: @FG; }
QLabel { background-color: @BG; color: @FG; }
)";

} // namespace

QPalette night_palette(const LookOptions &look)
{
    const struct
    {
        QColor background, text, selection_background, selection_text;
    } c { QColor(look.background), QColor(look.text), QColor(look.selection_background),
          QColor(look.selection_text) };
    // This constructor takes the button colour first and the window colour second, and derives the
    // other roles from them. Button is set to the background in all three groups below, so the
    // text colour passed here does not remain as a button face.
    QPalette p(c.text, c.background);
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        p.setColor(group, QPalette::Window, c.background);
        p.setColor(group, QPalette::Base, c.background);
        p.setColor(group, QPalette::AlternateBase, c.background);
        p.setColor(group, QPalette::Button, c.background);
        p.setColor(group, QPalette::ToolTipBase, c.background);
        p.setColor(group, QPalette::WindowText, c.text);
        p.setColor(group, QPalette::Text, c.text);
        p.setColor(group, QPalette::ButtonText, c.text);
        p.setColor(group, QPalette::ToolTipText, c.text);
        p.setColor(group, QPalette::BrightText, c.text);
        p.setColor(group, QPalette::Link, c.text);
        p.setColor(group, QPalette::LinkVisited, c.text);
        p.setColor(group, QPalette::Highlight, c.selection_background);
        p.setColor(group, QPalette::HighlightedText, c.selection_text);
        p.setColor(group, QPalette::PlaceholderText, QColor(SELECT_BG));
    }
    p.setColor(QPalette::Disabled, QPalette::Window, c.background);
    p.setColor(QPalette::Disabled, QPalette::Base, c.background);
    p.setColor(QPalette::Disabled, QPalette::Button, c.background);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(SELECT_BG));
    p.setColor(QPalette::Disabled, QPalette::Text, c.background); // a disabled entry shows no text
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(SELECT_BG));
    // A disabled selection drawn from the palette blends into the background, band and text alike.
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.background);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, c.background);
    // Disabled is included here, or its bevels would keep the shades that the constructor derived
    // from the text colour.
    for (const QPalette::ColorGroup group :
         { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        // Fusion draws bevels, frames and gradients from these.
        p.setColor(group, QPalette::Light, QColor(SELECT_BG));
        p.setColor(group, QPalette::Midlight, QColor(PRESSED_BG));
        p.setColor(group, QPalette::Mid, QColor(PRESSED_BG));
        p.setColor(group, QPalette::Dark, QColor(PRESSED_BG));
        p.setColor(group, QPalette::Shadow, QColor(BLACK));
    }
    return p;
}

// The result is already filled in, so it can be used on its own as well as inside the whole sheet.
// In both variants border and padding add up to 2 pixels, 1 + 1 without the focus and 2 + 0 with
// it, so the text does not move.
QString entry_style_sheet(const LookOptions &look)
{
    return fill(QLatin1String(look.entry == EntryLook::Steady ? STEADY_ENTRY_SHEET : ENTRY_SHEET),
                look);
}

// The order of the parts matters, because between rules of equal specificity the later one wins.
// With themed_styles, the base rule's 1-pixel QPushButton border gives way to the themed 2-pixel
// one. A new template should keep the sum of border and padding equal in both focus states, as the
// themed button does with 2 + 3 and 3 + 2.
QString night_style_sheet(const LookOptions &look)
{
    QString sheet = QLatin1String(BASE_SHEET) + entry_style_sheet(look);
    if (look.steady_buttons)
        sheet += QLatin1String(STEADY_BUTTON_SHEET);
    if (look.themed_styles)
        sheet += QLatin1String(THEMED_SHEET);
    return fill(sheet, look);
}

void install_night_look(const LookOptions &look)
{
    auto *style = new NightProxyStyle(QColor(look.text));
    // The application takes ownership of the style, so it is not deleted here. It has to be set
    // before the palette, since changing the style can reset the application's colours.
    QApplication::setStyle(style);
    const QPalette palette = night_palette(look);
    QApplication::setPalette(palette);
    // Tool tips keep a palette of their own, so the application's palette is not enough for them.
    QToolTip::setPalette(palette);
    qApp->setStyleSheet(night_style_sheet(look));
    // The proxy answers 0 for this metric, so the toolkit's width is asked from the base style. A
    // cursor_width of 3 gives 3, while 0 or less gives the base width, but at least 1 pixel.
    install_night_cursor(look.cursor_width > 0 ? look.cursor_width
                                               : std::max(1, style->baseStyle()->pixelMetric(
                                                                     QStyle::PM_TextCursorWidth)));
    install_button_keys();
}

// Disabled is tinted like Normal, so the icon does not dim by itself; a caller that wants a dim
// one passes a dimmer colour.
QIcon night_tinted_icon(const QIcon &icon, const QColor &colour)
{
    return tinted(icon, colour);
}

// The name must match a selector's spelling exactly; an unknown name raises no error and leaves
// the widget with the general rules for its type.
void set_night_style(QWidget *widget, const char *style_name)
{
    widget->setProperty("nightStyle", QString::fromLatin1(style_name));
    // Qt does not re-evaluate property selectors when a property changes, so without this pair a
    // widget already polished would keep its old look.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QFont night_font(const QString &family, int points, bool bold)
{
    QFont font(family, points, bold ? QFont::Bold : QFont::Normal);
    return font;
}

// A FontSpec left at its defaults has 0 points, for which QFont uses its default size.
QFont night_font(const FontSpec &font)
{
    return night_font(QLatin1String(font.family), font.points, font.bold);
}

} // namespace velmora::night
