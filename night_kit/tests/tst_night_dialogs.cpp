/*
 * Tests the modal message and file dialogs by running the real blocking calls and answering them
 * from inside. Each test first queues a check through when_shown, then makes the call, which runs
 * its own event loop; the check fires in that loop, inspects the dialog and closes it, and only
 * then does the call return a value to compare. So the check must always be queued before the call
 * it answers. Questions that a file dialog itself raises are handled the same way, one level
 * deeper.
 */
#include "kit_looks.h"
#include "ui/night_dialogs.h"
#include "ui/night_style.h"
#include "widget_fixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <QTest>

#include <functional>

using namespace velmora::night;
using velmora::night::test::bright_pixels;

// The macro must stand at global scope, before the first use of MessageKind as a test data column,
// since addColumn and QFETCH carry it as a metatype.
Q_DECLARE_METATYPE(velmora::night::MessageKind)

namespace {

// Runs `check` on the modal dialog once it is up; `check` must close it.
void when_shown(std::function<void(NightDialog *)> check)
{
    // A zero timer does not fire here but on the next pass of an event loop, which is the one the
    // modal dialog starts. It fires once, so each dialog needs its own call.
    QTimer::singleShot(0, qApp, [check = std::move(check)] {
        auto *dialog = qobject_cast<NightDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        check(dialog);
        // A failed QVERIFY or QCOMPARE returns only from the lambda it stands in, so control still
        // arrives here with the dialog open.
        if (dialog->isVisible()) // a failed check above must not leave the test waiting
            dialog->reject();
    });
}

} // namespace

class tst_NightDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { install_night_look(velmora::night::test::themed::LOOK); }
    void cleanup() { velmora::night::test::delete_top_level_windows(); }

    void message_boxes_data()
    {
        QTest::addColumn<MessageKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("warning") << MessageKind::Warning << "No Output File"
                                 << "Specify an output file path.";
        QTest::newRow("information") << MessageKind::Information << "Saved"
                                     << "Results saved to C:\\out\\plan.txt";
        QTest::newRow("error") << MessageKind::Error << "Error"
                               << "Focal length must be > 0";
    }

    void message_boxes()
    {
        QFETCH(MessageKind, kind);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QWidget main;
        main.show();
        // Shows that the check really ran: without it, a call that returned at once without a
        // dialog could pass unnoticed.
        bool seen = false;
        when_shown([&](NightDialog *box) {
            seen = true;
            QVERIFY(box->isModal());
            QCOMPARE(box->parentWidget(), &main);
            QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
            QCOMPARE(box->windowTitle(), title);
            QCOMPARE(box->title_label()->text(), title);
            QCOMPARE(box->findChild<QLabel *>("message_text")->text(), text);
            QVERIFY(!box->findChild<QLabel *>("message_icon")->pixmap(Qt::ReturnByValue).isNull());
            const QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
            // Checked before first() is used below, which needs a list that is not empty.
            QCOMPARE(buttons.size(), 1);
            const QImage shot = box->grab().toImage();
            QCOMPARE(bright_pixels(shot), 0);
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
        });
        night_message(&main, kind, title, text);
        QVERIFY(seen);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void save_dialog_adds_the_default_extension()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        when_shown([&](NightDialog *box) {
            auto *files = box->findChild<QFileDialog *>();
            QVERIFY(files);
            QCOMPARE(box->title_label()->text(), QStringLiteral("Save Profile"));
            QVERIFY(files->testOption(QFileDialog::DontUseNativeDialog));
            QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(files->nameFilters(), QStringList { "JSON files (*.json)" });
            QCOMPARE(bright_pixels(box->grab().toImage()), 0);
            // "fileNameEdit" is the object name inside Qt's own file dialog; a native dialog would
            // have no such child, hence the option check above.
            files->findChild<QLineEdit *>("fileNameEdit")->setText(QStringLiteral("plan"));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(files, "accept"); // as the Save button does
        });
        const QString chosen = night_save_file_name(nullptr, QStringLiteral("Save Profile"),
                                                    { "JSON files (*.json)" },
                                                    QStringLiteral(".json"), dir.path());
        // The typed "plan" comes back as a full path with the suffix added: "plan" and ".json"
        // give plan.json in the temporary directory.
        QCOMPARE(chosen, dir.filePath(QStringLiteral("plan.json")));
    }

    void open_dialog_cancelled_gives_nothing()
    {
        QTemporaryDir dir;
        when_shown([&](NightDialog *box) {
            auto *files = box->findChild<QFileDialog *>();
            QCOMPARE(files->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(files->fileMode(), QFileDialog::ExistingFile);
            // Rejects the inner file dialog, not the box around it; the call below must then give
            // an empty string.
            files->reject();
        });
        QVERIFY(night_open_file_name(nullptr, QStringLiteral("Load Profile"),
                                     { "JSON files (*.json)" }, QStringLiteral(".json"), dir.path())
                        .isEmpty());
    }

    // The file dialog's own questions come in night boxes; "No" and "OK" go back to it.
    void file_dialog_questions_are_night_boxes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An empty plan.json is enough to make saving under that name raise the replace question.
        QFile existing(dir.filePath(QStringLiteral("plan.json")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        QStringList asked;
        // Queues the reply to the next question and records it as "title|text", so that both the
        // wording and the number of questions can be compared afterwards.
        const auto answer = [&asked](QDialogButtonBox::StandardButton button) {
            when_shown([&asked, button](NightDialog *question) {
                asked << question->windowTitle() + QLatin1Char('|')
                                 + question->findChild<QLabel *>("message_text")->text();
                QVERIFY(question->windowFlags() & Qt::FramelessWindowHint);
                QCOMPARE(bright_pixels(question->grab().toImage()), 0);
                question->findChild<QDialogButtonBox *>()->button(button)->click();
            });
        };
        // When accept raises a question, this does not return until the question is closed, so
        // answer() has to be called first.
        const auto choose = [](NightDialog *box, const char *name) {
            auto *files = box->findChild<QFileDialog *>();
            files->findChild<QLineEdit *>("fileNameEdit")->setText(QString::fromLatin1(name));
            QMetaObject::invokeMethod(files, "accept");
        };

        when_shown([&](NightDialog *box) {
            answer(QDialogButtonBox::No);
            choose(box, "plan");
            // After "No" the file dialog must still be open, ready for the second attempt that
            // ends with "Yes".
            QVERIFY(box->isVisible());
            answer(QDialogButtonBox::Yes);
            choose(box, "plan");
        });
        QCOMPARE(night_save_file_name(nullptr, QStringLiteral("Save Profile"),
                                      { "JSON files (*.json)" }, QStringLiteral(".json"),
                                      dir.path()),
                 dir.filePath(QStringLiteral("plan.json")));
        // The question names plan.json though only "plan" was typed, so the suffix is added before
        // the check for an existing file. It appears twice, once for each attempt.
        const QString replace = QStringLiteral(
                "Save Profile|plan.json already exists.\nDo you want to replace it?");
        QCOMPARE(asked, QStringList({ replace, replace }));

        asked.clear();
        when_shown([&](NightDialog *box) {
            answer(QDialogButtonBox::Ok);
            choose(box, "missing.json");
            // "OK" only dismisses the notice, so the file dialog is still open and has to be
            // rejected by hand to end the call.
            QVERIFY(box->isVisible());
            box->findChild<QFileDialog *>()->reject();
        });
        QVERIFY(night_open_file_name(nullptr, QStringLiteral("Load Profile"),
                                     { "JSON files (*.json)" }, QStringLiteral(".json"), dir.path())
                        .isEmpty());
        QCOMPARE(asked, QStringList({ "Load Profile|missing.json\nFile not found.\nPlease verify "
                                      "the correct file name was given." }));
    }

    void filters_keep_their_order()
    {
        when_shown([&](NightDialog *box) {
            auto *files = box->findChild<QFileDialog *>();
            QCOMPARE(files->nameFilters(),
                     (QStringList { "Text (*.txt)", "CSV (*.csv)", "JSON (*.json)" }));
            // The suffix is passed as ".txt" but reads back without its dot.
            QCOMPARE(files->defaultSuffix(), QStringLiteral("txt"));
            files->reject();
        });
        night_save_file_name(nullptr, QStringLiteral("Select Output File"),
                             { "Text (*.txt)", "CSV (*.csv)", "JSON (*.json)" },
                             QStringLiteral(".txt"));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and must be seen first.
QTEST_MAIN(tst_NightDialogs)
#include "tst_night_dialogs.moc"
