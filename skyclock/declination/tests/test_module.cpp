/*
 * Follows the module's single model through loading, failing and reloading, then counts heap
 * allocations during field computations. The steps of the first test share the module's static
 * state, so their order matters. The replaced operator new and delete serve the whole program, but
 * allocations are counted only while the flag is set.
 */
#include "declination/declination.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>

using namespace test_support;
using velmora::magnetic::Date;
using velmora::magnetic::declination;
using velmora::magnetic::load_module_model;
using velmora::magnetic::module_available;

// The module's one model, through its life in one run: nothing before loading, the default date
// fixed at load, a failed load leaving it unavailable, a file without a header loading but
// computing nothing.
TEST(DeclinationModule, LoadsOnceAndAnswersForItsDate)
{
    // Holds only while nothing earlier in this process has loaded a model.
    EXPECT_FALSE(module_available());
    EXPECT_FALSE(declination(80, 0));

    TempDir base;
    std::string error;
    EXPECT_FALSE(load_module_model(base.path().string(), Date { 2015, 1, 1 }, &error));
    EXPECT_NE(error.find("WMM.COF"), std::string::npos) << error;
    EXPECT_FALSE(module_available());

    write_file(base.path() / "Vornik" / "WMM.COF", read_file(WMM2015));
    ASSERT_TRUE(load_module_model(base.path().string(), Date { 2015, 1, 1 }, &error)) << error;
    EXPECT_TRUE(module_available());
    EXPECT_NEAR(*declination(80, 0), -3.85, 0.005);
    EXPECT_NEAR(*declination(-80, 240, FT_100KM), 69.22, 0.005);
    EXPECT_NEAR(*declination(80, 0, 0, Date { 2017, 7, 2 }), -2.75, 0.005);
    EXPECT_FALSE(declination(std::nan(""), 0));
    EXPECT_FALSE(declination(0, 0, 0, Date { 2017, 2, 30 }));

    // Another start-up date moves the default.
    ASSERT_TRUE(load_module_model(base.path().string(), Date { 2017, 7, 2 }));
    EXPECT_NEAR(*declination(0, 120), 0.32, 0.005);

    // Cutting the text after its first line end removes the header, and with it the epoch that a
    // computation needs.
    std::string body = read_file(WMM2015);
    write_file(base.path() / "Vornik" / "WMM.COF", body.substr(body.find('\n') + 1));
    EXPECT_TRUE(load_module_model(base.path().string(), Date { 2015, 1, 1 }));
    EXPECT_FALSE(declination(80, 0, 0, {}, &error));
    EXPECT_NE(error.find("header"), std::string::npos) << error;

    // The field 'g' is not a number, so this load fails and must also take away the model loaded
    // just before.
    write_file(base.path() / "Vornik" / "WMM.COF", "2015.0 WMM-2015 x\n1 0 g 0 0 0\n");
    EXPECT_FALSE(load_module_model(base.path().string(), Date { 2015, 1, 1 }));
    EXPECT_FALSE(module_available());
    EXPECT_FALSE(declination(80, 0));
}

// Counts allocations through the global operator new while a flag is set.
static bool counting = false;
static long allocations = 0;

void *operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc may return null for size 0, which would look like exhausted memory, so at least one
    // byte is requested.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Memory from the replaced operator new comes from malloc and has to go back through free, in the
// sized form below as well.
void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

TEST(DeclinationModule, ComputationAllocatesNothing)
{
    // Fetched before counting starts, because the first call may load the file.
    const auto &model = wmm2015();
    double sum = 0;
    allocations = 0;
    counting = true;
    for (int i = 0; i < 100; ++i) {
        sum += model.field_at(i - 50.0, i * 7.0, i * 100.0, Date { 2016, 1 + i % 12, 1 })->dec;
        sum += model.field_at_year(90, i, 0, 2016.5)->dec;
    }
    // Switched off before the expectations, so that their own allocations stay out of the count.
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(std::isfinite(sum));
}
