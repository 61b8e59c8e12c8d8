// The geolocation reply parser: any body parses without fault; a position it gives is finite and
// on the globe.

#include "fuzz_check.h"
#include "services/site_services.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char *>(data), size);
    if (const auto position = velmora::sky::parse_geolocation(body)) {
        const auto [lat, lon] = *position;
        FUZZ_CHECK(std::isfinite(lat) && lat >= -90.0 && lat <= 90.0);
        FUZZ_CHECK(std::isfinite(lon) && lon >= -180.0 && lon <= 180.0);
    }
    return 0;
}
