#pragma once

#include "astro_form.h"
#include "exposcope_look.h"
#include "ui/night_frame.h"
#include "ui/night_startup.h"
#include "ui/observable_text.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::night {
class CustomDropdown;
class ToolTip;
} // namespace velmora::night

namespace velmora::exposcope {

// exposcope's main window: telescope, sensor, camera and sky parameters in; aperture, field of
// view, pixel scale, seeing, a recommended sub-exposure and limiting magnitudes out; profiles
// saved and loaded, results exported as text, CSV or JSON.
class AstroCalculator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SPLASH_DURATION = STARTUP.min_ms; // ms before the form is built

    // The window's values, hidden; the form is built by _show_main().
    explicit AstroCalculator(QWidget *parent = nullptr);

    // The program's start-up: the night-safe start-up, and the form built and shown behind the
    // veil after SPLASH_DURATION. Run once, from main().
    velmora::night::StartupWindows start();

    // Builds and shows the framed window with its form (run once, by the start-up timer).
    void _show_main();
    // Builds the form into `parent`.
    void _create_widgets(QWidget *parent);

    // The camera rule: ISO for a colour camera, gain and offset for "Monochrome".
    void _update_fields();
    // The filter rule: the bandwidth entry only with a filter.
    void _filter_toggle();

    // The text of the telescope-and-sensor value with that key.
    QString _get(const QString &label) const;

    // "Calculate": the ten results from the form, scrolled into view, or the "Error" box (the
    // results stay, marked as the earlier input's); true when it calculated.
    bool calculate();
    // "Save Profile", "Load Profile", "Browse..." and "Save Results". Save Results calculates
    // first when the form is not the one the results were calculated from.
    void save_profile();
    void load_profile();
    void browse_output();
    void save_results();

    void minimize_to_dock(const QString &title);
    // Records where a file dialog was left: the chosen file's folder, else the folder it showed.
    void _dialog_left(const QString &chosen, const QString &shown_dir);

    // The form's values as plain texts, and the results as they stand.
    exposcope::FormValues form_values() const;
    exposcope::ResultTexts result_texts() const;
    // The observable value of an input.
    velmora::night::ObservableText *value_of(exposcope::Field field);
    const velmora::night::ObservableText *value_of(exposcope::Field field) const;

    // The eight telescope-and-sensor values by key, in order (owned by the window).
    std::vector<std::pair<QString, velmora::night::ObservableText *>> vars;
    velmora::night::ObservableText camera_type;
    velmora::night::ObservableText iso_var;
    velmora::night::ObservableText gain_var;
    velmora::night::ObservableText offset_var;
    velmora::night::ObservableText bortle_var;
    velmora::night::ObservableText binning_var;
    velmora::night::ObservableText filter_type;
    velmora::night::ObservableText filter_bw;
    velmora::night::ObservableText seeing_var;
    velmora::night::ObservableText out_path;
    // The ten result texts by label, in order (owned by the window).
    std::vector<std::pair<QString, velmora::night::ObservableText *>> result_vars;
    // The form the results shown were calculated from; none before the first calculation.
    std::optional<exposcope::FormValues> calculated_form;
    // The results shown belong to an earlier input than the one a Calculate failed on: dimmed,
    // under a line that says so, and heard so.
    bool results_stale = false;
    void _mark_results(bool stale);
    // Scrolls the results into view where the window scrolls: the first at least, then as many
    // as fit.
    void _show_results();

    // The user's home folder, and the folder the file dialogs open in and a relative output name
    // is taken in: the home folder first, then the one the last dialog was left in.
    QString home_dir;
    QString dialog_dir;
    // The output file that Save Results writes: the typed name resolved.
    QString output_file() const;

    // Built by _create_widgets; null before.
    QLineEdit *iso_entry = nullptr;
    QLineEdit *gain_entry = nullptr;
    QLineEdit *offset_entry = nullptr;
    QLineEdit *filter_entry = nullptr;
    QLineEdit *out_entry = nullptr;
    std::vector<QLineEdit *> var_entries;
    velmora::night::CustomDropdown *camera_dropdown = nullptr;
    velmora::night::CustomDropdown *bortle_dropdown = nullptr;
    velmora::night::CustomDropdown *binning_dropdown = nullptr;
    velmora::night::CustomDropdown *filter_dropdown = nullptr;
    velmora::night::CustomDropdown *seeing_dropdown = nullptr;
    // The results' values: selectable, a Tab stop each, Control+C copies.
    std::vector<QLabel *> result_labels;
    // "Results are for the earlier input" under the results, shown while they are stale; its
    // room is kept while hidden.
    QLabel *stale_label = nullptr;
    QPushButton *load_button = nullptr;
    QPushButton *save_profile_button = nullptr;
    QPushButton *calculate_button = nullptr;
    QPushButton *browse_button = nullptr;
    QPushButton *save_results_button = nullptr;
    std::vector<night::ToolTip *> tool_tips;

    velmora::night::NightFrame frame;
    QPointer<QWidget> dock_bar;
};

} // namespace velmora::exposcope
