// The elevation reply parser: any body parses without fault; an elevation it gives is finite and
// within -12000..10000 metres.

#include "fuzz_check.h"
#include "services/site_services.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char *>(data), size);
    if (const auto elevation = velmora::sky::parse_elevation(body))
        FUZZ_CHECK(std::isfinite(*elevation) && *elevation >= -12000.0 && *elevation <= 10000.0);
    return 0;
}
