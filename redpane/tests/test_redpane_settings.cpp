/*
 * Checks how settings turn into file bytes and back, and which folder the settings file goes to.
 * Tables of cases run through serialize_settings, parse_settings, with_defaults and
 * opacity_to_slider: parsing leaves gaps for missing or badly typed keys, with_defaults fills
 * them, and opacity_to_slider turns a stored fraction into a slider position from 0 to 100. The
 * last test works on real folders, so it sets their modes before it picks a path and writes, and
 * sets the program folder's mode again before the folders are removed.
 */
#include "core/json_file.h"
#include "redpane_settings.h"
#include "tests/odd_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <sys/stat.h>

using namespace velmora::redpane;

// The settings file ends its lines as the platform does.
static QByteArray platform_lines(QByteArray text)
{
#ifdef _WIN32
    // The expected texts are written with bare line feeds. The replacement does not look again at
    // what it has inserted, so the new line feeds are not doubled.
    text.replace("\n", "\r\n");
#endif
    return text;
}

TEST(SerializeSettings, FirstStartBytes)
{
    // The arguments are contrast, red saturation, red brightness, opacity in hundredths and
    // visibility. Slider 100 is stored as the fraction 1.0, and no line feed follows the closing
    // brace.
    EXPECT_EQ(serialize_settings(63, 100, 255, 100, true),
              platform_lines("{\n    \"contrast\": 63,\n    \"red_saturation\": 100,\n"
                             "    \"red_brightness\": 255,\n    \"opacity\": 1.0,\n"
                             "    \"visible\": true\n}"));
}

TEST(SerializeSettings, OpacityIsShortestWithAFraction)
{
    // Whole values must keep their fraction, so 100 gives 1.0 and not 1, while 28 gives 0.28 with
    // no further digits.
    struct Case
    {
        int slider;
        const char *text;
    } const cases[]
            = { { 100, "1.0" }, { 90, "0.9" }, { 28, "0.28" }, { 0, "0.0" }, { 57, "0.57" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slider);
        const QByteArray bytes = serialize_settings(1, 2, 3, c.slider, false);
        // The comma and line end belong to the pattern: without them 0.9 would also match a longer
        // number such as 0.90000000000000002.
        EXPECT_TRUE(bytes.contains(platform_lines(QByteArray("\"opacity\": ") + c.text + ",\n")))
                << bytes.data();
    }
}

TEST(OpacityToSlider, EveryHundredthComesBackUnchanged)
{
    // Dropping the fraction would turn a stored 0.29 into slider 28, and the file would drift by
    // one hundredth at every start.
    for (int i = 0; i <= 100; ++i) {
        SCOPED_TRACE(i);
        // In doubles 0.29 * 100 is 28.999999999999996, so the conversion has to round to get 29
        // back.
        const double stored = i / 100.0;
        EXPECT_EQ(opacity_to_slider(stored), i);
        // The second way round goes through the file's text as well, so digits lost in writing or
        // reading would show here. The optional is asserted first because reading an empty one is
        // undefined.
        const auto reread = parse_settings(serialize_settings(0, 0, 0, i, true)).opacity;
        ASSERT_TRUE(reread.has_value());
        EXPECT_EQ(opacity_to_slider(*reread), i);
    }
}

TEST(OpacityToSlider, HoldsTheSliderRange)
{
    // NaN compares false with every number, so a plain range check would not catch it; the
    // expected result is slider 0. The last two rows show the rounding: 0.4 goes down to 0 and
    // 99.6 goes up to 100.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double opacity;
        int slider;
    } const cases[] = { { 2.0, 100 }, { 1e300, 100 }, { inf, 100 }, { -0.5, 0 },
                        { -inf, 0 },  { nan, 0 },     { 0.004, 0 }, { 0.996, 100 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opacity);
        EXPECT_EQ(opacity_to_slider(c.opacity), c.slider);
    }
}

TEST(ParseSettings, TakesWellTypedValuesAndDropsTheRest)
{
    // An expected {} is Settings as its own initialisers leave it, which must equal what
    // with_defaults fills in. Values outside the slider range pass through as read (300, -5, 2.0);
    // only numbers beyond int are cut to its limits. 300.0 counts as an integer and 12.5 does not,
    // and of two equal keys the last wins.
    struct Case
    {
        const char *file;
        Settings expected;
    } const cases[] = {
        { "", {} },
        { "not json", {} },
        { "[1, 2]", {} },
        { "42", {} },
        { "{\"contrast\": 10}", { 10, 100, 255, 1.0, true } },
        { "{\"contrast\": 300, \"red_saturation\": -5, \"opacity\": 2.0}",
          { 300, -5, 255, 2.0, true } },
        { "{\"contrast\": \"10\", \"red_saturation\": 12.5, \"red_brightness\": null,"
          " \"opacity\": \"0.5\", \"visible\": 0}",
          {} },
        { "{\"contrast\": {\"a\": 1}, \"red_brightness\": [1], \"visible\": \"false\"}", {} },
        { "{\"contrast\": 300.0, \"red_saturation\": 1e20}",
          { 300, std::numeric_limits<int>::max(), 255, 1.0, true } },
        { "{\"contrast\": 99999999999999999999, \"red_saturation\": -99999999999}",
          { std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 255, 1.0, true } },
        // A number beyond the double range makes the whole file unreadable.
        { "{\"opacity\": 1e400, \"visible\": false}", {} },
        { "{\"opacity\": 0, \"visible\": true, \"extra\": 5}", { 63, 100, 255, 0.0, true } },
        { "{\"contrast\": 7, \"contrast\": 8}", { 8, 100, 255, 1.0, true } },
        { "\xff\xfe{\"contrast\": 7}", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const Settings s = with_defaults(parse_settings(QByteArray(c.file)));
        EXPECT_EQ(s.contrast, c.expected.contrast);
        EXPECT_EQ(s.red_saturation, c.expected.red_saturation);
        EXPECT_EQ(s.red_brightness, c.expected.red_brightness);
        EXPECT_EQ(s.opacity, c.expected.opacity);
        EXPECT_EQ(s.visible, c.expected.visible);
    }
}

TEST(IsUnreadableSettings, AnythingButAnObjectOrBlanks)
{
    // Unreadable means there is text that does not parse to an object. Wrongly typed values inside
    // an object, an empty file and blanks do not count, although they yield defaults too.
    struct Case
    {
        const char *name;
        // The UTF-16 row holds zero bytes, so it is built with an explicit length of 6; a plain C
        // string would end at the first zero.
        QByteArray bytes;
        bool unreadable;
    } const cases[] = {
        { "object", "{\"contrast\": 10}", false },
        { "wrong types", "{\"contrast\": \"10\"}", false },
        { "empty", "", false },
        { "blanks", " \n\t ", false },
        { "trailing comma", "{\"contrast\": 10,}", true },
        { "comment", "{\"contrast\": 10 // dark\n}", true },
        { "NaN", "{\"opacity\": NaN}", true },
        { "UTF-16", QByteArray("\xff\xfe{\0}\0", 6), true },
        { "array", "[63, 100]", true },
        { "half a file", "{\"contrast\": 1", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_unreadable_settings(c.bytes), c.unreadable);
    }
}

// Installed in a folder the user cannot write, the settings go to velmora/redpane/ in the user's
// folder (made at the first start); a program folder that can be written keeps them beside it.
TEST(SettingsFilePath, PerUserFolderWhenTheProgramFolderIsReadOnly)
{
    using velmora::test::AsNobody;
    struct Case
    {
        const char *name;
        // The values are folder names below the temporary folder, made into full paths by the env
        // lambda.
        std::map<std::string, QString> env;
        mode_t program_mode;
        const char *expected; // under the temporary folder
    } const cases[] = {
        { "portable", {}, 0777, "program/zell_night_vision.json" },
        { "installed, no APPDATA", {}, 0555, "home/velmora/redpane/zell_night_vision.json" },
        { "installed, APPDATA",
          { { "APPDATA", "appdata" } },
          0555,
          "appdata/velmora/redpane/zell_night_vision.json" },
        { "installed, LOCALAPPDATA only",
          { { "APPDATA", "" }, { "LOCALAPPDATA", "localappdata" } },
          0555,
          "localappdata/velmora/redpane/zell_night_vision.json" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Mode 0555 has no write bit. Such rows are skipped, with the reason printed, where a
        // read-only folder cannot be set up; the portable row still runs.
        if ((c.program_mode & 0222) == 0 && velmora::test::read_only_folder_unsupported()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": "
                      << velmora::test::read_only_folder_unsupported() << "\n";
            continue;
        }
        QTemporaryDir dir;
        for (const char *folder : { "program", "home", "appdata", "localappdata" }) {
            ASSERT_TRUE(QDir().mkpath(dir.filePath(folder)));
            ASSERT_EQ(chmod(QFile::encodeName(dir.filePath(folder)).constData(), 01777), 0);
        }
        // QTemporaryDir makes its folder for the owner alone, so other users could not reach the
        // folders inside without this.
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        ASSERT_EQ(chmod(QFile::encodeName(dir.filePath("program")).constData(), c.program_mode), 0);
        // A variable that is missing and one that is empty both give a null string, so the last
        // row must pass over the empty APPDATA and take LOCALAPPDATA.
        const auto env = [&](const char *name) {
            const auto it = c.env.find(name);
            return it == c.env.end() || it->second.isEmpty() ? QString() : dir.filePath(it->second);
        };

        auto nobody = std::make_unique<AsNobody>();
        const QString path = settings_file_path(dir.filePath("program"), env, dir.filePath("home"));
        // The test makes no velmora/redpane folder itself, so saved is true only if the path's
        // folders exist by the time the file is written.
        const bool saved = velmora::write_file_atomic(
                path, serialize_settings(DEFAULT_CONTRAST, 1, 2, 50, false));
        nobody.reset();

        EXPECT_EQ(path.toStdString(), dir.filePath(c.expected).toStdString());
        EXPECT_TRUE(saved);
        EXPECT_EQ(with_defaults(parse_settings(velmora::test::read_bytes(path))).opacity, 0.5);
        ASSERT_EQ(chmod(QFile::encodeName(dir.filePath("program")).constData(), 0755), 0);
    }
}
