/*
 * Supplies the tests with data paths set by build macros, whole-file input and output, a temporary
 * folder that removes itself, and one shared 2015 model.
 */
#pragma once

// Paths and small helpers shared by the declination tests.

#include "declination/vornik.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace test_support {

inline const std::string DATA_DIR = DECLINATION_TEST_DATA;
inline const std::string WMM2015 = DATA_DIR + "/WMM2015.COF";
inline const std::string SHIPPED_WMM = SHIPPED_COF;

// 100 km in feet, as the reference tables give it.
constexpr double FT_100KM = 328083.99;
constexpr double FEET_PER_KM = 3280.8399;

inline std::string read_file(const std::string &path)
{
    // Binary mode keeps "\r\n" as it is. A file that does not open gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path &path, const std::string &text)
{
    // Creates the missing parents, so a test can write Vornik/WMM.COF straight into an empty
    // folder.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir
{
public:
    TempDir()
    {
        // The process id separates parallel runs, the serial number separates folders within one
        // run.
        static int serial = 0;
        _path = std::filesystem::temp_directory_path()
                / ("declination_test_" + std::to_string(::getpid()) + "_"
                   + std::to_string(++serial));
        std::filesystem::create_directories(_path);
    }
    ~TempDir()
    {
        // With an error code remove_all reports a failure without throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Loaded on first use and then shared. Without this file the tests have nothing to compare with,
// so a failed load aborts the program.
inline const velmora::magnetic::Vornik &wmm2015()
{
    static const velmora::magnetic::Vornik model = [] {
        std::string error;
        auto loaded = velmora::magnetic::Vornik::load(WMM2015, &error);
        if (!loaded) {
            ADD_FAILURE() << error;
            std::abort();
        }
        return *loaded;
    }();
    return model;
}

} // namespace test_support
