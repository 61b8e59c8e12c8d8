#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace velmora::redpane {

// One running redpane per settings file: the first start listens on a local socket named after
// the settings file; a later start finds it there, asks it to show its control window and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);

    // True when this start is the one to run (it now listens for later starts). False when
    // another instance runs; it has been asked to show its control window.
    bool claim();

    // The socket name for a settings file: the same for every spelling of its path, different
    // for another folder or another user.
    static QString key_for(const QString &settings_path);

signals:
    // A later start asks to see the control window.
    void show_requested();

private:
    bool _ask_running_instance();

    QString _key;
    QLocalServer _server;
};

} // namespace velmora::redpane
