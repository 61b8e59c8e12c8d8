/*
 * Checks the night looks by installing them application-wide and then examining what real widgets
 * draw. Widgets are grabbed into images, which must hold no bright pixels and yet some lit ones,
 * so a blank picture cannot pass. The looks reach the tests as pointers in data rows, or are named
 * directly where a test depends on one look's values. Cursor checks read a pixel column placed
 * from the entry's own cursor rectangle, and the palette test compares colours without drawing.
 * The look is shared application state, so a test installs its own before it measures anything.
 */
#include "kit_looks.h"
#include "ui/night_cursor.h"
#include "ui/night_style.h"
#include "widget_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QVBoxLayout>

#include <QTest>

#include <algorithm>
#include <memory>

using namespace velmora::night;
using velmora::night::test::bright_pixels;

// Lets a look pointer travel through the QVariant behind addColumn and QFETCH. The macro must
// stand at global scope, ahead of the first use of the type.
Q_DECLARE_METATYPE(const velmora::night::LookOptions *)

namespace {

// Counts over the whole image; a result above 0 proves that something was drawn at all.
int lit(const QImage &image)
{
    return velmora::night::test::lit_pixels(image, image.rect());
}

} // namespace

// Qt Test runs the private slots in declaration order within one application, so a look stays
// installed until another test replaces it.
class tst_NightStyle : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed check, so
    // no window carries over into the next row.
    void cleanup() { velmora::night::test::delete_top_level_windows(); }

    // The rows hold addresses, not copies, so the looks must outlive the run. The icon test uses
    // the same rows.
    void nothing_is_bright_data()
    {
        QTest::addColumn<const LookOptions *>("look");
        QTest::newRow("skyclock") << &velmora::night::test::steady::LOOK;
        QTest::newRow("trailstop") << &velmora::night::test::ringed::LOOK;
        QTest::newRow("exposcope") << &velmora::night::test::themed::LOOK;
    }

    // A window of ordinary widgets, with no style of its own, in each program's look: a focused
    // entry with its cursor and selection, buttons, a group box, a list with scroll bars, a
    // combo box with its pop-up, a context menu and a tool tip.
    void nothing_is_bright()
    {
        QFETCH(const LookOptions *, look);
        // Installed before the widgets are built, so that they are created and shown under the
        // look being tested.
        install_night_look(*look);

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *entry = new QLineEdit(QStringLiteral("51.4778"), &window);
        auto *selected = new QLineEdit(QStringLiteral("selected text"), &window);
        auto *box = new QGroupBox(QStringLiteral("Caption"), &window);
        new QVBoxLayout(box);
        box->layout()->addWidget(new QLabel(QStringLiteral("label"), box));
        auto *button = new QPushButton(QStringLiteral("Button"), &window);
        auto *list = new QListWidget(&window);
        // Forty long rows in a 160 by 90 list overflow both ways, which brings both scroll bars
        // into the picture.
        for (int i = 0; i < 40; ++i)
            list->addItem(
                    QStringLiteral("row with a rather long text to scroll sideways %1").arg(i));
        list->setCurrentRow(3);
        list->setFixedSize(160, 90);
        auto *combo = new QComboBox(&window);
        combo->addItems({ "Text (*.txt)", "CSV (*.csv)", "JSON (*.json)" });
        for (QWidget *w :
             std::initializer_list<QWidget *> { entry, selected, box, button, list, combo })
            layout->addWidget(w);
        window.show();
        window.activateWindow();
        // Without an active window the entry has no keyboard focus, and a line edit without focus
        // draws no text cursor.
        QVERIFY(velmora::night::test::wait_active(&window));
        selected->selectAll();
        entry->setFocus();
        // Position 3 lies just after "51.", so the cursor stands between characters and this entry
        // has no selection.
        entry->setCursorPosition(3);

        const QImage shot = window.grab().toImage();
        QCOMPARE(bright_pixels(shot), 0);
        QVERIFY(lit(shot) > 0);

        // The text cursor: Qt inverts the pixels under it, white on black; ours is red.
        const QImage cursor_area = entry->grab().toImage();
        QCOMPARE(bright_pixels(cursor_area), 0);
        const QRect around = entry->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The reported rectangle starts 5 pixels left of the cursor: with x at 20, the column
        // examined is 25. One column is enough for any cursor width, and lit pixels equal to its
        // height mean that no gap is left in it.
        const QRect cursor(around.x() + 5, around.y(), 1, around.height());
        QCOMPARE(velmora::night::test::lit_pixels(cursor_area, cursor), cursor.height());

        combo->showPopup();
        QWidget *combo_popup = combo->view()->window();
        QTRY_VERIFY(combo_popup->isVisible());
        QCOMPARE(bright_pixels(combo_popup->grab().toImage()), 0);
        combo->hidePopup();

        QMenu menu;
        menu.addAction(QStringLiteral("Undo"));
        menu.addSeparator();
        // A disabled entry is drawn from other palette colours than an enabled one, so the menu
        // shows both kinds.
        menu.addAction(QStringLiteral("Select All"))->setEnabled(false);
        menu.popup(window.mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(menu.isVisible());
        // Makes "Undo" the highlighted entry, so the selection colours are in the grab too.
        menu.setActiveAction(menu.actions().first());
        const QImage menu_shot = menu.grab().toImage();
        QCOMPARE(bright_pixels(menu_shot), 0);
        QVERIFY(lit(menu_shot) > 0);
        menu.hide();

        QToolTip::showText(window.mapToGlobal(QPoint(20, 20)), QStringLiteral("a tip"), &window);
        // The tool tip's class is private to Qt, so its window is found by class name among the
        // top-level widgets; null means none is visible yet.
        auto shown_tip = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible())
                    return w;
            return static_cast<QWidget *>(nullptr);
        };
        QTRY_VERIFY(shown_tip());
        QWidget *tip = shown_tip();
        const QImage tip_shot = tip->grab().toImage();
        QCOMPARE(bright_pixels(tip_shot), 0);
        QVERIFY(lit(tip_shot) > 0);
        QToolTip::hideText();
    }

    // The text cursor blinks at the application's flash time as the toolkit's own does, comes
    // back at once on a key, and stays on with a flash time of 0. It is 1 pixel wide where the
    // look asks for that, the style's own width elsewhere.
    void cursor_blinks_as_the_toolkits()
    {
        install_night_look(velmora::night::test::steady::LOOK);
        QCOMPARE(night_cursor_width(), 1);
        const int flash = QApplication::cursorFlashTime();
        // The flash time covers a whole cycle: at 200 ms the cursor is shown for 100 ms and hidden
        // for 100 ms.
        QApplication::setCursorFlashTime(200);

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *entry = new QLineEdit(QStringLiteral("12345"), &window);
        layout->addWidget(entry);
        window.show();
        window.activateWindow();
        QVERIFY(velmora::night::test::wait_active(&window));
        entry->setFocus();
        entry->setCursorPosition(2);
        // Asks for the rectangle again on each call, because the key presses below move the
        // cursor.
        const auto cursor_lit = [entry] {
            const QRect around = entry->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            const QRect cursor(around.x() + 5, around.y(), night_cursor_width(), around.height());
            return velmora::night::test::lit_pixels(entry->grab().toImage(), cursor);
        };
        // The cursor lights its whole column; the text may light a few of its pixels.
        const int full = entry->inputMethodQuery(Qt::ImCursorRectangle).toRect().height();
        QCOMPARE(cursor_lit(), full);
        QTRY_VERIFY(cursor_lit() < full); // the hidden half
        QTRY_COMPARE(cursor_lit(), full); // and back
        // Waits for the hidden half first, so that the key press, not the blink, is what brings
        // the cursor back.
        QTRY_VERIFY(cursor_lit() < full);
        QTest::keyClick(entry, Qt::Key_End);
        QCOMPARE(cursor_lit(), full); // a key shows it at once

        QApplication::setCursorFlashTime(0);
        QTest::keyClick(entry, Qt::Key_Home);
        QCOMPARE(cursor_lit(), full);
        QTest::qWait(400); // four blinks' time at the old rate
        QCOMPARE(cursor_lit(), full);
        QApplication::setCursorFlashTime(flash);

        install_night_look(velmora::night::test::ringed::LOOK);
        // The factory hands over ownership of the style. This plain Fusion serves only as the
        // reference for the width, which is never taken below 1.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QCOMPARE(night_cursor_width(),
                 std::max(1, fusion->pixelMetric(QStyle::PM_TextCursorWidth)));
    }

    void standard_icons_are_red_data() { nothing_is_bright_data(); }

    void standard_icons_are_red()
    {
        QFETCH(const LookOptions *, look);
        install_night_look(*look);
        for (const QStyle::StandardPixmap which :
             { QStyle::SP_DirIcon, QStyle::SP_FileIcon, QStyle::SP_FileDialogNewFolder,
               QStyle::SP_ArrowBack, QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton,
               QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
               QStyle::SP_MessageBoxInformation }) {
            QImage icon = QApplication::style()->standardIcon(which).pixmap(32, 32).toImage();
            // Takes the icon's real size, since a pixmap may come out smaller than the 32 by 32
            // asked for.
            QImage on_black(icon.size(), QImage::Format_RGB32);
            on_black.fill(Qt::black);
            // Blending onto black makes transparent pixels count as dark. The temporary painter
            // ends with this statement, so the drawing is finished before the pixels are read.
            QPainter(&on_black).drawImage(0, 0, icon);
            QCOMPARE(bright_pixels(on_black), 0);
            QVERIFY2(lit(on_black) > 0, qPrintable(QString::number(which)));
        }
    }

    void palette_is_black_and_red()
    {
        install_night_look(*&velmora::night::test::themed::LOOK);
        const QPalette p = QApplication::palette();
        for (const auto role : { QPalette::Window, QPalette::Base, QPalette::Button,
                                 QPalette::ToolTipBase, QPalette::AlternateBase })
            QCOMPARE(p.color(QPalette::Active, role), QColor("#000000"));
        for (const auto role :
             { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText })
            QCOMPARE(p.color(QPalette::Active, role), QColor("#ff2a2a"));
        QCOMPARE(p.color(QPalette::Active, QPalette::Highlight), QColor("#551111"));

        install_night_look(*&velmora::night::test::steady::LOOK);
        // Read after the second install, so this also shows that a new look replaces the previous
        // palette. Text and highlight share one red here; selected text stays legible only because
        // its own colour is black.
        const QPalette sky = QApplication::palette();
        QCOMPARE(sky.color(QPalette::Active, QPalette::Text), QColor("#ff0000"));
        QCOMPARE(sky.color(QPalette::Active, QPalette::Highlight), QColor("#ff0000"));
        QCOMPARE(sky.color(QPalette::Active, QPalette::HighlightedText), QColor("#000000"));
    }
};

// Supplies main() with the application object that widgets need. The include after it brings in
// the meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(tst_NightStyle)
#include "tst_night_style.moc"
