/*
 * Reduces typed and catalogued names to keys that can be compared for equality, and measures how
 * far two keys lie apart. The catalogue must build its map keys and look them up with the same
 * function, or equal names would miss each other.
 */
#include "target_names.h"

#include <algorithm>
#include <vector>

namespace velmora::targets {

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::string designation_key(std::string_view text)
{
    std::string compact;
    for (const char c : text)
        if (c != ' ' && c != '\t')
            compact += lower(c);
    std::size_t digits = 0;
    while (digits < compact.size() && is_letter(compact[digits]))
        ++digits;
    std::string prefix = compact.substr(0, digits);
    if (prefix == "messier")
        prefix = "m";
    else if (prefix == "caldwell")
        prefix = "c";
    std::size_t end = digits;
    while (end < compact.size() && is_digit(compact[end]))
        ++end;
    // Leading zeros go, but a number of zeros keeps one.
    std::size_t first = digits;
    // "m031" moves `first` past one zero and gives "m31"; "m000" stops at the last digit and gives
    // "m0". What follows the number, such as "-155" in "sh2-155", is kept unchanged.
    while (first + 1 < end && compact[first] == '0')
        ++first;
    return prefix + compact.substr(first);
}

std::string name_key(std::string_view text)
{
    std::string key;
    for (const char c : text)
        if (is_letter(c) || is_digit(c) || static_cast<unsigned char>(c) >= 0x80)
            key += lower(c);
    return key;
}

std::size_t edit_distance(std::string_view a, std::string_view b)
{
    // Three rows of the usual table: two back for the swap of neighbours.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({ previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost });
            // Counts two swapped neighbours as one edit, so "andromdea" is 1 from "andromeda" and
            // not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // Rotates the rows; the oldest becomes `current` and is overwritten in full. The finished
        // row is thus always in `previous`, also when `a` is empty.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

} // namespace velmora::targets
