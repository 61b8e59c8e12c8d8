/*
 * Finds a platform plugin by really loading each candidate library, folder by folder, and stops at
 * the first that loads. The reason of a failed load is kept for the answer, so a plugin that is
 * broken and one that is absent give different lines.
 */
#include "paint_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QPluginLoader>
#include <QStringList>

#ifdef _WIN32
#include <windows.h>
#endif

namespace velmora {

QString platform_plugin_problem(const QString &platform)
{
    // "offscreen:option" is searched for as "offscreen"; the options are no part of a file name.
    const QString name = platform.section(QLatin1Char(':'), 0, 0);
    QStringList dirs;
    const QString own_dir = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own_dir.isEmpty())
        dirs << QDir::cleanPath(own_dir);
    for (const QString &dir : QCoreApplication::libraryPaths())
        dirs << QDir::cleanPath(dir + QLatin1String("/platforms"));
    // A folder named twice would be tried twice and listed twice in the message.
    dirs.removeDuplicates();

    QString reason;
    for (const QString &dir : dirs) {
        // qoffscreen.dll on Windows, libqoffscreen.so elsewhere.
        const QStringList files = QDir(dir).entryList({ QStringLiteral("*q%1.*").arg(name) },
                                                      QDir::Files | QDir::Readable);
        for (const QString &file : files) {
            // The pattern takes any suffix, so files not named as libraries are passed over.
            if (!QLibrary::isLibrary(file))
                continue;
            QPluginLoader loader(QDir(dir).filePath(file));
            if (loader.load())
                return {};
            // Each failure overwrites the one before; a later candidate may still load.
            reason = loader.errorString();
        }
    }
    if (!reason.isEmpty())
        return QStringLiteral("Qt's %1 platform plugin does not load: %2")
                .arg(name, reason.simplified());
    return QStringLiteral("Qt's %1 platform plugin is not in %2")
            .arg(name, dirs.isEmpty() ? QStringLiteral("any plugin folder")
                                      : QDir::toNativeSeparators(dirs.join(QStringLiteral(", "))));
}

void no_system_error_boxes()
{
#ifdef _WIN32
    // The mode holds for the whole process and replaces the one set before.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
#endif
}

} // namespace velmora
