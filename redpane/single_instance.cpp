#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace velmora::redpane {

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , _key(key)
{
    connect(&_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = _server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
        }
        emit show_requested();
    });
}

QString SingleInstance::key_for(const QString &settings_path)
{
    const QFileInfo file(settings_path);
    QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(file.absolutePath());
    const QByteArray id
            = (QDir::homePath() + QLatin1Char('\n') + folder + QLatin1Char('/') + file.fileName())
                      .toUtf8();
    return QStringLiteral("redpane-")
           + QString::fromLatin1(
                   QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(20));
}

bool SingleInstance::_ask_running_instance()
{
    // A local connection is made or refused at once; the wait only bounds a stuck peer.
    QLocalSocket socket;
    socket.connectToServer(_key);
    if (!socket.waitForConnected(1000))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::claim()
{
    if (_ask_running_instance())
        return false;
    if (_server.listen(_key))
        return true;
    if (_server.serverError() != QAbstractSocket::AddressInUseError)
        return true; // no way to tell; run rather than refuse to start
    // Taken: either another start got there in the meantime, or an instance that was killed left
    // its socket behind.
    if (_ask_running_instance())
        return false;
    QLocalServer::removeServer(_key);
    _server.listen(_key);
    return true;
}

} // namespace velmora::redpane
