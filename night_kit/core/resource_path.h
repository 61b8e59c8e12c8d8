#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// The folder that holds the running program (its resource base).
QString program_base_dir();

// Joins `parts` under `base`: resource_path(base, {"_internal", "splash.png"}).
QString resource_path(const QString &base, const QStringList &parts);

} // namespace velmora
