// The user's targets file: any text reads or fails with a message naming a line, never a fault.
// Targets that read have a name, positions and sizes in range, distinct names, and lines in
// the order of the file.

#include "targets/user_targets.h"

#include "fuzz_check.h"
#include "targets/target_names.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmora::targets;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::string error;
    const auto targets = read_user_targets(text, &error);
    if (!targets) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        return 0;
    }
    std::set<std::string> keys;
    int line = 0;
    for (const UserTarget &t : *targets) {
        FUZZ_CHECK(!name_key(t.name).empty());
        FUZZ_CHECK(keys.insert(name_key(t.name)).second);
        FUZZ_CHECK(t.ra_deg >= 0.0 && t.ra_deg < 360.0);
        FUZZ_CHECK(t.dec_deg >= -90.0 && t.dec_deg <= 90.0);
        if (t.size_arcmin)
            FUZZ_CHECK(*t.size_arcmin >= 0.0 && *t.size_arcmin <= 10800.0);
        FUZZ_CHECK(t.line > line);
        line = t.line;
    }
    return 0;
}
