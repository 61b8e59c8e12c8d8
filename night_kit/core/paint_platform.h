#pragma once

// What a command-line tool needs before it paints (a chart): Qt's platform plugin, which Qt itself
// reports missing with a message box on Windows that waits for OK. A tool asks here first and
// fails with one line on standard error instead.

#include <QString>

namespace velmora {

// Whether Qt's platform plugin `platform` (as QT_QPA_PLATFORM names it: "offscreen", or
// "offscreen:option") loads from the folders a GUI application will look in: the folder of
// QT_QPA_PLATFORM_PLUGIN_PATH and platforms/ under each library path. Empty when it loads, else one
// line saying what is missing or why it does not load. Call it with a QCoreApplication alive (the
// program's folder is among the library paths only then), before the QGuiApplication.
QString platform_plugin_problem(const QString &platform);

// On Windows: a DLL that does not load (a plugin's, or one it needs) fails the call quietly
// instead of opening the system's error box; the caller reports it. Elsewhere nothing.
void no_system_error_boxes();

} // namespace velmora
