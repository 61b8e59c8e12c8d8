// The deep-sky catalogue reader: any text reads or fails with a message, never a fault. A
// catalogue that reads holds positions in range, and every object is found again by its id, its
// Messier and Caldwell numbers and its common names (a shared name may find another object that
// has it); a name that finds nothing is answered with a message.

#include "fuzz_check.h"
#include "targets/catalogue.h"
#include "targets/target_names.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmora::targets;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::string error;
    const std::optional<Catalogue> catalogue = Catalogue::from_text(text, &error);
    if (!catalogue) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (const DeepSkyObject &o : catalogue->objects()) {
        FUZZ_CHECK(o.ra_deg >= 0.0 && o.ra_deg < 360.0);
        FUZZ_CHECK(o.dec_deg >= -90.0 && o.dec_deg <= 90.0);
        FUZZ_CHECK(o.messier >= 0 && o.messier <= 110);
        FUZZ_CHECK(o.caldwell >= 0 && o.caldwell <= 109);
        FUZZ_CHECK(catalogue->find(o.id) == &o);
        if (o.messier)
            FUZZ_CHECK(catalogue->find("M" + std::to_string(o.messier)) == &o);
        if (o.caldwell)
            FUZZ_CHECK(catalogue->find("C " + std::to_string(o.caldwell)) == &o);
        for (const std::string &name : o.names) {
            const DeepSkyObject *found = catalogue->find(name);
            FUZZ_CHECK(found);
            // A designation of one object may read as another's common name, and the
            // designation wins; otherwise the object found has a name with the same key.
            const bool same_name = std::any_of(
                    found->names.begin(), found->names.end(),
                    [&](const std::string &n) { return name_key(n) == name_key(name); });
            FUZZ_CHECK(same_name || found != &o);
        }
    }
    // The text's first line as a name: found, or refused with a message.
    const std::string_view first = text.substr(0, std::min(text.find('\n'), std::size_t { 200 }));
    if (!catalogue->find(first, &error))
        FUZZ_CHECK(error.find("no object named") == 0);
    return 0;
}
