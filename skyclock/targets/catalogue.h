#pragma once

// The deep-sky catalogue shipped with skyclock (data/deep_sky.csv, its format in data/README.md)
// and the names users find its objects by: "M31", "M 31", "NGC 0224", "IC434", "C33",
// "Andromeda Galaxy" (case-insensitive; see target_names.h).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::targets {

// Where the catalogue lies in skyclock's folder.
inline constexpr std::string_view CATALOGUE_FILE = "_internal/catalogue/deep_sky.csv";

enum class ObjectType { galaxy, nebula, cluster, planetary, other };

// "galaxy", "nebula", "cluster", "planetary", "other".
std::string_view type_name(ObjectType type);

struct DeepSkyObject
{
    std::string id; // "NGC 224", "IC 434", "Mel 22", "C 14"
    ObjectType type = ObjectType::other;
    std::string subtype; // "open", "globular", "hii", "dark"...; may be empty
    double ra_deg = 0.0; // J2000, 0 to below 360
    double dec_deg = 0.0; // J2000, -90 to 90
    std::optional<double> mag; // total magnitude
    std::string mag_band; // "V" or "B" when mag is known
    std::optional<double> maj_arcmin;
    std::optional<double> min_arcmin;
    std::optional<double> pa_deg; // position angle of the major axis, north through east
    int messier = 0; // 1..110, 0 for none
    int caldwell = 0; // 1..109, 0 for none
    std::vector<std::string> also; // other designations: "NGC 2244"
    std::vector<std::string> names; // common names: "Andromeda Galaxy"
    int line = 0; // line in the catalogue file
};

// "M31" for a Messier object, else "C33" for a Caldwell object, else the id.
std::string display_name(const DeepSkyObject &object);

class Catalogue
{
public:
    // Reads the catalogue's text. Fails, with "line N: ..." in `error`, on a missing or wrong
    // header, a row with other than 14 fields, a field that does not read or is out of range,
    // and on an id, Messier or Caldwell number that two rows share.
    static std::optional<Catalogue> from_text(std::string_view text, std::string *error = nullptr);

    // As from_text, for a file (at most 64 MB); the message then starts with the file's name.
    static std::optional<Catalogue> from_file(const std::filesystem::path &file,
                                              std::string *error = nullptr);

    const std::vector<DeepSkyObject> &objects() const { return _objects; }

    // The object a typed name stands for: a designation (its id, its Messier or Caldwell number,
    // one of its other designations), else a common name. An id wins over another object's
    // other designation; a common name shared by several objects finds the Messier one, else
    // the Caldwell one, else the brightest. An unknown name returns null and puts into `error`
    // a message that names the closest matches.
    const DeepSkyObject *find(std::string_view name, std::string *error = nullptr) const;

    // Up to `count` names of objects closest to `name` by edit distance over designations and
    // common names, the closest first; only those within a few edits of it. A name that starts
    // as typed ("Whirlpool"), a later word of a name ("Veil" in "Western Veil") and a part of
    // an object ("NGC 520" for "NGC 520 NED01") count as one edit more than their match.
    std::vector<std::string> closest_names(std::string_view name, std::size_t count = 5) const;

private:
    std::vector<DeepSkyObject> _objects;
    std::unordered_map<std::string, std::size_t> _designations; // designation_key -> object
    std::unordered_map<std::string, std::size_t> _names; // name_key -> object
};

} // namespace velmora::targets
