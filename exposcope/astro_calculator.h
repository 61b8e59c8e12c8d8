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

// What the window reads from outside; tests replace any of it.
struct ExposcopeEnvironment
{
    QString home_dir; // "~" in a typed output name
    // Where the first file dialog opens and a relative output name is taken; later the folder
    // the last dialog was left in.
    QString dialog_dir;

    // The running program's environment: the user's home folder for both.
    static ExposcopeEnvironment from_system();
};

// exposcope's main window: telescope, sensor, camera and sky parameters in; aperture, field of
// view, pixel scale, seeing, a recommended sub-exposure and limiting magnitudes out; profiles
// saved and loaded, results exported as text, CSV or JSON.
class AstroCalculator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SPLASH_DURATION = STARTUP.min_ms; // ms before the form is built

    // The window's widgets, built by show_main(); null or empty before. The dock bar while it
    // exists.
    struct Controls
    {
        velmora::night::NightFrame frame;
        // The eight telescope-and-sensor entries, in field order.
        std::vector<QLineEdit *> var_entries;
        velmora::night::CustomDropdown *camera_dropdown = nullptr;
        QLineEdit *iso_entry = nullptr;
        QLineEdit *gain_entry = nullptr;
        QLineEdit *offset_entry = nullptr;
        velmora::night::CustomDropdown *bortle_dropdown = nullptr;
        velmora::night::CustomDropdown *binning_dropdown = nullptr;
        velmora::night::CustomDropdown *filter_dropdown = nullptr;
        QLineEdit *filter_entry = nullptr;
        velmora::night::CustomDropdown *seeing_dropdown = nullptr;
        QLineEdit *out_entry = nullptr;
        QPushButton *load_button = nullptr;
        QPushButton *save_profile_button = nullptr;
        QPushButton *calculate_button = nullptr;
        QPushButton *browse_button = nullptr;
        QPushButton *save_results_button = nullptr;
        // The results' values: selectable, a Tab stop each, Control+C copies.
        std::vector<QLabel *> result_labels;
        // "Results are for the earlier input" under the results, shown while they are stale; its
        // room is kept while hidden.
        QLabel *stale_label = nullptr;
        // The hover tips of the eight entries and the camera type, in that order.
        std::vector<velmora::night::ToolTip *> tool_tips;
        QPointer<QWidget> dock_bar;
    };

    // The window's values, hidden; the form is built by show_main().
    explicit AstroCalculator(ExposcopeEnvironment environment, QWidget *parent = nullptr);

    // The program's start-up: the night-safe start-up, and the form built and shown behind the
    // veil after SPLASH_DURATION. Run once, from main().
    velmora::night::StartupWindows start();
    // Builds and shows the framed window with its form; the start-up runs it after the splash.
    // Once only: a second call does nothing.
    void show_main();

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

    // The form's values as plain texts, and the results as they stand.
    exposcope::FormValues form_values() const;
    exposcope::ResultTexts result_texts() const;

    const Controls &controls() const { return _controls; }

private:
    // Builds the form into `parent`.
    void _create_widgets(QWidget *parent);
    // The camera rule: ISO for a colour camera, gain and offset for "Monochrome".
    void _update_fields();
    // The filter rule: the bandwidth entry only with a filter.
    void _filter_toggle();
    // The observable value of an input.
    velmora::night::ObservableText *_value_of(exposcope::Field field);
    const velmora::night::ObservableText *_value_of(exposcope::Field field) const;
    // Marks the results shown as the earlier input's (dimmed, under a line that says so, and
    // heard so), or not.
    void _mark_results(bool stale);
    // Scrolls the results into view where the window scrolls: the first at least, then as many
    // as fit.
    void _show_results();
    // The output file that Save Results writes: the typed name resolved.
    QString _output_file() const;
    // Records where a file dialog was left: the chosen file's folder, else the folder it showed.
    void _dialog_left(const QString &chosen, const QString &shown_dir);

    // The eight telescope-and-sensor values by key, in order (owned by the window).
    std::vector<std::pair<QString, velmora::night::ObservableText *>> _vars;
    velmora::night::ObservableText _camera_type;
    velmora::night::ObservableText _iso_var;
    velmora::night::ObservableText _gain_var;
    velmora::night::ObservableText _offset_var;
    velmora::night::ObservableText _bortle_var;
    velmora::night::ObservableText _binning_var;
    velmora::night::ObservableText _filter_type;
    velmora::night::ObservableText _filter_bw;
    velmora::night::ObservableText _seeing_var;
    velmora::night::ObservableText _out_path;
    // The ten result texts by label, in order (owned by the window).
    std::vector<std::pair<QString, velmora::night::ObservableText *>> _result_vars;
    // The form the results shown were calculated from; none before the first calculation.
    std::optional<exposcope::FormValues> _calculated_form;
    // The results shown belong to an earlier input than the one a Calculate failed on.
    bool _results_stale = false;

    // The user's home folder, and the folder the file dialogs open in and a relative output name
    // is taken in: first the environment's, then the one the last dialog was left in.
    QString _home_dir;
    QString _dialog_dir;

    Controls _controls;
};

} // namespace velmora::exposcope
