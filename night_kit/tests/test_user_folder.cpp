#include "core/json_file.h"
#include "core/user_folder.h"
#include "odd_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sys/stat.h>

using velmora::can_write_file;
using velmora::writable_file_path;
using velmora::test::AsNobody;

namespace {

bool set_mode(const QString &path, mode_t mode)
{
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

// The program's folder and the file in it as an installed program (read-only), a portable one
// (writable) and the odd ones between meet them. Everything is reached as nobody where the test
// runs as root, whom permission bits would not stop.
TEST(WritableFilePath, BesideTheProgramWhenItCanBeWrittenElseThePerUserFolder)
{
    enum class Beside { None, Writable, ReadOnly, Folder };
    struct Case
    {
        const char *name;
        bool folder_writable;
        Beside beside;
        bool expect_beside;
    } const cases[] = {
        { "portable folder, first start", true, Beside::None, true },
        { "portable folder, file there", true, Beside::Writable, true },
        { "portable folder, read-only file (replaced through the folder)", true, Beside::ReadOnly,
          true },
        { "installed, no file", false, Beside::None, false },
        { "installed, a file the user may write still wins", false, Beside::Writable, true },
        { "installed, a read-only file", false, Beside::ReadOnly, false },
        { "a folder where the file belongs", true, Beside::Folder, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.folder_writable && velmora::test::read_only_folder_unsupported()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": "
                      << velmora::test::read_only_folder_unsupported() << "\n";
            continue;
        }
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString program = dir.filePath("program");
        const QString home = dir.filePath("home");
        const QString user = home + "/velmora/kit";
        const QString beside = program + "/settings.json";
        ASSERT_TRUE(QDir().mkpath(program));
        ASSERT_TRUE(QDir().mkpath(home));
        switch (c.beside) {
        case Beside::None:
            break;
        case Beside::Writable:
        case Beside::ReadOnly:
            ASSERT_TRUE(velmora::test::write_bytes(beside, "{}"));
            ASSERT_TRUE(set_mode(beside, c.beside == Beside::Writable ? 0666 : 0444));
            break;
        case Beside::Folder:
            ASSERT_TRUE(QDir().mkpath(beside));
            break;
        }
        ASSERT_TRUE(set_mode(dir.path(), 0755));
        ASSERT_TRUE(set_mode(home, 01777));
        ASSERT_TRUE(set_mode(program, c.folder_writable ? 0777 : 0555));
        const QStringList before = QDir(program).entryList(QDir::AllEntries | QDir::Hidden);

        auto nobody = std::make_unique<AsNobody>();
        const QString chosen = writable_file_path(program, user, "settings.json");
        // The try leaves nothing behind, and the user's folder is made only when it is needed.
        EXPECT_EQ(QDir(program).entryList(QDir::AllEntries | QDir::Hidden), before);
        EXPECT_EQ(QFileInfo::exists(user), !c.expect_beside);
        const bool written = velmora::write_file_atomic(chosen, "{\"saved\": true}");
        nobody.reset();

        EXPECT_EQ(chosen.toStdString(),
                  (c.expect_beside ? beside : user + "/settings.json").toStdString());
#ifdef _WIN32
        // Windows does not replace a file marked read-only, not even through its folder: the
        // save fails (and says so) rather than override the user's mark.
        const bool takes_the_save = c.beside != Beside::ReadOnly;
#else
        const bool takes_the_save = true;
#endif
        EXPECT_EQ(written, takes_the_save) << "the chosen file takes the save";
        ASSERT_TRUE(set_mode(program, 0755));
    }
}

TEST(CanWriteFile, NeverChangesTheFileItTries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.json");
    ASSERT_TRUE(velmora::test::write_bytes(path, "{\"kept\": 1}"));
    EXPECT_TRUE(can_write_file(path));
    EXPECT_EQ(velmora::test::read_bytes(path), QByteArray("{\"kept\": 1}"));
    EXPECT_FALSE(can_write_file(dir.filePath("missing/kept.json")));
}
