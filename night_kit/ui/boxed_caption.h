#pragma once

// A box with its caption centred at the top, drawn by hand so that it is never anything but black
// and the named colour "red": with a ring width, a ring of that width around the whole box and the
// caption inside it; with none, no border at all. The box's contents margins leave the ring and
// the caption free; a layout set on the box places its children below the caption.

#include <QWidget>

class QFont;
class QLabel;

namespace velmora::night {

class BoxedCaption : public QWidget
{
    Q_OBJECT
public:
    // The box is heard by its caption.
    BoxedCaption(QWidget *parent, const QString &caption, const QFont &font, int ring_width);

    QLabel *caption_label() const { return _caption; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *_caption;
    int _ring_width;
};

} // namespace velmora::night
