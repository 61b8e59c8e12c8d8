/*
 * Checks the catalogue in two ways. The ShippedCatalogue tests load the real data file once and
 * look up known objects, spellings and suggestions in it, so they depend on its contents as well
 * as on the code. The CatalogueText tests feed small texts to from_text and compare the parsed
 * fields or the exact error message, so a changed wording in the parser has to be changed here
 * too.
 */
#include "targets/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using velmora::targets::Catalogue;
using velmora::targets::DeepSkyObject;
using velmora::targets::ObjectType;

namespace {

bool has(const std::vector<std::string> &list, const std::string &item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

// The catalogue shipped in data/, loaded once for all its tests.
class ShippedCatalogue : public ::testing::Test
{
protected:
    // Runs once before the fixture's tests, which share the loaded catalogue and only read it. A
    // failed load shows the parser's message with the file and line.
    static void SetUpTestSuite()
    {
        std::string error;
        std::optional<Catalogue> loaded = Catalogue::from_file(DEEP_SKY_CSV, &error);
        ASSERT_TRUE(loaded) << error;
        catalogue = std::make_unique<Catalogue>(std::move(*loaded));
    }
    static void TearDownTestSuite() { catalogue.reset(); }

    // Returns a reference, so the tests need no null check. It throws because ASSERT macros work
    // only in functions that return void; the exception carries the message with the suggestions.
    static const DeepSkyObject &find(const std::string &name)
    {
        std::string error;
        const DeepSkyObject *object = catalogue->find(name, &error);
        if (!object)
            throw std::runtime_error(error);
        return *object;
    }

    static std::unique_ptr<Catalogue> catalogue;
};

std::unique_ptr<Catalogue> ShippedCatalogue::catalogue;

TEST_F(ShippedCatalogue, HasEveryMessierAndCaldwellObject)
{
    for (int n = 1; n <= 110; ++n) {
        const DeepSkyObject *object = catalogue->find("M" + std::to_string(n));
        ASSERT_TRUE(object) << "M" << n;
        // Finding something is not enough: a row with the id "C 9" but an empty caldwell field
        // would still be found as "C9". Comparing the number catches that.
        EXPECT_EQ(object->messier, n);
    }
    for (int n = 1; n <= 109; ++n) {
        const DeepSkyObject *object = catalogue->find("C" + std::to_string(n));
        ASSERT_TRUE(object) << "C" << n;
        EXPECT_EQ(object->caldwell, n);
    }
}

// Facts from published positions, with the tolerance beside each.
TEST_F(ShippedCatalogue, KnownObjects)
{
    const DeepSkyObject &m31 = find("M31");
    EXPECT_EQ(m31.id, "NGC 224");
    EXPECT_EQ(m31.type, ObjectType::galaxy);
    EXPECT_NEAR(m31.ra_deg, 10.6847, 0.001); // 00:42:44.3
    EXPECT_NEAR(m31.dec_deg, 41.2690, 0.001); // +41:16:09
    // A missing size counts as 0 and fails the comparison, where reading the empty optional
    // directly would be undefined.
    EXPECT_GT(m31.maj_arcmin.value_or(0), 100.0);
    EXPECT_TRUE(has(m31.names, "Andromeda Galaxy"));

    EXPECT_EQ(find("M42").id, "NGC 1976");
    EXPECT_EQ(find("M42").type, ObjectType::nebula);
    EXPECT_EQ(find("M13").subtype, "globular");

    // The Double Cluster is one object, C14, between h and chi Persei, which are objects of their
    // own.
    const DeepSkyObject &c14 = find("C14");
    EXPECT_TRUE(has(c14.names, "Double Cluster"));
    EXPECT_TRUE(has(c14.also, "NGC 869"));
    EXPECT_TRUE(has(c14.also, "NGC 884"));
    for (const char *member : { "NGC 869", "NGC 884" }) {
        SCOPED_TRACE(member);
        // Both names are also listed by C14, so this shows that an id wins over another object's
        // designation in the real data.
        const DeepSkyObject &cluster = find(member);
        EXPECT_EQ(cluster.id, member);
        EXPECT_EQ(cluster.subtype, "open");
        // The bound is on the distance from C14, which lies between the two, and so can be smaller
        // than their distance from each other.
        EXPECT_NEAR(cluster.ra_deg, c14.ra_deg, 0.6); // 0.9° apart in RA
        EXPECT_NEAR(cluster.dec_deg, c14.dec_deg, 0.1); // both at +57.1°
    }

    // Every object's position in range: a catalogue error such as hours left as degrees shows.
    for (const DeepSkyObject &o : catalogue->objects()) {
        ASSERT_TRUE(o.ra_deg >= 0.0 && o.ra_deg < 360.0) << o.id;
        ASSERT_TRUE(o.dec_deg >= -90.0 && o.dec_deg <= 90.0) << o.id;
    }
}

TEST_F(ShippedCatalogue, FindsNamesAsTyped)
{
    // The spellings cover case, blanks, leading zeros, written-out "Messier" and "Caldwell", other
    // designations and common names. The expected value is the id, since several spellings lead to
    // one object.
    const struct
    {
        const char *typed;
        const char *id;
    } kCases[] = {
        { "M31", "NGC 224" },
        { "M 31", "NGC 224" },
        { "m31", "NGC 224" },
        { "M031", "NGC 224" },
        { "Messier 31", "NGC 224" },
        { "NGC224", "NGC 224" },
        { "NGC 0224", "NGC 224" },
        { "ngc  224", "NGC 224" },
        { "Andromeda Galaxy", "NGC 224" },
        { "  andromeda galaxy ", "NGC 224" },
        { "NGC7000", "NGC 7000" },
        { "NGC 7000", "NGC 7000" },
        { "C20", "NGC 7000" },
        { "IC 434", "IC 434" },
        { "IC434", "IC 434" },
        { "C 33", "NGC 6992" },
        { "C33", "NGC 6992" },
        { "Caldwell 33", "NGC 6992" },
        { "Bodes Galaxy", "NGC 3031" },
        { "M45", "Mel 22" },
        { "Pleiades", "Mel 22" },
        { "M102", "NGC 5866" },
        { "C 9", "C 9" },
        { "Sh2-155", "C 9" },
        { "Horsehead Nebula", "B 33" },
        // Another designation of an object finds it; an id wins over another object's.
        { "NGC 2244", "NGC 2239" },
        { "NGC 869", "NGC 869" },
        // A common name of several objects finds the Messier one, else the first Caldwell one.
        { "Eagle Nebula", "NGC 6611" },
        { "Antennae Galaxies", "NGC 4038" },
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.typed);
        std::string error;
        const DeepSkyObject *object = catalogue->find(c.typed, &error);
        ASSERT_TRUE(object) << error;
        EXPECT_EQ(object->id, c.id);
    }
}

TEST_F(ShippedCatalogue, UnknownNamesSuggestTheClosest)
{
    // The order follows from the ranking. For "M311", M31 and M11 are both one edit away, but M31
    // shares three characters with it and M11 one; M3 needs two edits. For "C110", C11 shares
    // three characters, C10 and C100 two each, and the lower number comes first.
    const struct
    {
        const char *typed;
        std::vector<std::string> first; // the suggestions the list starts with
    } kCases[] = {
        { "M311", { "M31", "M11", "M3" } },
        { "Andromeda Galax", { "Andromeda Galaxy (M31)" } },
        { "Orion Nebulla", { "Orion Nebula (M42)" } },
        { "Andromdea Galaxy", { "Andromeda Galaxy (M31)" } },
        { "NGC 70000", { "NGC 7000" } },
        { "C110", { "C11", "C10", "C100" } },
        { "Whirlpool", { "Whirlpool Galaxy (M51)" } },
        { "whirlpol", { "Whirlpool Galaxy (M51)" } },
        { "Veil", { "Veil Nebula (C34)", "Eastern Veil (C33)" } },
        { "horse head", { "Horsehead Nebula (B 33)" } },
        { "NGC 520", { "NGC 520 NED01" } },
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.typed);
        std::string error;
        // The typed names must not be found, as find() writes the message only on a miss.
        EXPECT_FALSE(catalogue->find(c.typed, &error));
        std::string expected
                = std::string("no object named \"") + c.typed + "\" in the catalogue; closest: ";
        for (std::size_t i = 0; i < c.first.size(); ++i)
            expected += (i ? ", " : "") + c.first[i];
        // Compares the start alone, because up to five suggestions may follow and the table lists
        // just those whose order matters.
        EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    }

    std::string error;
    // Ten letters allow 10 / 3 = 3 edits, and no name comes that near, so the message ends without
    // "; closest:". The empty name gets none because closest_names returns early for an empty key.
    EXPECT_FALSE(catalogue->find("qqqqqqqqqq", &error));
    EXPECT_EQ(error, "no object named \"qqqqqqqqqq\" in the catalogue");
    EXPECT_FALSE(catalogue->find("", &error));
    EXPECT_EQ(error, "no object named \"\" in the catalogue");
}

namespace {

// Written out instead of taken from the parser, so a change to the expected columns shows up as
// failing tests. It ends in a line break, so rows can be appended directly.
const std::string HEADER = "id,type,subtype,ra_deg,dec_deg,mag,mag_band,maj_arcmin,min_arcmin,"
                           "pa_deg,messier,caldwell,also,names\n";

} // namespace

TEST(CatalogueText, ReadsRowsWithCommentsAndCrLf)
{
    const std::string text
            = "# a comment\r\n" + HEADER
              + "NGC 224,galaxy,,10.68479,41.26906,3.44,V,177.83,69.66,35,31,,,"
                "Andromeda Galaxy|Great Andromeda Nebula\r\n"
                "\r\n"
                "C 14,other,association,35.175,57.1375,,,50,,,,14,NGC 869|NGC 884,\r\n";
    std::string error;
    const std::optional<Catalogue> catalogue = Catalogue::from_text(text, &error);
    ASSERT_TRUE(catalogue) << error;
    ASSERT_EQ(catalogue->objects().size(), 2u);
    const DeepSkyObject &m31 = catalogue->objects()[0];
    EXPECT_EQ(m31.line, 3);
    // Comparing an optional with a plain value is false when it is empty, so no separate check for
    // a value is needed.
    EXPECT_EQ(m31.mag, 3.44);
    EXPECT_EQ(m31.mag_band, "V");
    EXPECT_EQ(m31.pa_deg, 35.0);
    // The last name stands right before the line break, so this also shows that the carriage
    // return does not end up in it.
    EXPECT_EQ(m31.names,
              (std::vector<std::string> { "Andromeda Galaxy", "Great Andromeda Nebula" }));
    const DeepSkyObject &c14 = catalogue->objects()[1];
    EXPECT_EQ(c14.line, 5);
    EXPECT_FALSE(c14.mag);
    EXPECT_FALSE(c14.min_arcmin);
    EXPECT_EQ(c14.caldwell, 14);
    EXPECT_TRUE(c14.names.empty());
    // Compares addresses: find() returns the element of objects() itself, not a copy. "NGC 884" is
    // no row's id here and is found through the other designations of C 14.
    EXPECT_EQ(catalogue->find("great andromeda nebula"), &m31);
    EXPECT_EQ(catalogue->find("NGC 884"), &c14);
}

TEST(CatalogueText, ErrorsNameTheirLine)
{
    // A valid row, put first where a later one has to clash with it. "NGC 0224" clashes with its
    // "NGC 224" because both have the key "ngc224".
    const std::string m31 = "NGC 224,galaxy,,10.7,41.3,3.4,V,178,70,35,31,,,\n";
    // read_row reports the first failure in a row, so a case must be valid in the fields checked
    // before the one it tests. A Caldwell number of 0 is refused because 0 stands for "none" in
    // the object and may be written only as an empty field.
    const struct
    {
        std::string text;
        const char *error;
    } kCases[] = {
        { "", "no header line" },
        { "# only a comment\n", "no header line" },
        { "\nid,type\n" + m31, "line 2: not the catalogue's header" },
        { HEADER + "NGC 1,galaxy,,1,2\n", "line 2: 5 fields instead of 14" },
        { HEADER + "\n" + "NGC 1,galaxy,,1,2,,,,,,,,,,\n", "line 3: 15 fields instead of 14" },
        { HEADER + ",galaxy,,1,2,,,,,,,,,\n", "line 2: id \"\" is not an id" },
        { HEADER + "NGC 1,star,,1,2,,,,,,,,,\n", "line 2: type \"star\" is not a type" },
        { HEADER + "NGC 1,galaxy,,360,2,,,,,,,,,\n", "line 2: ra_deg \"360\" is out of range" },
        { HEADER + "NGC 1,galaxy,,-0.1,2,,,,,,,,,\n", "line 2: ra_deg \"-0.1\" is out of range" },
        { HEADER + "NGC 1,galaxy,,1,,,,,,,,,,\n", "line 2: dec_deg \"\" is missing" },
        { HEADER + "NGC 1,galaxy,,1,nan,,,,,,,,,\n", "line 2: dec_deg \"nan\" is not a number" },
        { HEADER + "NGC 1,galaxy,,1,2,12,,,,,,,,\n", "line 2: mag_band \"\" is not V or B" },
        { HEADER + "NGC 1,galaxy,,1,2,,V,,,,,,,\n", "line 2: mag_band \"V\" has no magnitude" },
        { HEADER + "NGC 1,galaxy,,1,2,,,-3,,,,,,\n", "line 2: maj_arcmin \"-3\" is out of range" },
        { HEADER + "NGC 1,galaxy,,1,2,,,,,,111,,,\n", "line 2: messier \"111\" is out of range" },
        { HEADER + "NGC 1,galaxy,,1,2,,,,,,3.5,,,\n",
          "line 2: messier \"3.5\" is not a whole number" },
        { HEADER + "NGC 1,galaxy,,1,2,,,,,,,0,,\n", "line 2: caldwell \"0\" is out of range" },
        { HEADER + "NGC 1,galaxy,,1,2,,,,,,,,,a||b\n", "line 2: names \"a||b\" has an empty item" },
        { HEADER + "NGC 1,galaxy,,1,2,,,,,,,,,a|--\n",
          "line 2: names \"a|--\" has an item with no letter or digit" },
        { HEADER + m31 + "NGC 0224,galaxy,,1,2,,,,,,,,,\n", "line 3: NGC 0224 is also on line 2" },
        { HEADER + m31 + "NGC 1,galaxy,,1,2,,,,,,31,,,\n", "line 3: M31 is also on line 2" },
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(Catalogue::from_text(c.text, &error));
        EXPECT_EQ(error, c.error);
    }
}
