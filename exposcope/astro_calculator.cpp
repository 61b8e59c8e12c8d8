#include "astro_calculator.h"

#include "astro_calculation.h"
#include "astro_files.h"
#include "core/json_file.h"
#include "core/resource_path.h"
#include "exposcope_look.h"
#include "ui/borderless.h"
#include "ui/content_scroll.h"
#include "ui/custom_dropdown.h"
#include "ui/dock.h"
#include "ui/night_controls.h"
#include "ui/night_dialogs.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"
#include "ui/palette.h"
#include "ui/press_label.h"
#include "ui/tool_tip.h"
#include "ui/window_place.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace night = velmora::night;

namespace velmora::exposcope {

namespace {

QString text_of(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

template<std::size_t N> QStringList choices_of(const std::array<const char *, N> &texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// A parameter or result group box: the label column on the left, the control column taking all
// extra width.
QGridLayout *group_grid(QGroupBox *box)
{
    auto *grid = new QGridLayout(box);
    // 5 pixels on each side of every cell across, 2 above and below; the caption above.
    grid->setContentsMargins(5, 2 + 14, 5, 2 + 4);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    return grid;
}

QGroupBox *inner_group(QWidget *parent, const char *caption)
{
    auto *box = new QGroupBox(text_of(caption), parent);
    night::set_night_style(box, "Inner.TLabelframe");
    return box;
}

// A label's text without its closing colon, for the name an assistive tool reads.
QString spoken_name(const QString &label)
{
    return label.endsWith(QLatin1Char(':')) ? label.chopped(1) : label;
}

// A result's name for assistive tools: its label and its value, "Aperture (mm): 71.43", marked
// when it belongs to an earlier input, or the label alone while there is no value.
QString result_name(const QString &label, const QString &value, bool stale)
{
    if (value.isEmpty())
        return label;
    return label + QStringLiteral(": ") + value
           + (stale ? QStringLiteral(" (for the earlier input)") : QString());
}

// A result's value. Selectable with the mouse, and a Tab stop while it has a value: reached by a
// key it selects its whole text, so that Control+C copies it, and shows the kit's focus mark.
class ResultLabel : public QLabel
{
public:
    explicit ResultLabel(QWidget *parent)
        : QLabel(parent)
    {
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // In the look's selection colours.
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        show_value(QString());
    }

    void show_value(const QString &value)
    {
        setText(value);
        // After the flags, which give click focus: no stop without a value to read or copy.
        setFocusPolicy(value.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLabel::focusInEvent(event);
        const Qt::FocusReason reason = event->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason) {
            setSelection(0, text().size());
            _selected_by_key = true;
        }
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QLabel::focusOutEvent(event);
        // The selection a key made goes when the focus moves on in the window; one made with the
        // mouse stays, as before.
        const Qt::FocusReason reason = event->reason();
        if (!_selected_by_key || reason == Qt::ActiveWindowFocusReason
            || reason == Qt::PopupFocusReason)
            return;
        setSelection(0, 0);
        _selected_by_key = false;
    }

    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (hasFocus())
            night::draw_focus_ring(this, QColor(LOOK.text));
    }

private:
    bool _selected_by_key = false;
};

// The file types Browse... offers; the first is chosen when the dialog opens.
const QStringList &output_filters()
{
    static const QStringList filters { QStringLiteral("Text (*.txt)"),
                                       QStringLiteral("CSV (*.csv)"),
                                       QStringLiteral("JSON (*.json)") };
    return filters;
}

} // namespace

AstroCalculator::AstroCalculator(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , camera_type(text_of(DEFAULTS[CAMERA_TYPE]))
    , iso_var(text_of(DEFAULTS[ISO]))
    , gain_var(text_of(DEFAULTS[GAIN]))
    , offset_var(text_of(DEFAULTS[OFFSET]))
    , bortle_var(text_of(DEFAULTS[BORTLE]))
    , binning_var(text_of(DEFAULTS[BINNING]))
    , filter_type(text_of(DEFAULTS[FILTER_TYPE]))
    , filter_bw(text_of(DEFAULTS[FILTER_BANDWIDTH]))
    , seeing_var(text_of(DEFAULTS[SEEING]))
{
    setAttribute(Qt::WA_DeleteOnClose);
    hide();
    // Never drawn (the window has no system frame); task lists and scripts find it by it.
    setWindowTitle(QStringLiteral("exposcope"));
    for (std::size_t i = 0; i < VAR_COUNT; ++i)
        vars.emplace_back(text_of(PROFILE_KEYS[i]),
                          new night::ObservableText(text_of(DEFAULTS[i]), this));
    for (const char *label : RESULT_LABELS)
        result_vars.emplace_back(text_of(label), new night::ObservableText(QString(), this));
    home_dir = QDir::homePath();
    dialog_dir = home_dir;
}

night::StartupWindows AstroCalculator::start()
{
    const QString splash
            = velmora::resource_path(velmora::program_base_dir(),
                                     { QStringLiteral("_internal"), QStringLiteral("splash.png") });
    // The form is built at the end of the minimum splash time, SPLASH_DURATION. Without a screen
    // to veil, the window is simply shown when it is built.
    return night::start_night_program(this, splash, STARTUP, [this] { _show_main(); });
}

void AstroCalculator::_show_main()
{
    if (frame.bar)
        return; // built once
    night::make_borderless(this);
    show();
    frame = night::make_night_frame(
            this, FRAME, [this] { minimize_to_dock(QStringLiteral("Exposure Calculator")); });
    auto *holder = new QVBoxLayout(frame.content);
    // The container's 10 pixels of inner space, below its caption.
    holder->setContentsMargins(10, 18, 10, 10);
    holder->setSpacing(0);
    auto *content = new night::NightPanel(frame.content, QColor(night::BG));
    holder->addWidget(content);
    _create_widgets(content);
    _update_fields();
    _filter_toggle();

    night::process_pending_layout(this);
    // Fixed at its size, centred; inside the work area, scrolling where the screen is too low.
    night::center_in_work_area(this, sizeHint(), true);
    night::focus_content_first(this);
}

void AstroCalculator::_create_widgets(QWidget *parent)
{
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(10);

    const auto add_row
            = [this](QGridLayout *grid, int row, const char *label_text, QWidget *control) {
                  auto *label = new QLabel(text_of(label_text), control->parentWidget());
                  label->setBuddy(control);
                  control->setAccessibleName(spoken_name(label->text()));
                  grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
                  grid->addWidget(control, row, 1);
              };
    const auto add_tip = [this](QWidget *control, const QString &text) {
        tool_tips.push_back(new night::ToolTip(control, text, TOOL_TIP));
    };
    const auto dropdown = [](QWidget *box, night::ObservableText *value, const QStringList &list) {
        return new night::CustomDropdown(box, value, list, DROPDOWN);
    };

    // Telescope & Sensor.
    QGroupBox *telescope = inner_group(parent, "Telescope && Sensor");
    QGridLayout *telescope_grid = group_grid(telescope);
    for (std::size_t i = 0; i < VAR_COUNT; ++i) {
        QLineEdit *entry = night::make_night_entry(telescope, vars[i].second);
        var_entries.push_back(entry);
        add_row(telescope_grid, int(i), FORM_LABELS[i], entry);
        add_tip(entry, QStringLiteral("Enter your ") + vars[i].first.toLower());
    }

    QList<QLabel *> row_labels
            = telescope->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);

    // Camera & Sky Parameters.
    QGroupBox *camera = inner_group(parent, "Camera && Sky Parameters");
    QGridLayout *camera_grid = group_grid(camera);
    camera_dropdown = dropdown(camera, &camera_type, choices_of(CAMERA_CHOICES));
    iso_entry = night::make_night_entry(camera, &iso_var);
    gain_entry = night::make_night_entry(camera, &gain_var);
    offset_entry = night::make_night_entry(camera, &offset_var);
    bortle_dropdown = dropdown(camera, &bortle_var, choices_of(BORTLE_CHOICES));
    binning_dropdown = dropdown(camera, &binning_var, choices_of(BINNING_CHOICES));
    filter_dropdown = dropdown(camera, &filter_type, choices_of(FILTER_CHOICES));
    filter_entry = night::make_night_entry(camera, &filter_bw);
    seeing_dropdown = dropdown(camera, &seeing_var, choices_of(SEEING_CHOICES));
    QWidget *const camera_controls[]
            = { camera_dropdown,  iso_entry,       gain_entry,   offset_entry,   bortle_dropdown,
                binning_dropdown, filter_dropdown, filter_entry, seeing_dropdown };
    for (std::size_t i = 0; i < std::size(camera_controls); ++i)
        add_row(camera_grid, int(i), FORM_LABELS[CAMERA_TYPE + i], camera_controls[i]);
    add_tip(camera_dropdown, QStringLiteral("Select sensor type"));

    // The controls of both groups start at the same x: one width for both label columns.
    row_labels << camera->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    int label_width = 0;
    for (QLabel *label : row_labels) {
        label->ensurePolished();
        label_width = std::max(label_width, label->sizeHint().width());
    }
    telescope_grid->setColumnMinimumWidth(0, label_width);
    camera_grid->setColumnMinimumWidth(0, label_width);

    // Control row: the two bordered buttons, then "Calculate" at the right.
    auto *controls = new night::NightPanel(parent, QColor(night::BG));
    auto *control_grid = new QGridLayout(controls);
    control_grid->setContentsMargins(0, 0, 0, 0);
    control_grid->setSpacing(0);
    load_button = night::_custom_button(
            controls, QStringLiteral("Load Profile"), [this] { load_profile(); }, 0);
    save_profile_button = night::_custom_button(
            controls, QStringLiteral("Save Profile"), [this] { save_profile(); }, 1);
    calculate_button = new QPushButton(QStringLiteral("Calculate"), controls);
    night::set_night_style(calculate_button, "Red.TButton");
    connect(calculate_button, &QPushButton::clicked, this, [this] { calculate(); });
    auto *calculate_holder = new QWidget(controls);
    auto *calculate_layout = new QHBoxLayout(calculate_holder);
    calculate_layout->setContentsMargins(3, 0, 3, 0);
    calculate_layout->addStretch(1);
    calculate_layout->addWidget(calculate_button);
    control_grid->addWidget(calculate_holder, 0, 2);
    control_grid->setColumnStretch(2, 1);
    // The taller "Calculate" sets the row's height; the two bordered buttons keep their own, so
    // that their outline stays 1 pixel wide instead of stretching into a band.
    for (QPushButton *button : { load_button, save_profile_button })
        control_grid->setAlignment(button->parentWidget()->parentWidget(), Qt::AlignVCenter);

    // Output row.
    auto *output = new night::NightPanel(parent, QColor(night::BG));
    auto *output_grid = new QGridLayout(output);
    output_grid->setContentsMargins(0, 0, 0, 0);
    output_grid->setHorizontalSpacing(0);
    auto *out_label = new QLabel(QStringLiteral("Output File:"), output);
    out_label->setContentsMargins(5, 0, 5, 0);
    out_entry = night::make_night_entry(output, &out_path);
    out_entry->setAccessibleName(spoken_name(out_label->text()));
    out_label->setBuddy(out_entry);
    auto *out_entry_holder = new QWidget(output);
    auto *out_entry_layout = new QHBoxLayout(out_entry_holder);
    out_entry_layout->setContentsMargins(5, 0, 5, 0);
    out_entry_layout->addWidget(out_entry);
    output_grid->addWidget(out_label, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    output_grid->addWidget(out_entry_holder, 0, 1);
    output_grid->setColumnStretch(1, 1);
    browse_button = night::_custom_button(
            output, QStringLiteral("Browse..."), [this] { browse_output(); }, 2);
    save_results_button = night::_custom_button(
            output, QStringLiteral("Save Results"), [this] { save_results(); }, 3);

    // Results & Estimates.
    QGroupBox *results = inner_group(parent, "Results && Estimates");
    QGridLayout *results_grid = group_grid(results);
    for (std::size_t i = 0; i < RESULT_COUNT; ++i) {
        auto *label = new QLabel(result_vars[i].first + QLatin1Char(':'), results);
        auto *value = new ResultLabel(results);
        // Assistive tools read the label with the value, kept current.
        const QString name = result_vars[i].first;
        value->setAccessibleName(result_name(name, value->text(), false));
        connect(result_vars[i].second, &night::ObservableText::written, value,
                [this, value, name](const QString &text) {
                    value->show_value(text);
                    value->setAccessibleName(result_name(name, text, results_stale));
                });
        result_labels.push_back(value);
        results_grid->addWidget(label, int(i), 0, Qt::AlignLeft | Qt::AlignVCenter);
        results_grid->addWidget(value, int(i), 1);
    }
    // Shown after a failed Calculate; hidden, its line stays empty so that nothing moves.
    stale_label = new QLabel(QStringLiteral("Results are for the earlier input"), results);
    QSizePolicy keeps_room = stale_label->sizePolicy();
    keeps_room.setRetainSizeWhenHidden(true);
    stale_label->setSizePolicy(keeps_room);
    stale_label->hide();
    results_grid->addWidget(stale_label, int(RESULT_COUNT), 0, 1, 2,
                            Qt::AlignLeft | Qt::AlignVCenter);

    for (QWidget *row : { static_cast<QWidget *>(telescope), static_cast<QWidget *>(camera),
                          static_cast<QWidget *>(controls), static_cast<QWidget *>(output),
                          static_cast<QWidget *>(results) })
        column->addWidget(row);

    // The rules follow every write of their value, from the drop-down or from a profile.
    connect(&camera_type, &night::ObservableText::written, this, [this] { _update_fields(); });
    connect(&filter_type, &night::ObservableText::written, this, [this] { _filter_toggle(); });
}

void AstroCalculator::_update_fields()
{
    if (!iso_entry)
        return;
    const bool mono = camera_type.get() == QLatin1String(MONOCHROME);
    iso_entry->setEnabled(!mono);
    gain_entry->setEnabled(mono);
    offset_entry->setEnabled(mono);
}

void AstroCalculator::_filter_toggle()
{
    if (filter_entry)
        filter_entry->setEnabled(filter_type.get() != QLatin1String(NO_FILTER));
}

QString AstroCalculator::_get(const QString &label) const
{
    for (const auto &[key, value] : vars) {
        if (key == label)
            return value->get();
    }
    return QString();
}

night::ObservableText *AstroCalculator::value_of(Field field)
{
    return const_cast<night::ObservableText *>(std::as_const(*this).value_of(field));
}

const night::ObservableText *AstroCalculator::value_of(Field field) const
{
    if (field < VAR_COUNT)
        return vars[field].second;
    switch (field) {
    case CAMERA_TYPE:
        return &camera_type;
    case ISO:
        return &iso_var;
    case GAIN:
        return &gain_var;
    case OFFSET:
        return &offset_var;
    case BORTLE:
        return &bortle_var;
    case BINNING:
        return &binning_var;
    case FILTER_TYPE:
        return &filter_type;
    case FILTER_BANDWIDTH:
        return &filter_bw;
    default:
        break;
    }
    return &seeing_var;
}

FormValues AstroCalculator::form_values() const
{
    FormValues form;
    for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
        const auto field = static_cast<Field>(i);
        form[field] = value_of(field)->get().toStdString();
    }
    return form;
}

ResultTexts AstroCalculator::result_texts() const
{
    ResultTexts texts;
    for (std::size_t i = 0; i < RESULT_COUNT; ++i)
        texts[i] = result_vars[i].second->get().toStdString();
    return texts;
}

bool AstroCalculator::calculate()
{
    const FormValues form = form_values();
    const Calculation result = exposcope::calculate(form);
    if (!result.ok) {
        // Results shown beside the input that failed are the earlier input's: marked so before
        // the box, which leaves them in sight.
        if (calculated_form)
            _mark_results(true);
        night::night_error(this, QStringLiteral("Error"), QString::fromStdString(result.error));
        return false;
    }
    _mark_results(false);
    for (std::size_t i = 0; i < RESULT_COUNT; ++i)
        result_vars[i].second->set(QString::fromStdString(result.results[i]));
    calculated_form = form;
    _show_results();
    return true;
}

void AstroCalculator::_mark_results(bool stale)
{
    results_stale = stale;
    if (!stale_label)
        return;
    stale_label->setVisible(stale);
    const QString colour
            = stale ? QStringLiteral("color: %1;").arg(QLatin1String(STALE_TEXT)) : QString();
    for (std::size_t i = 0; i < RESULT_COUNT; ++i) {
        QLabel *value = result_labels[i];
        value->setStyleSheet(colour);
        value->setAccessibleName(result_name(result_vars[i].first, value->text(), stale));
    }
}

void AstroCalculator::_show_results()
{
    if (!frame.scroll || result_labels.empty())
        return;
    if (QLayout *layout = frame.scroll->widget()->layout())
        layout->activate();
    // Down to the mark's line, so that a later mark is in sight with them.
    frame.scroll->show_span(result_labels.front(), stale_label);
}

QString AstroCalculator::output_file() const
{
    return resolve_output_path(out_path.get(), home_dir, dialog_dir);
}

void AstroCalculator::_dialog_left(const QString &chosen, const QString &shown_dir)
{
    const QString folder = chosen.isEmpty() ? shown_dir : QFileInfo(chosen).absolutePath();
    if (!folder.isEmpty())
        dialog_dir = folder;
}

namespace {

QByteArray bytes_of(const std::string &text)
{
    return QByteArray(text.data(), int(text.size()));
}

} // namespace

void AstroCalculator::save_profile()
{
    const FormValues form = form_values();
    night::FileDialogLeft left;
    const QString path = night::night_save_file_name(this, QStringLiteral("Save Profile"),
                                                     { QStringLiteral("JSON files (*.json)") },
                                                     QStringLiteral(".json"), dialog_dir, &left);
    _dialog_left(path, left.directory);
    if (path.isEmpty())
        return;
    QString error;
    try {
        if (velmora::write_file_atomic(path, bytes_of(profile_file_text(form)), &error)) {
            night::night_information(this, QStringLiteral("Saved"),
                                     QStringLiteral("Profile saved to ") + path);
            return;
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    night::night_error(this, QStringLiteral("Save Error"),
                       QStringLiteral("Cannot write %1: %2").arg(path, error));
}

void AstroCalculator::load_profile()
{
    night::FileDialogLeft left;
    const QString path = night::night_open_file_name(this, QStringLiteral("Load Profile"),
                                                     { QStringLiteral("JSON files (*.json)") },
                                                     QStringLiteral(".json"), dialog_dir, &left);
    _dialog_left(path, left.directory);
    if (path.isEmpty())
        return;
    // The file is read and parsed whole before any value is set.
    const ProfileLoad load = load_profile_file(path);
    if (!load.ok) {
        night::night_error(this, QStringLiteral("Load Error"), QString::fromStdString(load.error));
        return;
    }
    for (const auto &[field, text] : load.assignments)
        value_of(field)->set(QString::fromStdString(text));
    _update_fields();
    _filter_toggle();
    night::night_information(this, QStringLiteral("Loaded"),
                             QStringLiteral("Profile loaded from ") + path);
}

void AstroCalculator::browse_output()
{
    // No default extension for the dialog to add: the chosen file type's is added here.
    night::FileDialogLeft left;
    const QString path
            = night::night_save_file_name(this, QStringLiteral("Select Output File"),
                                          output_filters(), QString(), dialog_dir, &left);
    _dialog_left(path, left.directory);
    if (path.isEmpty())
        return;
    const QString filter = left.filter.isEmpty() ? output_filters().first() : left.filter;
    out_path.set(with_extension(path, filter_extension(filter.toStdString())));
}

void AstroCalculator::save_results()
{
    const QString path = output_file();
    if (path.isEmpty()) {
        night::night_warning(this, QStringLiteral("No Output File"),
                             QStringLiteral("Specify an output file path."));
        return;
    }
    const std::optional<ExportFormat> format = export_format(path.toStdString());
    if (!format) {
        night::night_error(this, QStringLiteral("Save Error"),
                           QString::fromLatin1(UNSUPPORTED_EXTENSION) + QStringLiteral(": ")
                                   + path);
        return;
    }
    // The results always belong to the inputs saved beside them: a form changed since the last
    // calculation (or never calculated) is calculated first, as "Calculate" does.
    if (calculated_form != form_values() && !calculate())
        return;
    const FormValues form = form_values();
    const ResultTexts results = result_texts();
    QString error;
    try {
        if (velmora::write_file_atomic(path, bytes_of(export_text(*format, form, results)),
                                       &error)) {
            night::night_information(this, QStringLiteral("Saved"),
                                     QStringLiteral("Results saved to ") + path);
            return;
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    night::night_error(this, QStringLiteral("Save Error"),
                       QStringLiteral("Cannot write %1: %2").arg(path, error));
}

void AstroCalculator::minimize_to_dock(const QString &title)
{
    night::minimize_to_dock(this, dock_bar, DOCK, title);
}

} // namespace velmora::exposcope
