#pragma once

// The window icon, from a file; any failure is ignored.

#include <QString>

class QWidget;

namespace velmora::night {

// Sets the window icon from `path` when that is a readable file.
bool apply_window_icon(QWidget *window, const QString &path);
// The same for `_internal/<ico_name>` under the program's resource base.
bool apply_app_icon(QWidget *root, const QString &ico_name);

} // namespace velmora::night
