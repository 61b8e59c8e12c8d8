/*
 * Puts an icon file on a window, or returns false and leaves the window's icon alone when the file
 * gives no usable image.
 */
#include "window_icon.h"

#include "core/resource_path.h"

#include <QFileInfo>
#include <QIcon>
#include <QWidget>

namespace velmora::night {

bool apply_window_icon(QWidget *window, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QIcon icon(path);
    // A QIcon made from an undecodable file can be non-null, so its sizes are checked too.
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return false;
    window->setWindowIcon(icon);
    return true;
}

bool apply_app_icon(QWidget *root, const QString &ico_name)
{
    return apply_window_icon(
            root, resource_path(program_base_dir(), { QStringLiteral("_internal"), ico_name }));
}

} // namespace velmora::night
