// location.json: the bytes go into a file in a temporary folder, which is loaded, has its units
// member written back, and is loaded again. The coordinates must survive the units write, the
// units must read back as written, and a file that was not rewritten must be left as it was.

#include "fuzz_check.h"
#include "site_location.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool same_site(const velmora::sky::Site &a, const velmora::sky::Site &b)
{
    return a.lat == b.lat && a.lon == b.lon && std::signbit(a.lat) == std::signbit(b.lat)
           && std::signbit(a.lon) == std::signbit(b.lon);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmora::sky;
    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    const QString path = dir.filePath(LOCATION_FILENAME);
    const QStringList paths { path };
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    FUZZ_CHECK(write_bytes(path, bytes));

    const LoadedLocation first = load_location(paths);
    if (first.units)
        FUZZ_CHECK(*first.units == METRIC || *first.units == IMPERIAL);
    if (first.site)
        FUZZ_CHECK(std::isfinite(first.site->lat) && std::isfinite(first.site->lon));

    // The other mode than the one stored, so that the write always changes something.
    const QString units = first.units == METRIC ? IMPERIAL : METRIC;
    const std::optional<QString> written = persist_units(paths, units);
    if (!written) {
        FUZZ_CHECK(read_bytes(path) == bytes);
        return 0;
    }
    FUZZ_CHECK(*written == path);
    const LoadedLocation second = load_location(paths);
    FUZZ_CHECK(second.units == units);
    FUZZ_CHECK(first.site.has_value() == second.site.has_value());
    if (first.site)
        FUZZ_CHECK(same_site(*first.site, *second.site));

    // Writing the units again into the rewritten file changes nothing else.
    const QByteArray rewritten = read_bytes(path);
    FUZZ_CHECK(persist_units(paths, units) == path);
    FUZZ_CHECK(read_bytes(path) == rewritten);
    return 0;
}
