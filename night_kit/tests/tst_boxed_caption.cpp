/*
 * Shows a captioned box with a label laid out in it and checks where the parts sit and which
 * colours are painted. The one test function runs once with a ring and once without, and at two
 * widths each time. Positions come from the widgets, colours from a picture of the box.
 */
#include "ui/boxed_caption.h"
#include "ui/palette.h"
#include "widget_fixture.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include <QTest>

#include <memory>

using namespace velmora::night;

class tst_BoxedCaption : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every data row.
    void cleanup() { test::delete_top_level_windows(); }

    void ring_caption_and_contents_data()
    {
        QTest::addColumn<int>("ring_width");
        QTest::newRow("main box, ringed") << 2;
        QTest::newRow("inner box, no border") << 0;
    }

    // The caption sits centred inside the ring, the laid-out contents below it, and the box is
    // black and the named red alone, at every width.
    void ring_caption_and_contents()
    {
        QFETCH(int, ring_width);
        QFont font;
        font.setPixelSize(14);
        font.setBold(true);
        auto box = std::make_unique<BoxedCaption>(nullptr, QStringLiteral("Timer"), font,
                                                  ring_width);
        // The layout's own margins are zero, so the offsets checked below, past the ring and the
        // caption, come from the box itself.
        auto *column = new QVBoxLayout(box.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto *inside = new QLabel(QStringLiteral("00:00:00"), box.get());
        column->addWidget(inside);
        QCOMPARE(box->accessibleName(), QStringLiteral("Timer"));

        // An even and an odd width, so that halving the space beside the caption is tried with
        // both parities.
        for (const int width : { 240, 301 }) {
            box->resize(width, 120);
            box->show();
            QVERIFY(test::wait_exposed(box.get()));
            const QLabel *caption = box->caption_label();
            QCOMPARE(caption->text(), QStringLiteral("Timer"));
            QCOMPARE(caption->pos(), QPoint((width - caption->width()) / 2, ring_width));
            // QRect's bottom() is the last line inside the rectangle, hence the + 1 for the first
            // free line under the caption.
            QVERIFY2(inside->y() >= caption->geometry().bottom() + 1,
                     qPrintable(QStringLiteral("contents at %1").arg(inside->y())));
            QCOMPARE(inside->x(), ring_width);
            QCOMPARE(inside->x() + inside->width(), width - ring_width);

            const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(test::bright_pixels(image), 0);
            // Without a ring the black background reaches the edge, so the same points must then
            // be black.
            const QColor edge = ring_width > 0 ? QColor(PURE_RED) : QColor(BLACK);
            for (const QPoint corner : { QPoint(0, 0), QPoint(width - 1, 119), QPoint(0, 60) })
                QCOMPARE(QColor(image.pixel(corner)), edge);
            // Inside the ring, away from the caption and the contents' text: black.
            QCOMPARE(QColor(image.pixel(ring_width, 119 - ring_width)), QColor(BLACK));
        }
    }
};

// Supplies main() with a QApplication; the moc file is included because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(tst_BoxedCaption)
#include "tst_boxed_caption.moc"
