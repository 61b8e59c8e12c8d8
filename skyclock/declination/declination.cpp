/*
 * Keeps one model and its default date in a function-local static that loading overwrites and the
 * queries read, so a load must succeed before a declination can be had.
 */
#include "declination.h"

namespace velmora::magnetic {

namespace {

struct ModuleModel
{
    std::optional<Vornik> model;
    Date default_date;
};

ModuleModel &module_state()
{
    static ModuleModel instance;
    return instance;
}

} // namespace

bool load_module_model(const std::string &base_dir, const Date &today, std::string *error)
{
    ModuleModel &state = module_state();
    // The assignment happens on failure too, so a failed reload also drops the model that an
    // earlier load had left.
    state.model = Vornik::load(Vornik::default_path(base_dir), error);
    state.default_date = today;
    return state.model.has_value();
}

bool module_available()
{
    return module_state().model.has_value();
}

const Vornik *module_model()
{
    const ModuleModel &state = module_state();
    return state.model ? &*state.model : nullptr;
}

std::optional<double> declination(double lat, double lon, double alt_ft, std::optional<Date> date,
                                  std::string *error)
{
    const ModuleModel &state = module_state();
    if (!state.model) {
        if (error)
            *error = "the declination model is not available";
        return std::nullopt;
    }
    // An explicit date wins over the stored one, and a failed computation passes its reason on
    // through `error`.
    const std::optional<RetObj> field
            = state.model->field_at(lat, lon, alt_ft, date.value_or(state.default_date), error);
    if (!field)
        return std::nullopt;
    return field->dec;
}

} // namespace velmora::magnetic
