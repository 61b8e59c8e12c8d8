#pragma once

// The hover tips of three condition labels: tonight's darkness on Sunset, the spread between the
// temperature and the dew point on Dewpoint, the magnetic model on Magnetic Declination. Each is
// empty (no tip) where there is nothing to say. Qt Core only.

#include "declination/vornik.h"
#include "ephemeris/night_plan.h"

#include <QDate>
#include <QString>

#include <optional>

namespace velmora::sky {

// Tonight's astronomically dark windows and, of those, the moon-free ones with their length:
// "Dark 19:02–05:11 · moon-free 19:02–23:40 (4 h 38 min)", two windows "…, 02:47–06:09" apart,
// "Dark 18:16–06:09 · no moon-free time" with the moon up all through the darkness, and "No
// astronomical darkness tonight" without darkness. Each time is on the local clock of `offset_at`
// at its own instant, its seconds dropped, as the Sunset label shows its time; the length counts
// the whole minutes shown. A window that is shorter than its minutes show is left out. Empty
// without a plan.
QString darkness_tip(const std::optional<NightPlan> &plan, const ZoneOffset &offset_at);

// A length in whole minutes: "4 h 38 min", "5 h", "49 min", "0 min".
QString duration_text(long long minutes);

// "Dew point spread: 5.2°C" in the units of `units_mode` as the labels show them, with " · dew
// risk" where the spread shown is 3.0°C (5.4°F) or less, a dew point above the temperature too.
// Empty when either value is missing.
QString dew_tip(std::optional<double> temp_c, std::optional<double> dew_c,
                const QString &units_mode);

// "Model WMM-2025, valid 2025.0 to 2030.0", and when `today` lies outside that span a second line
// "Warning: today (2031-02-01) lies outside WMM-2025's validity span 2025.0 to 2030.0; the values
// are extrapolated". Empty without a model or without its epoch.
QString declination_tip(const velmora::magnetic::Vornik *model, const QDate &today);

} // namespace velmora::sky
