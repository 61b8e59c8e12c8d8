// Time and instructions of one Vornik::field_at_year over random points: latitudes and longitudes
// over the globe, altitudes 0 to 100 km, dates 2025 to 2030, on the shipped model.
//
//   declination_bench [benchmark options]   Google Benchmark timings (median of repetitions)
//   declination_bench --calls N             N computations and nothing else, for callgrind

#include "declination/vornik.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using velmora::magnetic::Vornik;

namespace {

struct Point
{
    double lat, lon, alt_ft, year;
};

const std::vector<Point> &points()
{
    static const std::vector<Point> list = [] {
        std::mt19937_64 rng(42);
        std::uniform_real_distribution<double> z(-1.0, 1.0), lon(-180, 180), alt(0, 328083.99),
                year(2025, 2030);
        std::vector<Point> out(4096);
        for (Point &p : out) {
            // Uniform over the sphere: sine of the latitude uniform.
            p.lat = std::asin(z(rng)) * 57.29577951308232;
            p.lon = lon(rng);
            p.alt_ft = alt(rng);
            p.year = year(rng);
        }
        return out;
    }();
    return list;
}

const Vornik &model()
{
    static const Vornik loaded = [] {
        auto m = Vornik::load(SHIPPED_COF);
        if (!m) {
            std::fprintf(stderr, "cannot load %s\n", SHIPPED_COF);
            std::exit(1);
        }
        return *m;
    }();
    return loaded;
}

void BM_field_at(benchmark::State &state)
{
    const Vornik &m = model();
    const std::vector<Point> &pts = points();
    std::size_t i = 0;
    for (auto _ : state) {
        const Point &p = pts[i++ & (pts.size() - 1)];
        auto field = m.field_at_year(p.lat, p.lon, p.alt_ft, p.year);
        benchmark::DoNotOptimize(field);
    }
}
BENCHMARK(BM_field_at)->Repetitions(15)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--calls") == 0) {
        long calls = 0;
        std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), calls);
        const Vornik &m = model();
        const std::vector<Point> &pts = points();
        double sum = 0;
        for (long i = 0; i < calls; ++i) {
            const Point &p = pts[static_cast<std::size_t>(i) & (pts.size() - 1)];
            sum += m.field_at_year(p.lat, p.lon, p.alt_ft, p.year)->dec;
        }
        std::printf("%ld calls, checksum %.6f\n", calls, sum);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
