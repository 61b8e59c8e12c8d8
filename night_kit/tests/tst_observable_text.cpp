/*
 * Checks that an observable text reports writes rather than changes, and that widgets bound to it
 * stay in step. Each test builds its own value, binds a widget where it needs one, then writes
 * from one side and reads the other. A signal spy counts only from the moment it is created, so
 * its place in a test decides which writes are counted.
 */
#include "ui/observable_text.h"
#include "widget_fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>

#include <QSignalSpy>
#include <QTest>

using namespace velmora::night;

class tst_ObservableText : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function has returned, when its stack widgets are already gone.
    void cleanup() { velmora::night::test::delete_top_level_windows(); }

    void every_write_notifies_even_the_same_text()
    {
        ObservableText value(QStringLiteral("None"));
        QSignalSpy written(&value, &ObservableText::written);
        value.set(QStringLiteral("None"));
        value.set(QStringLiteral("OIII"));
        value.set(QStringLiteral("OIII"));
        // The spy was attached after construction, so the initial text is not counted: None, OIII
        // and OIII again make 3.
        QCOMPARE(written.count(), 3);
        QCOMPARE(written.at(0).at(0).toString(), QStringLiteral("None"));
        QCOMPARE(value.get(), QStringLiteral("OIII"));
    }

    void entry_follows_code_and_typing_writes_back()
    {
        ObservableText value(QStringLiteral("24"));
        QLineEdit entry;
        bind_entry(&entry, &value);
        QCOMPARE(entry.text(), QStringLiteral("24"));

        value.set(QStringLiteral("35"));
        QCOMPARE(entry.text(), QStringLiteral("35"));

        QSignalSpy written(&value, &ObservableText::written);
        // With 35 selected, the first key replaces it, so the value goes through 5 to 50;
        // otherwise the old digits would stay in the text.
        entry.selectAll();
        QTest::keyClicks(&entry, QStringLiteral("50"));
        QCOMPARE(value.get(), QStringLiteral("50"));
        QCOMPARE(written.count(), 2); // one write per keystroke, no echo from the entry
    }

    // What an assistive-technology client's "set text contents" comes to: one write of the
    // value; a later write by code reaches the entry once and is not written back.
    void text_set_by_an_assistive_tool_is_written_once()
    {
        ObservableText value(QStringLiteral("24"));
        QLineEdit entry;
        bind_entry(&entry, &value);
        entry.show();
        QSignalSpy written(&value, &ObservableText::written);
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(&entry);
        QVERIFY(field && field->editableTextInterface() && field->textInterface());
        field->editableTextInterface()->replaceText(0, field->textInterface()->characterCount(),
                                                    QStringLiteral("50"));
        QCOMPARE(value.get(), QStringLiteral("50"));
        QCOMPARE(written.count(), 1);

        value.set(QStringLiteral("25"));
        QCOMPARE(entry.text(), QStringLiteral("25"));
        // One write from the replacement and one from code; an echo from the entry would make 3.
        QCOMPARE(written.count(), 2);
    }

    void rewriting_the_shown_text_keeps_the_cursor()
    {
        ObservableText value(QStringLiteral("17.7"));
        QLineEdit entry;
        bind_entry(&entry, &value);
        // Position 2 lies between 17 and the point; a plain QLineEdit::setText would move the
        // cursor to the end, 4.
        entry.setCursorPosition(2);
        value.set(QStringLiteral("17.7"));
        QCOMPARE(entry.cursorPosition(), 2);
    }

    void label_shows_every_write()
    {
        ObservableText value(QStringLiteral("Max Exposure: -- sec."));
        QLabel label;
        bind_label(&label, &value);
        QCOMPARE(label.text(), QStringLiteral("Max Exposure: -- sec."));
        value.set(QStringLiteral("Max Exposure: 20.8 sec."));
        QCOMPARE(label.text(), QStringLiteral("Max Exposure: 20.8 sec."));
    }
};

QTEST_MAIN(tst_ObservableText)
#include "tst_observable_text.moc"
