#include "exposcope/exposcope_look.h"
#include "skyclock/skyclock_look.h"
#include "trailstop/trailstop_look.h"
#include "ui/night_controls.h"
#include "ui/night_style.h"
#include "ui/observable_text.h"
#include "widget_fixture.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <QTest>

using namespace velmora::night;

Q_DECLARE_METATYPE(const velmora::night::LookOptions *)

class tst_NightControls : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { velmora::night::test::delete_top_level_windows(); }

    void disabled_entry_shows_no_text_data()
    {
        QTest::addColumn<const LookOptions *>("look");
        QTest::newRow("trailstop") << &velmora::trailstop::LOOK;
        QTest::newRow("exposcope") << &velmora::exposcope::LOOK;
    }

    void disabled_entry_shows_no_text()
    {
        QFETCH(const LookOptions *, look);
        install_night_look(*look);
        ObservableText iso(QStringLiteral("1600"));
        QWidget window;
        auto *layout = new QGridLayout(&window);
        QLineEdit *entry = make_night_entry(&window, &iso, 10);
        layout->addWidget(entry);
        window.show();
        QVERIFY(velmora::night::test::wait_exposed(&window));

        const QRect inside = entry->rect().adjusted(2, 2, -3, -3); // within the ring
        QVERIFY(velmora::night::test::lit_pixels(entry->grab().toImage(), inside) > 0);
        entry->setEnabled(false);
        const QImage disabled = entry->grab().toImage();
        QCOMPARE(velmora::night::test::lit_pixels(disabled, inside), 0);
        QVERIFY(qRed(disabled.pixel(0, entry->height() / 2)) > 0); // the ring stays
        QCOMPARE(entry->text(), QStringLiteral("1600")); // the value is kept
        QCOMPARE(iso.get(), QStringLiteral("1600"));
    }

    void bordered_button_is_a_one_pixel_outline_and_runs_its_command()
    {
        install_night_look(*&velmora::trailstop::LOOK);
        int runs = 0;
        QWidget window;
        auto *layout = new QGridLayout(&window);
        BorderedButton b = wrap_red_button(&window, QStringLiteral("Calculate"), [&] { ++runs; });
        layout->addWidget(b.frame);
        window.show();
        QVERIFY(velmora::night::test::wait_exposed(&window));

        QCOMPARE(b.button->geometry(), b.frame->rect().adjusted(1, 1, -1, -1));
        const QImage frame = b.frame->grab().toImage();
        QCOMPARE(frame.pixelColor(0, 0), QColor("#ff0000"));
        QCOMPARE(frame.pixelColor(1, 1), QColor("#000000"));
        QTest::mouseClick(b.button, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QTest::mousePress(b.button, Qt::LeftButton);
        QCOMPARE(runs, 1); // on release, not on press
        QTest::mouseRelease(b.button, Qt::LeftButton);
        QCOMPARE(runs, 2);
    }

    void custom_button_places_itself_in_row_zero()
    {
        install_night_look(*&velmora::exposcope::LOOK);
        QWidget row;
        int loads = 0;
        QPushButton *load = _custom_button(
                &row, QStringLiteral("Load Profile"), [&] { ++loads; }, 0);
        QPushButton *save = _custom_button(&row, QStringLiteral("Save Profile"), {}, 1);
        auto *grid = qobject_cast<QGridLayout *>(row.layout());
        QVERIFY(grid);
        row.show();
        QVERIFY(velmora::night::test::wait_exposed(&row));
        for (const auto &[button, column] : { std::pair { load, 0 }, std::pair { save, 1 } }) {
            int r = -1, c = -1, rs = 0, cs = 0;
            QWidget *holder = button->parentWidget()->parentWidget();
            grid->getItemPosition(grid->indexOf(holder), &r, &c, &rs, &cs);
            QCOMPARE(r, 0);
            QCOMPARE(c, column);
            // 3 pixels of space on each side of the outline frame
            QCOMPARE(button->parentWidget()->geometry().left(), 3);
            QCOMPARE(holder->width() - button->parentWidget()->geometry().right() - 1, 3);
        }
        QTest::mouseClick(load, Qt::LeftButton);
        QCOMPARE(loads, 1);
        QTest::mouseClick(save, Qt::LeftButton); // no command: nothing happens
    }

    void skyclock_button_never_takes_the_focus()
    {
        install_night_look(*&velmora::sky::LOOK);
        QWidget window;
        auto *layout = new QGridLayout(&window);
        QLineEdit *entry = make_coordinate_entry(&window, 4);
        BorderedButton start = night_bordered_button(&window, QStringLiteral("Start"), {});
        layout->addWidget(entry, 0, 0);
        layout->addWidget(start.frame, 0, 1);
        window.show();
        window.activateWindow();
        QVERIFY(velmora::night::test::wait_active(&window));
        entry->setFocus();
        QTest::mouseClick(start.button, Qt::LeftButton);
        QVERIFY(entry->hasFocus());
        QCOMPARE(start.button->focusPolicy(), Qt::NoFocus);
    }
};

QTEST_MAIN(tst_NightControls)
#include "tst_night_controls.moc"
