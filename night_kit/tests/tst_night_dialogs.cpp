#include "night_dialogs.h"
#include "night_style.h"
#include "widget_fixture.h"

#include <QApplication>
#include <QDialogButtonBox>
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

Q_DECLARE_METATYPE(velmora::night::MessageKind)

namespace {

// Runs `check` on the modal dialog once it is up; `check` must close it.
void when_shown(std::function<void(NightDialog *)> check)
{
    QTimer::singleShot(0, qApp, [check = std::move(check)] {
        auto *dialog = qobject_cast<NightDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        check(dialog);
        if (dialog->isVisible()) // a failed check above must not leave the test waiting
            dialog->reject();
    });
}

} // namespace

class tst_NightDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { install_night_look(NightVariant::Exposcope); }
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
            files->findChild<QLineEdit *>("fileNameEdit")->setText(QStringLiteral("plan"));
            QMetaObject::invokeMethod(files, "accept"); // as the Save button does
        });
        const QString chosen = night_save_file_name(nullptr, QStringLiteral("Save Profile"),
                                                    { "JSON files (*.json)" },
                                                    QStringLiteral(".json"), dir.path());
        QCOMPARE(chosen, dir.filePath(QStringLiteral("plan.json")));
    }

    void open_dialog_cancelled_gives_nothing()
    {
        QTemporaryDir dir;
        when_shown([&](NightDialog *box) {
            auto *files = box->findChild<QFileDialog *>();
            QCOMPARE(files->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(files->fileMode(), QFileDialog::ExistingFile);
            files->reject();
        });
        QVERIFY(night_open_file_name(nullptr, QStringLiteral("Load Profile"),
                                     { "JSON files (*.json)" }, QStringLiteral(".json"), dir.path())
                        .isEmpty());
    }

    void filters_keep_their_order()
    {
        when_shown([&](NightDialog *box) {
            auto *files = box->findChild<QFileDialog *>();
            QCOMPARE(files->nameFilters(),
                     (QStringList { "Text (*.txt)", "CSV (*.csv)", "JSON (*.json)" }));
            QCOMPARE(files->defaultSuffix(), QStringLiteral("txt"));
            files->reject();
        });
        night_save_file_name(nullptr, QStringLiteral("Select Output File"),
                             { "Text (*.txt)", "CSV (*.csv)", "JSON (*.json)" },
                             QStringLiteral(".txt"));
    }
};

QTEST_MAIN(tst_NightDialogs)
#include "tst_night_dialogs.moc"
