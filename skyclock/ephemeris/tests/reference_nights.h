/*
 * Loads a table of expected nights into ReferenceNight rows that tests can hold a computed night
 * against. read_reference_nights cuts each line after the header into 23 fields and converts them
 * by position, so the struct, EVENT_NAMES and the columns have to change together. Events and
 * moon-free spans count seconds from their own row's start_utc, and offset_at turns a UTC instant
 * into the offset its local clock runs at.
 */
#pragma once

// The reference nights of data/reference_nights.csv (see data/README.md): three sites, a year of
// nights each, from another ephemeris.

#include "ephemeris/sky_events.h"
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace velmora::sky::test {

// The events in the columns' order, and the planner's names of them.
constexpr int EVENT_COUNT = 10;
constexpr int FIRST_MOON_EVENT = 8;
constexpr const char *EVENT_NAMES[EVENT_COUNT] = {
    "sunset",        "dusk_civil", "dusk_nautical", "dusk_astronomical", "dawn_astronomical",
    "dawn_nautical", "dawn_civil", "sunrise",       "moonrise",          "moonset"
};

struct ReferenceNight
{
    std::string line;
    std::string site;
    double lat = 0;
    double lon = 0;
    std::string zone; // "Europe/Oslo" or a fixed "+02:00"
    LocalDate date {};
    long long start_utc = 0;
    long long end_utc = 0;
    int offset_start_s = 0;
    int offset_end_s = 0;
    std::optional<long long> change_utc; // where the offset changes in the night
    std::optional<double> events[EVENT_COUNT]; // seconds after start_utc
    double lit_fraction = 0;
    std::vector<std::pair<double, double>> moon_free; // seconds after start_utc
    std::string note;

    // The offset in force at an instant of the night.
    int offset_at(long long utc_s) const
    {
        // The instant of the change already has the new offset; without a change the starting
        // offset holds all night.
        return change_utc && utc_s >= *change_utc ? offset_end_s : offset_start_s;
    }
};

inline int offset_seconds(const std::string &text) // "+HH:MM"
{
    // Hours and minutes need two digits each at fixed positions. The sign applies to the whole
    // sum: "-03:30" gives 210 minutes, then -12600 seconds.
    const int minutes = std::stoi(text.substr(1, 2)) * 60 + std::stoi(text.substr(4, 2));
    return (text[0] == '-' ? -60 : 60) * minutes;
}

inline std::vector<ReferenceNight> read_reference_nights()
{
    std::ifstream in(EPHEMERIS_TEST_DATA "/reference_nights.csv");
    std::vector<ReferenceNight> rows;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');)
            f.push_back(field);
        // std::getline yields no field after a trailing comma, so a line with an empty note would
        // come to 22 fields without this.
        if (!line.empty() && line.back() == ',')
            f.emplace_back();
        if (f.size() != 23) {
            // The failure is not fatal: the test is marked failed and the remaining rows are still
            // read.
            ADD_FAILURE() << "malformed reference line: " << line;
            continue;
        }
        ReferenceNight r;
        r.line = line;
        r.site = f[0];
        r.lat = *parse_finite_decimal(f[1]);
        r.lon = *parse_finite_decimal(f[2]);
        r.zone = f[3];
        r.date = { std::stoi(f[4].substr(0, 4)), std::stoi(f[4].substr(5, 2)),
                   std::stoi(f[4].substr(8, 2)) };
        r.start_utc = std::stoll(f[5]);
        r.end_utc = std::stoll(f[6]);
        r.offset_start_s = offset_seconds(f[7]);
        r.offset_end_s = offset_seconds(f[8]);
        if (!f[9].empty())
            r.change_utc = std::stoll(f[9]);
        for (int i = 0; i < EVENT_COUNT; ++i) {
            // An empty column leaves the optional unset, which keeps a missing event apart from
            // one at second 0.
            if (!f[10 + i].empty())
                r.events[i] = *parse_finite_decimal(f[10 + i]);
        }
        r.lit_fraction = *parse_finite_decimal(f[20]);
        std::stringstream spans(f[21]);
        // Whitespace separates the spans: "3600/7200 9000/10800" gives two pairs, an empty column
        // none.
        for (std::string span; spans >> span;) {
            const std::size_t slash = span.find('/');
            r.moon_free.push_back({ *parse_finite_decimal(span.substr(0, slash)),
                                    *parse_finite_decimal(span.substr(slash + 1)) });
        }
        r.note = f[22];
        rows.push_back(r);
    }
    return rows;
}

} // namespace velmora::sky::test
