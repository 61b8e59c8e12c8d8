#include "json_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
