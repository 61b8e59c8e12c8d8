#include "core/json_file.h"
#include "odd_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

using velmora::dump_json;
using velmora::write_file_atomic;

TEST(DumpJson, IndentsByFourEscapesNonAsciiAndEndsAtTheBrace)
{
    nlohmann::ordered_json object;
    object["zeta"] = 1;
    object["alpha"] = "Zürich";
    object["visible"] = true;
    const QByteArray nl =
#ifdef _WIN32
            "\r\n";
#else
            "\n";
#endif
    const QByteArray expected = "{" + nl + "    \"zeta\": 1," + nl
                                + "    \"alpha\": \"Z\\u00fcrich\"," + nl + "    \"visible\": true"
                                + nl + "}";
    EXPECT_EQ(dump_json(object), expected);
}

TEST(WriteFileAtomic, ReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.json");
    ASSERT_TRUE(write_file_atomic(path, "first, a longer text"));
    ASSERT_TRUE(write_file_atomic(path, "second"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "a.json" });
}

TEST(WriteFileAtomic, ReportsAFolderThatDoesNotExist)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(write_file_atomic(dir.filePath("missing/a.json"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A writable file in a folder without write access: written in place. A new file there cannot be
// made at all. Run as a user the folder's mode bars (root passes every mode check, so as root the
// case runs in a child process that has given up root).
#ifndef _WIN32
static int write_in_a_closed_folder()
{
    char pattern[] = "/tmp/velmora-closed-XXXXXX";
    const char *folder = mkdtemp(pattern);
    if (!folder)
        return 10;
    const QString dir = QString::fromLocal8Bit(folder);
    const QString path = dir + "/settings.json";
    int result = 0;
    if (!write_file_atomic(path, "old contents"))
        result = 11;
    else if (chmod(folder, 0555) != 0)
        result = 12;
    else if (!write_file_atomic(path, "new"))
        result = 13;
    else if (write_file_atomic(dir + "/other.json", "x"))
        result = 14;
    chmod(folder, 0755);
    QFile f(path);
    if (!result && (!f.open(QIODevice::ReadOnly) || f.readAll() != "new"))
        result = 15;
    f.close();
    QDir(dir).removeRecursively();
    return result;
}

#endif

TEST(WriteFileAtomic, WritesInPlaceWhereTheFolderIsClosed)
{
#ifdef _WIN32
    GTEST_SKIP() << "a Windows folder has no mode that bars new files (its read-only attribute "
                    "only marks it as special to the shell)";
#else
    if (geteuid() != 0) {
        EXPECT_EQ(write_in_a_closed_folder(), 0);
        return;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const uid_t nobody = 65534;
        if (setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(20);
        _exit(write_in_a_closed_folder());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

// The bytes of a file that cannot be written whole stay as they were: a full disk fails the write
// (Qt's own commit would rename an empty file over the old one) and a FIFO or a folder under the
// name is left alone, at once.
TEST(WriteFileAtomic, LeavesWhatItCannotReplaceWhole)
{
    using namespace velmora::test;
    QTemporaryDir dir;
    const QString folder = dir.filePath("full");
    FullFileSystem full(folder);
    if (!full.ok()) {
        GTEST_SKIP() << full.error().toStdString();
    }
    const QString path = folder + "/settings.json";
    ASSERT_TRUE(write_bytes(path, "old contents"));
    ASSERT_TRUE(full.fill());
    for (int i = 0; i < 3; ++i) {
        QString error;
        EXPECT_FALSE(write_file_atomic(path, QByteArray(100, 'n'), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(read_bytes(path), "old contents");
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({ ".filler", "settings.json" }));

    const QString fifo = dir.filePath("fifo.json");
    ASSERT_TRUE(make_fifo(fifo));
    FifoRelease release(fifo, 2000);
    QString error;
    EXPECT_FALSE(write_file_atomic(fifo, "x", &error));
    EXPECT_EQ(error, "not a regular file");
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_FALSE(write_file_atomic(dir.path(), "x"));
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}
