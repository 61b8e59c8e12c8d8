/*
 * Checks the reader of the user's target list, first on text in memory and then through a file on
 * disk. The in-memory tests cover a list that reads, with its values and line numbers, and a table
 * of faulty lists with the message expected for each. The file test checks that the same messages
 * come back with the file's path in front, and that a missing file is reported in that form too.
 */
#include "targets/user_targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using velmora::targets::load_user_targets;
using velmora::targets::read_user_targets;
using velmora::targets::UserTarget;

// A file as a spreadsheet writes it (byte order mark, CR LF, a quoted name with a comma and a
// doubled quote), with a header, a comment, a blank line and both coordinate forms.
TEST(UserTargets, ReadsTargetsWithTheirLines)
{
    const std::string text = "\xEF\xBB\xBF"
                             "Name,RA,Dec,Size\r\n"
                             "# my list\r\n"
                             "Cave Nebula,22:57:54,+62:31:06,50\r\n"
                             "\r\n"
                             "\"Sh2-240, \"\"Spaghetti\"\"\" , 85.25 , 28.0\r\n"
                             "Small one,0,-00:30:00,\r\n";
    std::string error;
    const auto targets = read_user_targets(text, &error);
    ASSERT_TRUE(targets) << error;
    ASSERT_EQ(targets->size(), 3u);

    const UserTarget &cave = (*targets)[0];
    EXPECT_EQ(cave.name, "Cave Nebula");
    // (22 + 57/60 + 54/3600) * 15 = 22.965 * 15 = 344.475 degrees.
    EXPECT_NEAR(cave.ra_deg, 344.475, 1e-9);
    EXPECT_NEAR(cave.dec_deg, 62.5183333, 1e-6);
    EXPECT_EQ(cave.size_arcmin, 50.0);
    EXPECT_EQ(cave.line, 3);

    const UserTarget &spaghetti = (*targets)[1];
    // The outer quotes go, the comma inside them stays, and each doubled quote becomes one. The
    // blank between the closing quote and the comma is dropped.
    EXPECT_EQ(spaghetti.name, "Sh2-240, \"Spaghetti\"");
    EXPECT_EQ(spaghetti.ra_deg, 85.25);
    EXPECT_EQ(spaghetti.dec_deg, 28.0);
    EXPECT_FALSE(spaghetti.size_arcmin);
    EXPECT_EQ(spaghetti.line, 5);

    // The degrees field is zero, so the minus sign has to be carried by something other than its
    // value.
    EXPECT_EQ((*targets)[2].dec_deg, -0.5);
    // This line ends in a comma and so has a fourth field, an empty one, which counts as no size
    // given; the target before it has three fields.
    EXPECT_FALSE((*targets)[2].size_arcmin);

    // Nothing but comments is an empty list, not an error.
    const auto none = read_user_targets("# nothing yet\n\n", &error);
    ASSERT_TRUE(none) << error;
    EXPECT_TRUE(none->empty());
}

TEST(UserTargets, ErrorsNameTheirLine)
{
    // Messages are matched in part, so a row may stop after the words it is about. In the "Veil"
    // row the second name differs by case and a trailing blank and must still count as the same
    // name.
    const struct
    {
        const char *text;
        const char *error;
    } kCases[] = {
        { "a,10,20\nb,10\n", "line 2: 2 fields; expected name, RA, Dec" },
        { "a,10,20,5,9\n", "line 1: 5 fields" },
        { "# list\n\na,10,20\n,11,20\n", "line 4: the target has no name" },
        { "Veil,10,20\n\nveil ,11,21\n", "line 3: \"veil\" is already on line 1" },
        { "a,25:00:00,20\n", "line 1: right ascension \"25:00:00\": hours must be below 24" },
        { "a,10,95\n", "line 1: declination \"95\"" },
        { "a,10,20,-1\n", "line 1: size \"-1\" is not a number of arcminutes" },
        { "a,10,20,big\n", "line 1: size \"big\"" },
        { "\"a,10,20\n", "line 1: a quote is not closed" },
        { "\"a\"b,10,20\n", "line 1: text after a closing quote" },
        // A header stands only on the first line.
        { "a,10,20\nname,ra,dec\n", "line 2: right ascension \"ra\"" },
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(read_user_targets(c.text, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(UserTargets, FileErrorsNameTheFile)
{
    // The random suffix keeps test runs that share a temporary directory out of each other's
    // files.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir())
                                      / ("targets_test_" + std::to_string(std::random_device {}()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "targets.csv";
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before it is loaded.
    std::ofstream(file) << "a,10,20\nb,10,91\n";

    std::string error;
    EXPECT_FALSE(load_user_targets(file, &error));
    // rfind with position 0 can match only at the very start, so a result of 0 means the message
    // begins with this text.
    EXPECT_EQ(error.rfind(file.u8string() + ": line 2: declination", 0), 0u) << error;
    EXPECT_FALSE(load_user_targets(dir / "missing.csv", &error));
    // The reason after the colon is the system's own wording and differs between platforms, so the
    // check stops at the path.
    EXPECT_EQ(error.rfind((dir / "missing.csv").u8string() + ": ", 0), 0u) << error;

    // Opening the stream again truncates the file, so the faulty second line is gone.
    std::ofstream(file) << "a,10,20\n";
    const auto targets = load_user_targets(file, &error);
    ASSERT_TRUE(targets) << error;
    EXPECT_EQ(targets->size(), 1u);
    std::filesystem::remove_all(dir);
}
