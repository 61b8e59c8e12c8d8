// The forecast reply parser: any body parses without fault; each value it gives is finite and
// within its bounds. The hour looked up is the one the seed replies hold: 2026-12-16T21:00 on the
// computer's clock and at UTC, and the hour of the reply's own utc_offset_seconds when it has one.

#include "fuzz_check.h"
#include "services/site_services.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const velmora::sky::ForecastNow now { 1797454800 + 1800, "2026-12-16T21:00" };
    const std::string_view body(reinterpret_cast<const char *>(data), size);
    const velmora::sky::Weather weather = velmora::sky::parse_forecast(body, now);
    if (weather.temp_c)
        FUZZ_CHECK(std::isfinite(*weather.temp_c) && std::fabs(*weather.temp_c) <= 150.0);
    if (weather.dew_c)
        FUZZ_CHECK(std::isfinite(*weather.dew_c) && std::fabs(*weather.dew_c) <= 150.0);
    if (weather.cloud_pct)
        FUZZ_CHECK(*weather.cloud_pct >= 0 && *weather.cloud_pct <= 100);
    return 0;
}
