/*
 * Turns form values and results into profile and export texts, and reads a profile file back into
 * a list of field assignments. Writers first build ordered key and text pairs, then render those
 * pairs as text, CSV or JSON. Reading runs from load_profile_file to parse_profile, which report
 * failure through ok and error, and apply_profile then puts the assignments onto a form. The
 * functions between them work out an output file's name and its format from path and filter texts.
 * Nothing is shared between calls.
 */
#include "astro_files.h"

#include "core/json_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace velmora::exposcope {

// The loop index is both the Field and the position of its key, so PROFILE_KEYS has to stay in the
// enum's order.
Record profile_record(const FormValues &form)
{
    Record record;
    record.reserve(FIELD_COUNT);
    for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
        std::string value = form.values[i];
        // Only the copy is cleared. parse_profile turns an empty Seeing back into "Unknown", so
        // the choice survives a save and a load.
        if (i == SEEING && value == UNKNOWN_SEEING)
            value.clear();
        record.emplace_back(PROFILE_KEYS[i], std::move(value));
    }
    return record;
}

Record results_record(const ResultTexts &results)
{
    Record record;
    record.reserve(RESULT_COUNT);
    for (std::size_t i = 0; i < RESULT_COUNT; ++i)
        record.emplace_back(RESULT_LABELS[i], results[i]);
    return record;
}

std::string_view text_line_end()
{
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

namespace {

// ordered_json keeps keys in the order they were added; the plain json type would sort them by
// name.
nlohmann::ordered_json json_object(const Record &record)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto &[key, value] : record)
        object[key] = value;
    return object;
}

std::string dumped(const nlohmann::ordered_json &object)
{
    const QByteArray bytes = velmora::dump_json(object);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void append_lines(std::string *out, const Record &record)
{
    for (const auto &[key, value] : record) {
        *out += key;
        *out += ": ";
        *out += value;
        *out += text_line_end();
    }
}

// The line end is fixed here instead of coming from text_line_end(), so a CSV export has the same
// bytes on each platform.
void append_rows(std::string *out, const Record &record)
{
    for (const auto &[key, value] : record) {
        *out += csv_field(key);
        *out += ',';
        *out += csv_field(value);
        *out += "\r\n";
    }
}

} // namespace

std::string profile_file_text(const FormValues &form)
{
    return dumped(json_object(profile_record(form)));
}

std::string text_export(const FormValues &form, const ResultTexts &results)
{
    // Line ends are already the platform's, so the text must be written in binary mode: text mode
    // on Windows would turn CR LF into CR CR LF.
    const std::string_view eol = text_line_end();
    std::string out = "exposcope Results";
    out += eol;
    out += "=================";
    out += eol;
    append_lines(&out, results_record(results));
    out += eol;
    out += "Inputs:";
    out += eol;
    append_lines(&out, profile_record(form));
    return out;
}

std::string csv_field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    // The value 5" tube, with a comma in it, becomes "5"" tube, with a comma in it": the inner
    // quote is doubled and one is added at each end.
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string csv_export(const FormValues &form, const ResultTexts &results)
{
    std::string out = "Parameter,Value\r\n";
    append_rows(&out, results_record(results));
    out += "\r\n";
    out += "Input,Value\r\n";
    append_rows(&out, profile_record(form));
    return out;
}

// The inputs sit one level down, under "inputs". Read back by parse_profile, such a file has no
// profile keys at its top level, so it loads without error and sets nothing.
std::string json_export(const FormValues &form, const ResultTexts &results)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["results"] = json_object(results_record(results));
    object["inputs"] = json_object(profile_record(form));
    return dumped(object);
}

std::string export_extension(std::string_view path)
{
    const std::size_t separator = path.find_last_of("/\\");
    const std::string_view name
            = separator == std::string_view::npos ? path : path.substr(separator + 1);
    // Searching only the last component keeps a dot in a folder name out of it: "a.b/out" has no
    // extension, while "a.b/out.tar.GZ" gives ".gz". A name ending in a full stop, "out.", gives
    // "." and so counts as having one.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    if (name.substr(0, dot).find_first_not_of('.') == std::string_view::npos)
        return {}; // ".txt", "..txt": a hidden name, not an extension
    std::string extension(name.substr(dot));
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters stay intact and the
    // locale plays no part.
    for (char &c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

std::optional<ExportFormat> export_format(std::string_view path)
{
    const std::string extension = export_extension(path);
    if (extension == ".txt")
        return ExportFormat::TEXT;
    if (extension == ".csv")
        return ExportFormat::CSV;
    if (extension == ".json")
        return ExportFormat::JSON;
    return std::nullopt;
}

QString resolve_output_path(const QString &typed, const QString &home_dir,
                            const QString &dialog_dir)
{
    QString name = typed.trimmed();
    // Returning here keeps an empty name from being joined to dialog_dir below, which would yield
    // the folder itself.
    if (name.isEmpty())
        return name;
    // The tilde goes first because "~/x" would otherwise count as relative. "~/out.csv" with home
    // "/home/u" becomes "/home/u/out.csv"; "~u/out.csv" is not expanded and lands inside
    // dialog_dir.
    if (name == QLatin1String("~"))
        name = home_dir;
    else if (name.startsWith(QLatin1String("~/")) || name.startsWith(QLatin1String("~\\")))
        name = home_dir + QLatin1Char('/') + name.mid(2);
    if (!QDir::isAbsolutePath(name))
        name = dialog_dir + QLatin1Char('/') + name;
    return QDir::cleanPath(name);
}

std::string filter_extension(std::string_view filter)
{
    const std::size_t open = filter.find('(');
    if (open == std::string_view::npos)
        return {};
    const std::string_view patterns = filter.substr(open + 1);
    const std::string_view first = patterns.substr(0, patterns.find_first_of(" )"));
    // "*." is too short to hold an extension, and the search from index 1 skips the leading star
    // but finds the second one in "*.*". For "Text (*.txt *.log)" the first pattern is "*.txt",
    // giving ".txt".
    if (first.size() < 3 || first.substr(0, 2) != "*."
        || first.find_first_of("*?[", 1) != std::string_view::npos)
        return {};
    std::string extension(first.substr(1));
    for (char &c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

QString with_extension(const QString &path, std::string_view extension)
{
    if (extension.empty() || !export_extension(path.toStdString()).empty())
        return path;
    return path + QString::fromUtf8(extension.data(), int(extension.size()));
}

std::string export_text(ExportFormat format, const FormValues &form, const ResultTexts &results)
{
    switch (format) {
    case ExportFormat::TEXT:
        return text_export(form, results);
    case ExportFormat::CSV:
        return csv_export(form, results);
    // JSON leaves the switch and is produced by the final return, so each path returns a value.
    case ExportFormat::JSON:
        break;
    }
    return json_export(form, results);
}

namespace {

bool is_empty_value(const nlohmann::json &value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return true;
    case nlohmann::json::value_t::string:
        return value.get_ref<const std::string &>().empty();
    case nlohmann::json::value_t::boolean:
        return !value.get<bool>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        // Zero counts as empty only as a JSON number: "Gain": 0 is skipped on load, while "Gain":
        // "0" is set.
        return value.get<double>() == 0.0;
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object:
        return value.empty();
    default:
        return false;
    }
}

std::string text_of(const nlohmann::json &value)
{
    // Strings are taken directly because dump() would add quotes and escapes. Other values become
    // compact JSON: 350 gives "350", [1, 2] gives "[1,2]".
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// "[json.exception.parse_error.101] parse error at ..." without its bracketed tag.
std::string without_tag(const char *what)
{
    std::string text = what;
    if (!text.empty() && text.front() == '[') {
        const std::size_t end = text.find("] ");
        if (end != std::string::npos)
            text.erase(0, end + 2);
    }
    return text;
}

} // namespace

ProfileLoad parse_profile(std::string_view json_text)
{
    ProfileLoad load;
    nlohmann::json data;
    try {
        // Parsing finishes before the first assignment is made, so bad syntax anywhere, or an
        // empty file, leaves the list empty.
        data = nlohmann::json::parse(json_text.begin(), json_text.end());
    } catch (const nlohmann::json::exception &e) {
        load.error = "Not a valid JSON file: " + without_tag(e.what());
        return load;
    }
    if (!data.is_object()) {
        load.error = "Not a profile: the file holds JSON " + std::string(data.type_name())
                     + ", not an object";
        return load;
    }
    // Walking the fields, not the file's keys, puts assignments in field order however the file is
    // arranged, and passes over unknown keys.
    for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
        const auto found = data.find(PROFILE_KEYS[i]);
        if (found == data.end())
            continue;
        const Field field = static_cast<Field>(i);
        if (i < VAR_COUNT)
            load.assignments.emplace_back(field, text_of(*found));
        else if (!is_empty_value(*found))
            load.assignments.emplace_back(field, text_of(*found));
        else if (field == SEEING)
            load.assignments.emplace_back(field, UNKNOWN_SEEING);
    }
    load.ok = true;
    return load;
}

ProfileLoad load_profile_file(const QString &path)
{
    ProfileLoad load;
    // A FIFO would hold the window until someone wrote to it: only a regular file is opened (Qt
    // refuses a folder with its own words).
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        load.error = "Cannot open " + path.toStdString() + ": not a regular file";
        return load;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        load.error = "Cannot open " + path.toStdString() + ": " + file.errorString().toStdString();
        return load;
    }
    // Read one byte past the limit, so that a file that reports no size is refused all the same.
    const QByteArray bytes = file.read(MAX_PROFILE_BYTES + 1);
    // Checked before the size and the parse, since a failed read can return partial or no data
    // that would then be reported as bad JSON.
    if (file.error() != QFileDevice::NoError) {
        load.error = "Cannot read " + path.toStdString() + ": " + file.errorString().toStdString();
        return load;
    }
    // A file of exactly 4194304 bytes is accepted; the extra byte requested above is what reveals
    // a longer one.
    if (bytes.size() > MAX_PROFILE_BYTES) {
        load.error = "The file is too large for a profile (more than "
                     + std::to_string(MAX_PROFILE_BYTES) + " bytes): " + path.toStdString();
        return load;
    }
    return parse_profile(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Fields without an assignment keep what the form already holds, so the caller chooses the
// starting values.
void apply_profile(const Assignments &assignments, FormValues *form)
{
    for (const auto &[field, text] : assignments)
        (*form)[field] = text;
}

} // namespace velmora::exposcope
