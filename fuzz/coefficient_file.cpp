// The coefficient-file reader: any text reads or fails without fault, and a model that reads
// gives a finite field or a failure, never a non-finite value.

#include "declination/vornik.h"
#include "fuzz_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void check_finite(const velmora::magnetic::RetObj &r)
{
    for (const double v :
         { r.dec, r.dip, r.ti, r.bh, r.bx, r.by, r.bz, r.lat, r.lon, r.alt, r.time })
        FUZZ_CHECK(std::isfinite(v));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using velmora::magnetic::Vornik;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::string error;
    const std::optional<Vornik> model = Vornik::from_text(text, &error);
    if (!model) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    if (model->epoch())
        FUZZ_CHECK(std::isfinite(*model->epoch()));

    // A few points: the poles, the date line, a high altitude, dates before and after the epoch.
    const double year = model->epoch().value_or(2025.0);
    const double points[][4] = {
        { 0.0, 0.0, 0.0, year },
        { 90.0, 0.0, 0.0, year + 2.5 },
        { -90.0, 180.0, 1e5, year - 1 },
        { 51.5, -0.1275, 300.0, year + 5.0 },
        { -33.9, 151.2, -1000.0, year + 100.0 },
    };
    for (const auto &p : points) {
        std::string why;
        const auto field = model->field_at_year(p[0], p[1], p[2], p[3], &why);
        if (field)
            check_finite(*field);
        else
            FUZZ_CHECK(!why.empty());
    }
    const auto dated = model->field_at(45.0, -100.0, 0.0, { 2026, 2, 28 });
    if (dated)
        check_finite(*dated);
    return 0;
}
