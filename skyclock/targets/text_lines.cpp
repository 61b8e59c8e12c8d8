/*
 * Loads a text file under a size limit and cuts text into numbered lines and fields. A caller
 * reads the file with read_text_file and passes the string to content_lines; split_at and
 * trim_blanks then work on a single line. Apart from the loaded string, the results are views into
 * the caller's text, so that text must outlive them and stay unchanged.
 */
#include "text_lines.h"

#include <fstream>
#include <iterator>

namespace velmora::targets {

std::string_view trim_blanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::vector<TextLine> content_lines(std::string_view text)
{
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    if (text.substr(0, BOM.size()) == BOM)
        text.remove_prefix(BOM.size());
    std::vector<TextLine> lines;
    int number = 0;
    while (!text.empty()) {
        // Counted before the line is judged, so skipped lines count too and the number matches
        // what an editor shows.
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without LF gives npos, and npos + 1 wraps to 0: without this case nothing
        // would be removed and the loop would not end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The trimmed view only decides whether the line is kept, so a '#' after leading blanks
        // still marks a comment.
        const std::string_view content = trim_blanks(line);
        if (!content.empty() && content.front() != '#')
            lines.push_back({ number, line });
    }
    return lines;
}

std::vector<std::string_view> split_at(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        // With no separator left, the length is larger than the rest and substr cuts it to fit.
        // "a,,b" gives "a", "" and "b"; an empty line gives one empty field.
        fields.push_back(line.substr(start, end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

std::optional<std::string> read_text_file(const std::filesystem::path &file,
                                          std::uintmax_t max_bytes, std::string *why)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        *why = ec.message();
        return std::nullopt;
    }
    // Checked before reading, so a file over the limit is not pulled into memory. The message
    // shifts bytes to whole MB, so 16777216 shows as 16.
    if (size > max_bytes) {
        *why = "larger than " + std::to_string(max_bytes >> 20) + " MB";
        return std::nullopt;
    }
    // Binary mode keeps CR LF as it stands on every platform; content_lines takes the CR off.
    std::ifstream in(file, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (!in.is_open() || in.bad()) {
        *why = "cannot be read";
        return std::nullopt;
    }
    return text;
}

} // namespace velmora::targets
