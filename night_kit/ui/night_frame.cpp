/*
 * Builds the window frame from the outside in: the rim goes into the main window, a zero-margin
 * column into the rim's inner panel, then the title bar and the scrolling content area into that
 * column. The bar is added through the layout it finds on its parent, so the column has to exist
 * first. Minimise and close arrive as callbacks and are handed to the two glyphs. The returned
 * struct holds plain pointers to widgets that Qt parents own, so they are valid only as long as
 * the main window. Once the program has filled the content, a walk along the focus chain puts the
 * keyboard there rather than on a glyph.
 */
#include "night_frame.h"

#include "content_scroll.h"
#include "night_controls.h"
#include "palette.h"
#include "press_label.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace velmora::night {

namespace {

// What assistive tools call the glyphs.
const QString CLOSE_NAME = QStringLiteral("Close");
const QString MINIMIZE_NAME = QStringLiteral("Minimise to dock");

// Bare declarations without a selector, so the text works both as a label's whole style sheet and
// inside the braces of a button rule. The last semicolon is needed there, because more
// declarations follow directly.
const QString TITLE_COLOURS = QStringLiteral("background-color: %1; color: %2; border: 0;")
                                      .arg(QLatin1String(BLACK), QLatin1String(PURE_RED));

// A title-bar glyph shown as a label: acts on the press of button 1, and is a button named
// `name` to assistive tools.
PressLabel *glyph_label(const QString &text, const QString &name, QWidget *bar,
                        std::function<void()> action)
{
    auto *label = new PressLabel(text, bar, std::move(action), true);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(TITLE_COLOURS);
    label->setAccessibleName(name);
    return label;
}

// A title-bar glyph shown as a flat button: acts on release, as a click; focused, it shows the
// kit's focus mark as the label glyphs do.
class GlyphButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class paints first; the ring would otherwise be painted over.
        QPushButton::paintEvent(event);
        if (hasFocus())
            draw_focus_ring(this, QColor(PURE_RED));
    }
};

QPushButton *glyph_button(const QString &text, QWidget *bar, const QFont &font,
                          std::function<void()> action)
{
    auto *button = new GlyphButton(text, bar);
    button->setFlat(true);
    button->setFont(font);
    // Reachable by Tab, but a mouse click does not take the focus away from the content.
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(
            QStringLiteral("QPushButton { %1 padding: 0 2px; min-width: 0; } "
                           "QPushButton:pressed { background-color: %2; color: %3; }")
                    .arg(TITLE_COLOURS, QLatin1String(SELECT_BG), QLatin1String(PURE_RED)));
    // The action is moved into the connection and lives as long as the button. Calling an empty
    // std::function would throw, so a glyph without an action does nothing.
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

// Gives the close glyph an action in every case: the program's own callback when it is set,
// otherwise one that closes `main`.
std::function<void()> or_close(std::function<void()> on_close, QWidget *main)
{
    if (on_close)
        return on_close;
    return [main] { close_main_window(main); };
}

QVBoxLayout *column(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The rim, laid into `main`; returns the black panel inside it that holds everything else.
NightPanel *rim(QWidget *main, const FrameOptions &options)
{
    // Ringed needs one panel, which is itself the black inside. Banded needs two: the outer one is
    // filled with the rim colour and edged in black, the inner one is plain black. Callers lay
    // their content into the returned panel and need not know which case it was.
    const QColor colour(options.rim_colour);
    if (options.rim == RimStyle::Ringed) {
        auto *ring = new NightPanel(main, QColor(BLACK), colour, 2);
        column(main)->addWidget(ring);
        return ring;
    }
    auto *band = new NightPanel(main, colour, QColor(BLACK), 2);
    column(main)->addWidget(band);
    auto *inside = new NightPanel(band, QColor(BLACK));
    auto *layout = column(band);
    // Replaces the zero margins from column(). Without these 2 pixels the inner panel would cover
    // the rim colour and the band would vanish.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(inside);
    return inside;
}

} // namespace

void close_main_window(QWidget *main)
{
    // close() goes through the window's close event, so a main window that ignores the event stays
    // open.
    main->close();
}

void focus_content_first(QWidget *main)
{
    const auto is_glyph
            = [](const QWidget *w) { return w->property(TITLE_GLYPH_PROPERTY).toBool(); };
    // A content control that already has the focus keeps it, so a program that chose its own
    // starting control is not overruled.
    if (const QWidget *focused = main->focusWidget(); focused && !is_glyph(focused))
        return;
    // The chain is a ring, so the walk ends when it is back at `main`; if nothing fits, the focus
    // stays as it was. With the chain close, minimise, edit field, both glyphs are passed over by
    // their property and the edit field gets the focus. A control that takes focus by click only
    // fails the Tab test and is skipped too.
    for (QWidget *w = main->nextInFocusChain(); w && w != main; w = w->nextInFocusChain()) {
        if (w->window() == main && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && !is_glyph(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QWidget *_make_custom_titlebar(QWidget *parent, QWidget *main, const FrameOptions &options,
                               std::function<void()> on_minimize, std::function<void()> on_close,
                               NightFrame *frame)
{
    auto *bar = new NightPanel(parent, QColor(BLACK),
                               options.bar_ring_width > 0 ? QColor(options.rim_colour) : QColor(),
                               options.bar_ring_width);
    if (options.bar_height_fixed)
        bar->setFixedHeight(options.bar_height);
    else
        bar->setMinimumHeight(options.bar_height);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(options.bar_margins);
    row->setSpacing(0);

    auto *title = new QLabel(QString::fromUtf8(options.title), bar);
    title->setFont(night_font(options.title_font));
    title->setStyleSheet(TITLE_COLOURS);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setContentsMargins(options.title_margins);

    const QFont glyph_font = night_font(options.glyph_font);
    const QString close_text = QString::fromUtf8(options.close_glyph);
    const QString minimize_text = QStringLiteral("\u2014");
    QWidget *close_glyph = nullptr;
    QWidget *min_glyph = nullptr;
    // Only one branch runs, so `on_minimize` can be moved in both.
    if (options.glyph_kind == GlyphKind::ReleaseButton) {
        close_glyph = glyph_button(close_text, bar, glyph_font, or_close(on_close, main));
        min_glyph = glyph_button(minimize_text, bar, glyph_font, std::move(on_minimize));
    } else {
        close_glyph = glyph_label(close_text, CLOSE_NAME, bar, or_close(on_close, main));
        min_glyph = glyph_label(minimize_text, MINIMIZE_NAME, bar, std::move(on_minimize));
        close_glyph->setFont(glyph_font);
        min_glyph->setFont(glyph_font);
    }
    // focus_content_first() knows the glyphs by this property alone; a further glyph in the bar
    // needs it as well.
    close_glyph->setProperty(TITLE_GLYPH_PROPERTY, true);
    min_glyph->setProperty(TITLE_GLYPH_PROPERTY, true);
    // The visible texts are mere symbols, and glyph_button() sets no name, so the release buttons
    // get theirs here.
    close_glyph->setAccessibleName(CLOSE_NAME);
    min_glyph->setAccessibleName(MINIMIZE_NAME);
    close_glyph->setContentsMargins(options.close_margins);
    min_glyph->setContentsMargins(options.minimize_margins);
    // With the Ignored policy the layout disregards the items' own height hints, so a large font
    // cannot ask for more than the fixed bar height.
    if (options.bar_height_fixed) {
        // as tall as the bar
        for (QWidget *item : { static_cast<QWidget *>(title), close_glyph, min_glyph })
            item->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    }

    row->addWidget(title);
    row->addStretch(1);
    if (options.space_before_glyphs > 0)
        row->addSpacing(options.space_before_glyphs);
    // Close stands left of minimise, the same order in which the two were created and so in which
    // Tab reaches them.
    row->addWidget(close_glyph);
    if (options.space_between_glyphs > 0)
        row->addSpacing(options.space_between_glyphs);
    row->addWidget(min_glyph);
    if (options.space_after_glyphs > 0)
        row->addSpacing(options.space_after_glyphs);

    // A parent without a vertical layout gets neither the bar placed nor a separator made; the bar
    // is then merely its child.
    if (auto *layout = qobject_cast<QVBoxLayout *>(parent->layout())) {
        layout->addWidget(bar);
        if (options.separator_colour) {
            auto *separator = new NightPanel(parent, QColor(options.separator_colour));
            separator->setFixedHeight(2);
            layout->addWidget(separator);
        }
    }

    auto *drag = new TitleDrag(main, options.drag);
    drag->add_source(bar);
    drag->add_source(title);
    // A release button can tell a click from a drag, as it acts late. A press label has already
    // acted on the press, so it is left out as a drag source.
    if (options.glyph_kind == GlyphKind::ReleaseButton) {
        drag->add_source(close_glyph);
        drag->add_source(min_glyph);
    }
    // `scroll` and `content` are not touched here; make_night_frame() sets them afterwards.
    if (frame) {
        frame->bar = bar;
        frame->title = title;
        frame->close_glyph = close_glyph;
        frame->minimize_glyph = min_glyph;
        frame->drag = drag;
    }
    return bar;
}

NightFrame make_night_frame(QWidget *main, const FrameOptions &options,
                            std::function<void()> on_minimize, std::function<void()> on_close)
{
    NightFrame f;
    NightPanel *inside = rim(main, options);
    auto *layout = column(inside);
    _make_custom_titlebar(inside, main, options, std::move(on_minimize), std::move(on_close), &f);

    f.scroll = new ContentScroll(inside);
    // The holder exists to give the box its 10-pixel margin inside the scroll area. `content` is
    // the box, not the holder, whose layout is already in use.
    if (options.caption) {
        auto *holder = new NightPanel(f.scroll, QColor(BLACK));
        auto *box = new QGroupBox(QString::fromUtf8(options.caption), holder);
        set_night_style(box, "ContainerBox");
        auto *margins = new QVBoxLayout(holder);
        margins->setContentsMargins(10, 10, 10, 10);
        margins->setSpacing(0);
        margins->addWidget(box);
        f.scroll->setWidget(holder);
        f.content = box;
    } else {
        f.content = new NightPanel(f.scroll, QColor(BLACK));
        f.scroll->setWidget(f.content);
    }
    // The stretch of 1 gives the height left over to the scroll area, while the bar and separator,
    // added without stretch, stay at the top.
    layout->addWidget(f.scroll, 1);
    return f;
}

} // namespace velmora::night
