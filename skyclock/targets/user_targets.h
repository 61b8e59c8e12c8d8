#pragma once

// The user's own targets: a small CSV file, one target a line,
//
//     name,ra,dec[,size_arcmin]
//     Cave Nebula,22:57:54,+62:31:06,50
//     "Sh2-240, Spaghetti",85.25,28.0
//
// with RA and Dec in any form parse_ra and parse_dec read (sky_coordinates.h: RA with colons is
// in hours, a plain number in degrees). A first line whose first field is "name" is a header;
// blank lines and lines starting with '#' are skipped. A field may be in double quotes (a quote
// inside written twice), so that a name can hold a comma. Blanks around fields do not count.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::targets {

struct UserTarget
{
    std::string name;
    double ra_deg = 0.0; // J2000, 0 to below 360
    double dec_deg = 0.0; // J2000, -90 to 90
    std::optional<double> size_arcmin;
    int line = 0; // where it stands in the file
};

// Reads the targets. Fails, with "line N: ..." in `error`, on a line with fewer than three or
// more than four fields, an empty name, a name that an earlier line has (case ignored), a
// coordinate that does not read, or a size that is not a number from 0 to 10800 arcminutes.
// A file with no targets is an empty list.
std::optional<std::vector<UserTarget>> read_user_targets(std::string_view text,
                                                         std::string *error = nullptr);

// As read_user_targets, for a file (at most 16 MB); the message then starts with its name.
std::optional<std::vector<UserTarget>> load_user_targets(const std::filesystem::path &file,
                                                         std::string *error = nullptr);

} // namespace velmora::targets
