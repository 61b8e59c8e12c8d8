#pragma once

// Qt's offscreen platform warns on every opacity change and raise it cannot carry out; the
// night kit makes many. This keeps those two warnings out of the test log and passes every other
// message on.

#include <QString>
#include <QtGlobal>

inline void quiet_offscreen_warnings()
{
    static const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
                if (message.startsWith(QLatin1String("This plugin does not support")))
                    return;
                previous(type, context, message);
            });
}
