#pragma once

// The WMM synthesis written out step by step, term by term, with full 13 by 13 tables, as the
// published reference algorithm does it. Slow and plain; the tests compare the model's
// restructured computation with it.

#include <string>

namespace literal {

struct Model
{
    double epoch = 0;
    double c[13][13] = {};
    double cd[13][13] = {};
    double k[13][13] = {};
    double snorm[13][13] = {};
};

struct Field
{
    double dec, dip, ti, bh, bx, by, bz;
};

// Reads well-formed coefficient text (header, then "n m g h gd hd" lines) and normalises it.
Model load(const std::string &text);

Field field(const Model &model, double lat, double lon, double alt_ft, double year);

} // namespace literal
