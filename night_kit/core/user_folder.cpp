#include "user_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace velmora {

QString user_folder(const QString &program, const std::function<QString(const char *)> &env,
                    const QString &home)
{
    QString root = env("APPDATA");
    if (root.isEmpty())
        root = env("LOCALAPPDATA");
    if (root.isEmpty())
        root = home;
    return QDir(root).filePath(QStringLiteral("velmora/") + program);
}

bool can_write_file(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        if (!info.isFile())
            return false;
        // Opened to append and closed unwritten: the file stays as it is.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            return true;
    }
    // Asked by trying, not from the permission bits: root, a read-only mount and access lists
    // all answer truly this way.
    QTemporaryFile probe(QDir(info.absolutePath()).filePath(QStringLiteral(".write-probe-XXXXXX")));
    return probe.open();
}

QString writable_file_path(const QString &program_dir, const QString &user_dir, const QString &name)
{
    const QString beside = QDir(program_dir).filePath(name);
    if (can_write_file(beside))
        return beside;
    QDir().mkpath(user_dir);
    return QDir(user_dir).filePath(name);
}

} // namespace velmora
