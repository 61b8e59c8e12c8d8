/*
 * Checks the texts the program stores and reads: profile files, the three result exports, the
 * rules for output names and the loading of profiles. Whole exports are compared byte for byte
 * with fixture files, and the smaller rules run through tables of short cases. Loading is seen in
 * two steps: parsing yields an ordered list of assignments, and apply_profile() writes these into
 * a form. A failed parse must therefore hand over no assignments. The last test goes through real
 * files in a temporary folder, for the size limit and a missing file.
 */
#include "astro_calculation.h"
#include "astro_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace velmora::exposcope;

namespace {

// A fixture file as the program writes it here: the fixtures keep LF line ends (the CSV its
// CR LF), and on Windows the text and JSON files end their lines in CR LF.
std::string fixture(const char *name, bool platform_line_ends = true)
{
    QFile file(QStringLiteral(EXPOSCOPE_FIXTURES "/") + QString::fromLatin1(name));
    // EXPECT and not ASSERT, because ASSERT needs a function without a return value. A fixture
    // that can't be opened is reported here and then compared as an empty text.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The CSV is asked for without conversion: its fixture holds CR LF already, and a second pass
    // would make it CR CR LF.
    if (!platform_line_ends || text_line_end() == "\n")
        return text;
    std::string converted;
    for (char c : text) {
        // A CR goes in before each LF, so "a\nb" becomes "a\r\nb".
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return converted;
}

ResultTexts default_results()
{
    const Calculation calculation = calculate(default_form());
    EXPECT_TRUE(calculation.ok);
    return calculation.results;
}

bool pure_ascii(const std::string &text)
{
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x80 without
    // the cast.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

TEST(AstroFiles, DefaultFormFormats)
{
    const FormValues form = default_form();
    const ResultTexts results = default_results();
    EXPECT_EQ(profile_file_text(form), fixture("default_profile.json"));
    EXPECT_EQ(text_export(form, results), fixture("default_results.txt"));
    EXPECT_EQ(csv_export(form, results), fixture("default_results.csv", false));
    const std::string json = json_export(form, results);
    EXPECT_EQ(json, fixture("default_results.json"));
    // The last line has no line end, so 33 lines hold 32 of them and one is added to the count.
    EXPECT_EQ(std::count(json.begin(), json.end(), '\n') + 1, 33);
    EXPECT_EQ(json.back(), '}'); // no line end after the closing brace
}

TEST(AstroFiles, ExportBeforeTheFirstCalculation)
{
    // Value-initialised, so each result text is empty, as in a window where Calculate has not run.
    const ResultTexts empty {};
    const std::string eol(text_line_end());
    const std::string text = text_export(default_form(), empty);
    // A result without a value keeps its label, the colon and the blank after it; the line is not
    // dropped.
    EXPECT_NE(text.find("exposcope Results" + eol + "=================" + eol
                        + "Aperture (mm): " + eol + "Effective Focal Length (mm): " + eol),
              std::string::npos);
    EXPECT_NE(text.find("Limiting Mag (Dynamic Exposure): " + eol + eol + "Inputs:" + eol),
              std::string::npos);
    const std::string csv = csv_export(default_form(), empty);
    // A search backwards from position 0 can match just at the start, so this tests how the text
    // begins. The CSV uses CR LF whatever text_line_end() gives.
    EXPECT_EQ(csv.rfind("Parameter,Value\r\nAperture (mm),\r\n", 0), 0u);
    EXPECT_NE(csv.find("Limiting Mag (Dynamic Exposure),\r\n\r\nInput,Value\r\n"),
              std::string::npos);
}

TEST(AstroFiles, CsvQuoting)
{
    // A comma, a quote, a CR or an LF puts the field in quotes, and quotes inside it are doubled:
    // say "hi" becomes "say ""hi""". Outer blanks and semicolons need no quotes and are kept as
    // they are.
    const struct
    {
        const char *field;
        const char *written;
    } fields[] = {
        { "350", "350" },           { "", "" },
        { "3,5", "\"3,5\"" },       { "say \"hi\"", "\"say \"\"hi\"\"\"" },
        { "a\rb", "\"a\rb\"" },     { "a\nb", "\"a\nb\"" },
        { " padded ", " padded " }, { "semi;colon", "semi;colon" },
        { "H\u03b1", "H\u03b1" },
    };
    for (const auto &f : fields) {
        SCOPED_TRACE(f.field);
        EXPECT_EQ(csv_field(f.field), f.written);
    }
    FormValues form = default_form();
    form[FOCAL_LENGTH] = "3,5";
    // Starting the search with the line end before the label matches the full row and shows that
    // the export quotes its values by the same rule.
    EXPECT_NE(csv_export(form, {}).find("\r\nFocal Length (mm),\"3,5\"\r\n"), std::string::npos);
}

// The JSON files are pure ASCII whatever the values hold; the text and CSV exports are UTF-8.
TEST(AstroFiles, AsciiEscapes)
{
    FormValues form = default_form();
    form[FILTER_TYPE] = "H\u03b1";
    form[CAMERA_TYPE] = "Scope \U0001F52D"; // above U+FFFF: a surrogate pair
    form[ISO] = "tab\tquote\"back\\slash\x01\x7f";
    // "Unknown" is what the form shows; the profile stores it as an empty text.
    form[SEEING] = "Unknown";

    const std::string profile = profile_file_text(form);
    EXPECT_TRUE(pure_ascii(profile));
    for (const char *piece :
         { "\"Pixel Size (\\u03bcm)\": \"3.8\"", "\"Filter Type\": \"H\\u03b1\"",
           "\"Camera Type\": \"Scope \\ud83d\\udd2d\"",
           "\"ISO\": \"tab\\tquote\\\"back\\\\slash\\u0001\\u007f\"", "\"Seeing\": \"\"" }) {
        SCOPED_TRACE(piece);
        EXPECT_NE(profile.find(piece), std::string::npos);
    }
    const std::string json = json_export(form, default_results());
    EXPECT_TRUE(pure_ascii(json));
    EXPECT_NE(json.find("        \"Filter Type\": \"H\\u03b1\","), std::string::npos);

    const std::string eol(text_line_end());
    EXPECT_NE(text_export(form, {}).find("Pixel Size (\u03bcm): 3.8" + eol), std::string::npos);
    EXPECT_NE(text_export(form, {}).find("Filter Type: H\u03b1" + eol), std::string::npos);
    EXPECT_NE(csv_export(form, {}).find("Filter Type,H\u03b1\r\n"), std::string::npos);
}

TEST(AstroFiles, ExportExtension)
{
    // The extension starts at the last full stop of the name after the last slash or backslash,
    // and comes back in lower case. Full stops that lead the name don't count, so ".txt" and
    // "..txt" have none, while ".hidden.txt" has ".txt". "plan." yields a lone full stop, which is
    // no supported format.
    const struct
    {
        const char *path;
        const char *extension;
        bool supported;
    } paths[] = {
        { "C:\\out\\plan.TXT", ".txt", true },
        { "/home/me/plan.csv", ".csv", true },
        { "plan.Json", ".json", true },
        { "archive.tar.json", ".json", true },
        { "C:\\out\\plan", "", false },
        { "C:\\out.d\\plan", "", false }, // the full stop is in a folder's name
        { "/out.d/plan", "", false },
        { "plan.dat", ".dat", false },
        { ".txt", "", false },
        { "/out/..txt", "", false },
        { "/out/.hidden.txt", ".txt", true },
        { "plan.", ".", false },
        { "", "", false },
    };
    for (const auto &p : paths) {
        SCOPED_TRACE(p.path);
        EXPECT_EQ(export_extension(p.path), p.extension);
        EXPECT_EQ(export_format(p.path).has_value(), p.supported);
    }
    EXPECT_EQ(export_format("x.TXT"), ExportFormat::TEXT);
    EXPECT_EQ(export_format("x.cSv"), ExportFormat::CSV);
    EXPECT_EQ(export_format("x.json"), ExportFormat::JSON);
}

// A typed output name, with the home folder /home/me and the dialogs' folder /data/sky.
TEST(AstroFiles, ResolveOutputPath)
{
    // Outer blanks go first, then a "~" that stands alone or before a slash becomes the home
    // folder, and other relative names are put under the dialogs' folder. The result is cleaned:
    // "./a//b/../plan.txt" becomes /data/sky/a/plan.txt. An empty name stays empty and does not
    // turn into the folder.
    const struct
    {
        const char *typed;
        const char *resolved;
    } cases[] = {
        { "plan.txt", "/data/sky/plan.txt" },
        { "  plan.csv\t", "/data/sky/plan.csv" },
        { "nights/plan.csv", "/data/sky/nights/plan.csv" },
        { "../plan.json", "/data/plan.json" },
        { "./a//b/../plan.txt", "/data/sky/a/plan.txt" },
        { "~/plan.txt", "/home/me/plan.txt" },
        { "~", "/home/me" },
        { "~/", "/home/me" },
        { "~/../other/plan.txt", "/home/other/plan.txt" },
        { "~plan.txt", "/data/sky/~plan.txt" }, // not the home folder: a name starting with "~"
        { "~me/plan.txt", "/data/sky/~me/plan.txt" },
        { "a/~/plan.txt", "/data/sky/a/~/plan.txt" },
        { "/tmp/plan.txt", "/tmp/plan.txt" },
        { "/tmp/../plan.txt", "/plan.txt" },
        { "", "" },
        { " \t ", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Both folders are passed in, so the expected paths don't depend on who runs the test.
        EXPECT_EQ(resolve_output_path(QString::fromUtf8(c.typed), QStringLiteral("/home/me"),
                                      QStringLiteral("/data/sky"))
                          .toStdString(),
                  c.resolved);
    }
}

// The chosen file type's extension is added to a name without one.
TEST(AstroFiles, ChosenTypeExtension)
{
    // The first pattern counts, and just when it is "*" followed by an extension without
    // wildcards. "*.JSON *.js" gives ".json", "*.tar.json" keeps both parts, and "*.*" or
    // "plan*.txt" gives nothing to add.
    const struct
    {
        const char *filter;
        const char *extension;
    } filters[] = {
        { "Text (*.txt)", ".txt" },
        { "CSV (*.csv)", ".csv" },
        { "JSON files (*.JSON *.js)", ".json" },
        { "Archives (*.tar.json)", ".tar.json" },
        { "All files (*)", "" },
        { "Any (*.*)", "" },
        { "Plans (plan*.txt)", "" },
        { "No patterns", "" },
        { "", "" },
    };
    for (const auto &f : filters) {
        SCOPED_TRACE(f.filter);
        EXPECT_EQ(filter_extension(f.filter), f.extension);
    }

    // An extension is added where export_extension() finds none. ".plan" therefore becomes
    // ".plan.txt", while "plan." already has its lone full stop and stays.
    const struct
    {
        const char *path;
        const char *extension;
        const char *written;
    } names[] = {
        { "/out/plan", ".csv", "/out/plan.csv" },
        { "/out/plan.csv", ".csv", "/out/plan.csv" },
        { "/out/plan.TXT", ".csv", "/out/plan.TXT" }, // an extension of its own is kept
        { "/out/plan.dat", ".json", "/out/plan.dat" },
        { "/out.d/plan", ".txt", "/out.d/plan.txt" },
        { "/out/.plan", ".txt", "/out/.plan.txt" },
        { "/out/plan.", ".txt", "/out/plan." },
        { "/out/plan", "", "/out/plan" },
    };
    for (const auto &n : names) {
        SCOPED_TRACE(n.path);
        EXPECT_EQ(with_extension(QString::fromUtf8(n.path), n.extension).toStdString(), n.written);
    }
}

TEST(AstroFiles, LoadRules)
{
    // Empty values follow two rules: a telescope value such as the focal length is set to the
    // empty text, while ISO, gain and the like are left out so that the form keeps its own. Null,
    // 0, false, [] and {} count as empty for the latter. An empty seeing is the exception and sets
    // "Unknown".
    const struct
    {
        const char *name;
        const char *json;
        Assignments set; // in the order they are set
    } cases[] = {
        { "empty texts: a telescope value takes it, the others keep theirs",
          R"j({"Focal Length (mm)": "", "ISO": "", "Seeing": ""})j",
          { { FOCAL_LENGTH, "" }, { SEEING, "Unknown" } } },
        { "a known seeing", R"j({"Seeing": "3.0"})j", { { SEEING, "3.0" } } },
        { "only a filter type", R"j({"Filter Type": "OIII"})j", { { FILTER_TYPE, "OIII" } } },
        { "keys in any order, set in profile order",
          R"j({"Seeing": "2.5", "Camera Type": "Color (Bayer)", "F-Stop": "5"})j",
          { { F_STOP, "5" }, { CAMERA_TYPE, "Color (Bayer)" }, { SEEING, "2.5" } } },
        { "unknown keys ignored",
          R"j({"Telescope": "Newton", "Bortle": "5", "iso": "100"})j",
          { { BORTLE, "5" } } },
        { "the last of two equal keys",
          R"j({"Binning": "2", "Binning": "3"})j",
          { { BINNING, "3" } } },
        { "texts that are no choice",
          R"j({"Binning": "8", "Camera Type": "Infrared"})j",
          { { CAMERA_TYPE, "Infrared" }, { BINNING, "8" } } },
        { "escaped keys and values",
          R"j({"Pixel Size (\u03bcm)": "2.9", "Filter Type": "H\u03b1"})j",
          { { PIXEL_SIZE, "2.9" }, { FILTER_TYPE, "H\u03b1" } } },
        { "values of other types",
          R"j({"Focal Length (mm)": 350, "Barlow Multiplier": 2.5, "F-Stop": null,
              "Sensor Width (mm)": true, "Gain": [1, "a"], "Offset": {"a": 0}, "Bortle": 4})j",
          { { FOCAL_LENGTH, "350" },
            { BARLOW, "2.5" },
            { SENSOR_WIDTH, "true" },
            { F_STOP, "" },
            { GAIN, "[1,\"a\"]" },
            { OFFSET, "{\"a\":0}" },
            { BORTLE, "4" } } },
        { "empty values of other types",
          R"j({"ISO": 0, "Gain": 0.0, "Offset": false, "Bortle": null, "Binning": [],
              "Filter Bandwidth": {}, "Seeing": 0})j",
          { { SEEING, "Unknown" } } },
        { "an empty object", "{}", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProfileLoad load = parse_profile(c.json);
        ASSERT_TRUE(load.ok) << load.error;
        // The order is compared as well: a file that lists Seeing, Camera Type and F-Stop must
        // give F-Stop, camera type and seeing.
        EXPECT_EQ(load.assignments, c.set);
    }
}

TEST(AstroFiles, LoadFailures)
{
    // Valid JSON that is no object is refused with the kind it holds. For broken JSON just the
    // fixed beginning is given here, as the parser's own detail follows it.
    const struct
    {
        const char *json;
        const char *error;
    } cases[] = {
        { "[\"Focal Length (mm)\"]", "Not a profile: the file holds JSON array, not an object" },
        { "\"Seeing\"", "Not a profile: the file holds JSON string, not an object" },
        { "42", "Not a profile: the file holds JSON number, not an object" },
        { "null", "Not a profile: the file holds JSON null, not an object" },
        { "true", "Not a profile: the file holds JSON boolean, not an object" },
        { "", "Not a valid JSON file: " },
        { "{\"Seeing\": \"3.0\",}", "Not a valid JSON file: " },
        { "{\"Seeing\": NaN}", "Not a valid JSON file: " },
        { "{\"Seeing\": \"\xff\"}", "Not a valid JSON file: " },
        { "{} {}", "Not a valid JSON file: " },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const ProfileLoad load = parse_profile(c.json);
        EXPECT_FALSE(load.ok);
        // An empty list leaves a caller nothing to apply by halves after an error.
        EXPECT_TRUE(load.assignments.empty());
        EXPECT_EQ(load.error.rfind(c.error, 0), 0u) << load.error;
    }
}

// What a profile file holds loads back as the same form, "Unknown" seeing included.
TEST(AstroFiles, ProfileRoundTrip)
{
    for (const char *seeing : { "Unknown", "3.0" }) {
        SCOPED_TRACE(seeing);
        FormValues form = default_form();
        form[SEEING] = seeing;
        form[FILTER_TYPE] = "H\u03b1";
        form[ISO] = ""; // an empty ISO is stored, and loading it keeps the current ISO
        form[FOCAL_LENGTH] = "";
        const ProfileLoad load = parse_profile(profile_file_text(form));
        ASSERT_TRUE(load.ok) << load.error;
        FormValues loaded = default_form();
        // A value that differs from both saved ones. Had it started at "Unknown", a load that
        // skipped the seeing would pass unnoticed.
        loaded[SEEING] = "9.5";
        apply_profile(load.assignments, &loaded);
        FormValues expected = form;
        // The form loaded into began with the defaults, and an empty ISO in the file doesn't touch
        // it. The empty focal length, a telescope value, does come back empty.
        expected[ISO] = DEFAULTS[ISO];
        EXPECT_EQ(loaded.values, expected.values);
    }
}

TEST(AstroFiles, LoadProfileFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed when the lambda returns, so its bytes are on disk before the loader opens
    // the returned path.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };

    const ProfileLoad good = load_profile_file(write("good.json", "{\"Bortle\": \"7\"}"));
    ASSERT_TRUE(good.ok) << good.error;
    EXPECT_EQ(good.assignments, (Assignments { { BORTLE, "7" } }));

    // A valid profile padded past the limit is refused unread.
    QByteArray big(int(MAX_PROFILE_BYTES), ' ');
    // Two bytes over the limit and still valid JSON, so the size alone can be the reason for the
    // refusal.
    big.append("{}");
    const ProfileLoad too_big = load_profile_file(write("big.json", big));
    EXPECT_FALSE(too_big.ok);
    EXPECT_EQ(too_big.error.rfind("The file is too large for a profile", 0), 0u) << too_big.error;
    // The other side of the edge: limit minus 2 blanks plus "{}" is exactly the limit, which is
    // accepted.
    QByteArray fits(int(MAX_PROFILE_BYTES) - 2, ' ');
    fits.append("{}");
    EXPECT_TRUE(load_profile_file(write("fits.json", fits)).ok);

    const ProfileLoad missing = load_profile_file(dir.filePath(QStringLiteral("none.json")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error.rfind("Cannot open ", 0), 0u) << missing.error;
}
