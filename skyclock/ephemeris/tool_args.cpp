/*
 * Reads a date and a UTC offset from fixed-width texts. Both readers check length and separators,
 * pass the digit groups to read_digits, then check ranges. A refused date may leave its output
 * partly written; a refused offset leaves it untouched.
 */
#include "tool_args.h"

#include <charconv>
#include <system_error>

namespace velmora::sky {

bool read_digits(std::string_view text, int &value)
{
    // Nine digits at most, 999999999, fit a 32-bit int.
    if (text.empty() || text.size() > 9)
        return false;
    // from_chars alone would accept a leading minus.
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool read_date(std::string_view text, LocalDate &date)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-'
        || !read_digits(text.substr(0, 4), date.year) || !read_digits(text.substr(5, 2), date.month)
        || !read_digits(text.substr(8, 2), date.day))
        return false;
    static const int DAYS[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    // The month is checked before it indexes DAYS.
    return date.year >= 1 && date.month >= 1 && date.month <= 12 && date.day >= 1
           && date.day <= DAYS[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
}

bool read_offset(std::string_view text, int &offset_s)
{
    int hours = 0;
    int minutes = 0;
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':'
        || !read_digits(text.substr(1, 2), hours) || !read_digits(text.substr(4, 2), minutes)
        || minutes > 59 || hours * 60 + minutes > 14 * 60)
        return false;
    // The sign covers the minutes too: -03:30 gives -12600.
    offset_s = (hours * 3600 + minutes * 60) * (text[0] == '-' ? -1 : 1);
    return true;
}

} // namespace velmora::sky
