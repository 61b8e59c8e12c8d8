#pragma once

// The programs' JSON files: one object, members in a fixed order, 4-space indent, every
// non-ASCII character as a \u escape, the platform's line ends, no line end after the closing
// brace. Written whole or not at all.

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace velmora {

QByteArray dump_json(const nlohmann::ordered_json &object);

// Writes `data` to `path` through a temporary file and a rename, so a crash or a full disk never
// leaves half a file. Where the folder takes no new file but `path` exists and is writable, the
// file is written in place. A name that holds anything but a regular file (a folder, a FIFO) is
// left alone. Returns false and fills `error` (when given) on failure.
bool write_file_atomic(const QString &path, const QByteArray &data, QString *error = nullptr);

} // namespace velmora
