#pragma once

// The exposure planner's files: the profile file (the 17 inputs as JSON), and the results export
// as text, CSV or JSON, each with the inputs. Also the rules by which a profile file is read back
// onto the form. No widgets here: the window and the command-line tool share all of it.

#include "astro_form.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::exposcope {

// Ordered key and text pairs, UTF-8.
using Record = std::vector<std::pair<std::string, std::string>>;

// The 17 inputs in profile order; the seeing "Unknown" is stored as the empty text.
Record profile_record(const FormValues &form);
// The ten result labels with their texts.
Record results_record(const ResultTexts &results);

// The platform's text line end: CR LF on Windows, LF elsewhere. CSV rows always end in CR LF.
std::string_view text_line_end();

// The four formats, byte for byte. The JSON texts are pure ASCII (every other character as a
// \u escape, above U+FFFF as a surrogate pair); the text and CSV exports are UTF-8.
std::string profile_file_text(const FormValues &form);
std::string text_export(const FormValues &form, const ResultTexts &results);
std::string csv_export(const FormValues &form, const ResultTexts &results);
std::string json_export(const FormValues &form, const ResultTexts &results);

// One CSV field: quoted only when it holds a comma, a double quote, a CR or an LF, with inner
// double quotes doubled.
std::string csv_field(std::string_view text);

enum class ExportFormat { TEXT, CSV, JSON };

// The lower-cased extension of the last path component (slash and backslash both separate
// components): from its last full stop to its end, empty when it has no full stop or only full
// stops before the last one (".txt" alone has none).
std::string export_extension(std::string_view path);
// The format for a path's extension; none for any other extension, the missing one included.
std::optional<ExportFormat> export_format(std::string_view path);
std::string export_text(ExportFormat format, const FormValues &form, const ResultTexts &results);

inline constexpr char UNSUPPORTED_EXTENSION[] = "Unsupported file extension";

// The file a typed output name stands for: blanks around it dropped, a leading "~" alone or
// before a separator replaced by `home_dir`, a relative name taken inside `dialog_dir` (the folder
// the file dialogs use), and the result cleaned ("a/../b" is "b"). The empty name stays empty.
// Both folders are absolute.
QString resolve_output_path(const QString &typed, const QString &home_dir,
                            const QString &dialog_dir);

// The extension of a file-type filter's first pattern, lower-cased: ".csv" for "CSV (*.csv)";
// empty for a filter whose first pattern is not "*.<extension>" ("All files (*)").
std::string filter_extension(std::string_view filter);

// `path` with `extension` appended when its last component has none by export_extension's rule;
// otherwise (or when `extension` is empty) `path` as it is.
QString with_extension(const QString &path, std::string_view extension);

// The values a profile sets, in the order they are set.
using Assignments = std::vector<std::pair<Field, std::string>>;

struct ProfileLoad
{
    bool ok = false;
    Assignments assignments;
    std::string error;
};

// Profiles larger than this are refused unread.
inline constexpr qint64 MAX_PROFILE_BYTES = 4 * 1024 * 1024;

// The load rules: the whole text is parsed first (a failure sets nothing). The eight telescope
// and sensor keys set their value whenever present, even to the empty text; the nine others only
// when their value is not empty (the empty string, null, false, zero, [] and {} are empty), except
// that an empty "Seeing" sets "Unknown". The last of two equal keys counts; other keys are
// ignored. Values that are not strings set their JSON text (null sets the empty text). A top
// level that is not an object is a failure.
ProfileLoad parse_profile(std::string_view json_text);

// Reads a profile file whole (refusing one over MAX_PROFILE_BYTES) and parses it.
ProfileLoad load_profile_file(const QString &path);

// Applies what a profile sets to plain form values (the window sets its observable values
// instead, so that their rules run).
void apply_profile(const Assignments &assignments, FormValues *form);

} // namespace velmora::exposcope
