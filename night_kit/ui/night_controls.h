#pragma once

// The night kit's small controls: a painted panel (rims, rings, separator lines, the frames of
// bordered buttons), the three bordered buttons and the night entries.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QFrame;
class QLineEdit;
class QPushButton;

namespace velmora::night {

class ObservableText;

// A widget that paints itself: filled with `fill`, with an optional ring of `ring_width` pixels
// in `ring` at its edge. Its contents margins start at the ring width, so a layout set on it
// lies inside the ring. Painted by hand, so it is never anything but its colours.
class NightPanel : public QWidget
{
    Q_OBJECT
public:
    explicit NightPanel(QWidget *parent, const QColor &fill, const QColor &ring = QColor(),
                        int ring_width = 0);

    QColor fill() const { return _fill; }
    QColor ring() const { return _ring; }
    int ring_width() const { return _ring_width; }
    void set_ring(const QColor &ring, int ring_width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _fill;
    QColor _ring;
    int _ring_width;
};

// A frame filled with the border colour around one flat, borderless button, 1 pixel inside it.
// The button takes the keyboard focus; focused, it draws a second pixel of ring inside the frame's
// (the kit's focus mark, night_style.h).
struct BorderedButton
{
    NightPanel *frame = nullptr;
    QPushButton *button = nullptr;
};

// "red" outline, black button, "Segoe UI" 9 bold; the caller places the frame.
BorderedButton wrap_red_button(QWidget *parent, const QString &text, std::function<void()> command);

// RED outline, BLACK button, "Segoe UI" 10 bold; placed in row 0 of the parent's grid
// layout (made when the parent has no layout) at `column`, 3 pixels of space left and right.
QPushButton *_custom_button(QWidget *parent, const QString &text, std::function<void()> command,
                            int column);

// "red" outline around a SteadyButton, which keeps its colours in every state; with the focus
// it shows the kit's focus mark. The caller places the frame.
BorderedButton night_bordered_button(QWidget *parent, const QString &text,
                                     std::function<void()> command);

// A single-line night entry: the program's style sheet gives it its look (entry_style_sheet: a
// 1-pixel ring in the look's text colour on its background). When `value` is given the
// entry is bound to it both ways. A disabled night entry shows no text.
QLineEdit *make_night_entry(QWidget *parent, ObservableText *value = nullptr, int width_chars = 0);

// A coordinate field: "Helvetica" 10, `width_chars` wide, in the look's night entry.
QLineEdit *make_coordinate_entry(QWidget *parent, int width_chars);

// Fixes the entry's width to `chars` characters of its font (the width of "0"), plus its frame.
void set_width_chars(QLineEdit *entry, int chars);

} // namespace velmora::night
