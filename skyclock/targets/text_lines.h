#pragma once

// Line splitting shared by the catalogue and the user's targets file (internal to the library).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::targets {

struct TextLine
{
    int number = 0; // counted from 1
    std::string_view text;
};

// The lines of `text` that carry content: lines end at LF or CR LF, a UTF-8 byte order mark at
// the start is dropped, and lines that are blank or whose first non-blank character is '#' are
// left out. Each line keeps its own blanks.
std::vector<TextLine> content_lines(std::string_view text);

// `s` without blanks (space, tab) at either end.
std::string_view trim_blanks(std::string_view s);

// The fields of a line split at every `separator`, each as it stands.
std::vector<std::string_view> split_at(std::string_view line, char separator);

// The whole of a file of at most `max_bytes`; nothing, with the reason in `why`, when it cannot be
// read or is larger.
std::optional<std::string> read_text_file(const std::filesystem::path &file,
                                          std::uintmax_t max_bytes, std::string *why);

} // namespace velmora::targets
