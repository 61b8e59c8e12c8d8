/*
 * Makes the kit's panels, bordered buttons and line edits. A button's outline is not drawn as a
 * line: it is the fill of a NightPanel showing through a 1-pixel layout margin around the button.
 * The button makers share bordered(), which builds, styles and connects the pair, and differ in
 * colour, style name, font and placement. Entries get their width from font metrics, so the font
 * has to be set before the width.
 */
#include "night_controls.h"

#include "night_style.h"
#include "observable_text.h"
#include "palette.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace velmora::night {

NightPanel::NightPanel(QWidget *parent, const QColor &fill, const QColor &ring, int ring_width)
    : QWidget(parent)
    , _fill(fill)
    , _ring(ring)
    , _ring_width(ring.isValid() ? ring_width : 0)
{
    // Qt does not clear the background under this attribute, so paintEvent() must cover the whole
    // rectangle, as both of its branches do.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContentsMargins(_ring_width, _ring_width, _ring_width, _ring_width);
}

void NightPanel::set_ring(const QColor &ring, int ring_width)
{
    _ring = ring;
    _ring_width = ring.isValid() ? ring_width : 0;
    // New margins make a layout on the panel move its contents; update() is still needed when only
    // the colour changes.
    setContentsMargins(_ring_width, _ring_width, _ring_width, _ring_width);
    update();
}

void NightPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (_ring_width > 0) {
        // The ring is what the smaller inner fill leaves uncovered: with width 2, a 100 x 50 panel
        // gets a 96 x 46 fill starting at (2, 2).
        p.fillRect(rect(), _ring);
        p.fillRect(rect().adjusted(_ring_width, _ring_width, -_ring_width, -_ring_width), _fill);
    } else {
        p.fillRect(rect(), _fill);
    }
}

namespace {

BorderedButton bordered(QWidget *parent, const QString &text, std::function<void()> command,
                        const QColor &border, const char *style)
{
    auto *frame = new NightPanel(parent, border);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto *button = new QPushButton(text, frame);
    button->setFlat(true);
    set_night_style(button, style);
    layout->addWidget(button);
    // With the frame as context, the connection ends when the frame is destroyed. An empty command
    // is skipped, since calling an empty std::function throws.
    QObject::connect(button, &QPushButton::clicked, frame, [command = std::move(command)] {
        if (command)
            command();
    });
    return { frame, button };
}

} // namespace

BorderedButton wrap_red_button(QWidget *parent, const QString &text, std::function<void()> command)
{
    BorderedButton b = bordered(parent, text, std::move(command), QColor(PURE_RED), "Bordered");
    b.button->setFont(night_font(QStringLiteral("Segoe UI"), 9, true));
    return b;
}

QPushButton *_custom_button(QWidget *parent, const QString &text, std::function<void()> command,
                            int column)
{
    auto *grid = qobject_cast<QGridLayout *>(parent->layout());
    // The first call on a parent without a layout makes the grid; later calls find it and add
    // their column to the same row.
    if (!grid && !parent->layout()) {
        grid = new QGridLayout(parent);
        grid->setContentsMargins(0, 0, 0, 0);
    }
    // The 3 pixels on each side come from a holder, so the frame itself stays the outline.
    auto *holder = new QWidget(parent);
    auto *holder_layout = new QHBoxLayout(holder);
    holder_layout->setContentsMargins(3, 0, 3, 0);
    BorderedButton b = bordered(holder, text, std::move(command), QColor(RED), "Bordered");
    b.button->setFont(night_font(QStringLiteral("Segoe UI"), 10, true));
    holder_layout->addWidget(b.frame);
    if (grid)
        grid->addWidget(holder, 0, column);
    // Only the button is returned; its frame is its parentWidget().
    return b.button;
}

BorderedButton night_bordered_button(QWidget *parent, const QString &text,
                                     std::function<void()> command)
{
    return bordered(parent, text, std::move(command), QColor(PURE_RED), "SteadyButton");
}

QLineEdit *make_night_entry(QWidget *parent, ObservableText *value, int width_chars)
{
    auto *entry = new QLineEdit(parent);
    if (value)
        bind_entry(entry, value);
    if (width_chars > 0)
        set_width_chars(entry, width_chars);
    return entry;
}

QLineEdit *make_coordinate_entry(QWidget *parent, int width_chars)
{
    auto *entry = new QLineEdit(parent);
    entry->setFont(night_font(QStringLiteral("Helvetica"), 10, false));
    set_width_chars(entry, width_chars);
    return entry;
}

void set_width_chars(QLineEdit *entry, int chars)
{
    // Polishing applies the style sheet's font first; otherwise the width could be measured with a
    // different font from the one shown.
    entry->ensurePolished();
    // Per side: the 1-pixel ring, 1 pixel of padding and the line edit's own 2-pixel margin.
    const int frame = 2 * (1 + 1 + 2);
    // With a "0" 7 pixels wide, 10 characters give 7 * 10 + 8 = 78 pixels.
    entry->setFixedWidth(entry->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + frame);
}

} // namespace velmora::night
