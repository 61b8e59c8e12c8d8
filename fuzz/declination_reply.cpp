// The declination calculator's reply parser: any body parses without fault; a declination it
// gives is finite and within -180..180 degrees.

#include "fuzz_check.h"
#include "services/site_services.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char *>(data), size);
    if (const auto declination = velmora::sky::parse_declination(body))
        FUZZ_CHECK(std::isfinite(*declination) && std::fabs(*declination) <= 180.0);
    return 0;
}
