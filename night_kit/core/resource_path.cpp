/*
 * Finds files from the program's own folder, whatever the working directory is.
 */
#include "resource_path.h"

#include <QCoreApplication>
#include <QDir>

namespace velmora {

QString program_base_dir()
{
    return QCoreApplication::applicationDirPath();
}

QString resource_path(const QString &base, const QStringList &parts)
{
    QString path = base;
    // An absolute part replaces what was joined before it.
    for (const QString &part : parts)
        path = QDir(path).filePath(part);
    return QDir::cleanPath(path);
}

} // namespace velmora
