#include "kit_looks.h"
#include "ui/borderless.h"
#include "ui/content_scroll.h"
#include "ui/night_frame.h"
#include "ui/night_style.h"
#include "ui/tool_tip.h"
#include "ui/window_place.h"
#include "widget_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <QTest>

#include <memory>

using namespace velmora::night;

namespace {

enum class Move { Wheel, ScrollBar, PageDown, Tab, Backtab };

// A framed window taller than the offscreen screen's 800 x 600, so that its content scrolls: two
// entries at the top, the first with a hover tip, a tall filler under them. The window is active
// and the first entry has the focus.
struct TallWindow
{
    std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
    NightFrame frame;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
    ToolTip *tip = nullptr;

    TallWindow()
    {
        frame = make_night_frame(main.get(), velmora::night::test::themed::FRAME, {}, {});
        auto *column = new QVBoxLayout(frame.content);
        first = new QLineEdit(QStringLiteral("f/4.9"), frame.content);
        second = new QLineEdit(QStringLiteral("120"), frame.content);
        auto *filler = new QWidget(frame.content);
        filler->setFixedSize(300, 1200);
        column->addWidget(first);
        column->addWidget(second);
        column->addWidget(filler);
        tip = new ToolTip(first, QStringLiteral("Enter your f-stop"),
                          velmora::night::test::themed::TOOL_TIP);
        make_borderless(main.get());
        process_pending_layout(main.get());
        center_in_work_area(main.get(), main->sizeHint(), true);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(velmora::night::test::wait_active(main.get()));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QVERIFY(frame.scroll->scrolls_down());
    }

    // The pointer comes to rest on the first entry.
    void hover()
    {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(first, &enter);
    }

    bool tip_shown() const { return tip->tipwindow && tip->tipwindow->isVisible(); }
};

} // namespace

Q_DECLARE_METATYPE(Move)

class tst_ToolTip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { install_night_look(velmora::night::test::themed::LOOK); }
    void cleanup() { velmora::night::test::delete_top_level_windows(); }

    void content_moves_hide_the_tip_data()
    {
        QTest::addColumn<Move>("move");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("wheel turned over the content") << Move::Wheel << true;
        QTest::newRow("scroll bar paged") << Move::ScrollBar << true;
        QTest::newRow("Page Down in the entry") << Move::PageDown << true;
        QTest::newRow("Tab") << Move::Tab << false;
        QTest::newRow("Shift+Tab") << Move::Backtab << false;
    }

    // The tip stands under its control: when the content scrolls under the resting pointer, or
    // the keyboard takes the focus elsewhere, it goes; the next rest on the control shows it
    // again.
    void content_moves_hide_the_tip()
    {
        QFETCH(Move, move);
        QFETCH(bool, scrolls);
        TallWindow w;
        QScrollBar *bar = w.frame.scroll->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        w.hover();
        QVERIFY(w.tip_shown());

        switch (move) {
        case Move::Wheel: {
            // Where the entry leaves the wheel to its parents (a sent wheel event is not passed
            // up): the content area's viewport turns it.
            QWidget *viewport = w.frame.scroll->viewport();
            const QPoint at = w.first->mapTo(viewport, w.first->rect().center());
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            break;
        }
        case Move::ScrollBar:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case Move::PageDown:
            QTest::keyClick(w.first, Qt::Key_PageDown);
            break;
        case Move::Tab:
            QTest::keyClick(w.first, Qt::Key_Tab);
            QVERIFY(w.second->hasFocus());
            break;
        case Move::Backtab:
            w.second->setFocus();
            QTRY_VERIFY(w.second->hasFocus());
            QVERIFY(w.tip_shown()); // a focus change not made by a key leaves it
            QTest::keyClick(w.second, Qt::Key_Backtab);
            QVERIFY(w.first->hasFocus());
            break;
        }
        QCOMPARE(bar->value() > 0, scrolls);
        QVERIFY(!w.tip->tipwindow);

        bar->setValue(0);
        w.hover();
        QVERIFY(w.tip_shown());
    }
};

QTEST_MAIN(tst_ToolTip)
#include "tst_tool_tip.moc"
