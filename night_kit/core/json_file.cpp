#include "json_file.h"

#include <QFileInfo>
#include <QSaveFile>

namespace velmora {

QByteArray dump_json(const nlohmann::ordered_json &object)
{
    std::string text = object.dump(4, ' ', /*ensure_ascii=*/true);
#ifdef _WIN32
    // No string member holds a raw line break (they are escaped), so every '\n' is a line end.
    std::string crlf;
    crlf.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    text.swap(crlf);
#endif
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

bool write_file_atomic(const QString &path, const QByteArray &data, QString *error)
{
    // Only a regular file is replaced: a folder, a FIFO or a device under the name is someone
    // else's (and opening a FIFO to write would wait for a reader).
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile()) {
        if (error)
            *error = QStringLiteral("not a regular file");
        return false;
    }
    QSaveFile file(path);
    // A writable file in a folder that is not: no temporary file can be made beside it, so the
    // file is written in place instead (not atomic then, but better than never written).
    file.setDirectWriteFallback(true);
    // Unbuffered: every write reaches the file at once and a failing one (a full disk) is seen.
    // Through the buffer the last bytes are written only while committing, and Qt's commit
    // does not notice when that write fails: it renames a short or empty file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace velmora
