// exposcope's profile loader: any text parses without fault, and a loaded profile saves back to a
// file that loads to the same form.

#include "astro_files.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmora::exposcope;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const ProfileLoad load = parse_profile(text);
    if (!load.ok) {
        FUZZ_CHECK(load.assignments.empty());
        FUZZ_CHECK(!load.error.empty());
        return 0;
    }
    for (const auto &[field, value] : load.assignments)
        FUZZ_CHECK(field < FIELD_COUNT);

    FormValues form = default_form();
    apply_profile(load.assignments, &form);
    const std::string saved = profile_file_text(form);
    for (const char c : saved)
        FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);

    const ProfileLoad reload = parse_profile(saved);
    FUZZ_CHECK(reload.ok);
    FormValues again = default_form();
    apply_profile(reload.assignments, &again);
    FUZZ_CHECK(again.values == form.values);
    FUZZ_CHECK(profile_file_text(again) == saved);
    return 0;
}
