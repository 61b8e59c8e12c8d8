#pragma once

// The window's eight coordinate fields, as the window tests type a site into them and read it
// back.

#include "utc_app.h"

#include <QLineEdit>
#include <QStringList>

#include <array>

namespace velmora::sky::test {

// Latitude's degrees, minutes, seconds and hemisphere letter, then longitude's.
inline std::array<QLineEdit *, 8> site_fields(const UTCApp *app)
{
    const UTCApp::Controls &c = app->controls();
    return { c.lat_deg, c.lat_min, c.lat_sec, c.lat_dir_entry,
             c.lon_deg, c.lon_min, c.lon_sec, c.lon_dir_entry };
}

// Sets the fields' texts in that order; a text left out empties its field.
inline void type_site(const UTCApp *app, const QStringList &texts)
{
    const std::array<QLineEdit *, 8> fields = site_fields(app);
    for (int i = 0; i < 8; ++i)
        fields[i]->setText(texts.value(i));
}

inline QStringList shown_site(const UTCApp *app)
{
    QStringList shown;
    for (const QLineEdit *field : site_fields(app))
        shown << field->text();
    return shown;
}

} // namespace velmora::sky::test
