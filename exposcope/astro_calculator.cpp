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
    night::set_night_style(box, "InnerBox");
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

ExposcopeEnvironment ExposcopeEnvironment::from_system()
{
    ExposcopeEnvironment env;
    env.home_dir = QDir::homePath();
    env.dialog_dir = env.home_dir;
    return env;
}

AstroCalculator::AstroCalculator(ExposcopeEnvironment environment, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , _camera_type(text_of(DEFAULTS[CAMERA_TYPE]))
    , _iso_var(text_of(DEFAULTS[ISO]))
    , _gain_var(text_of(DEFAULTS[GAIN]))
    , _offset_var(text_of(DEFAULTS[OFFSET]))
    , _bortle_var(text_of(DEFAULTS[BORTLE]))
    , _binning_var(text_of(DEFAULTS[BINNING]))
    , _filter_type(text_of(DEFAULTS[FILTER_TYPE]))
    , _filter_bw(text_of(DEFAULTS[FILTER_BANDWIDTH]))
    , _seeing_var(text_of(DEFAULTS[SEEING]))
{
    setAttribute(Qt::WA_DeleteOnClose);
    hide();
    // Never drawn (the window has no system frame); task lists and scripts find it by it.
    setWindowTitle(QStringLiteral("exposcope"));
    for (std::size_t i = 0; i < VAR_COUNT; ++i)
        _vars.emplace_back(text_of(PROFILE_KEYS[i]),
                           new night::ObservableText(text_of(DEFAULTS[i]), this));
    for (const char *label : RESULT_LABELS)
        _result_vars.emplace_back(text_of(label), new night::ObservableText(QString(), this));
    _home_dir = environment.home_dir;
    _dialog_dir = environment.dialog_dir;
}

night::StartupWindows AstroCalculator::start()
{
    const QString splash
            = velmora::resource_path(velmora::program_base_dir(),
                                     { QStringLiteral("_internal"), QStringLiteral("splash.png") });
    // The form is built at the end of the minimum splash time, SPLASH_DURATION. Without a screen
    // to veil, the window is simply shown when it is built.
    return night::start_night_program(this, splash, STARTUP, [this] { show_main(); });
}

void AstroCalculator::show_main()
{
    if (_controls.frame.bar)
        return; // built once
    night::make_borderless(this);
    show();
    _controls.frame = night::make_night_frame(
            this, FRAME, [this] { minimize_to_dock(QStringLiteral("Exposure Calculator")); });
    auto *holder = new QVBoxLayout(_controls.frame.content);
    // The container's 10 pixels of inner space, below its caption.
    holder->setContentsMargins(10, 18, 10, 10);
    holder->setSpacing(0);
    auto *content = new night::NightPanel(_controls.frame.content, QColor(night::BLACK));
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
    Controls &c = _controls;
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
    const auto add_tip = [&c](QWidget *control, const QString &text) {
        c.tool_tips.push_back(new night::ToolTip(control, text, TOOL_TIP));
    };
    const auto dropdown = [](QWidget *box, night::ObservableText *value, const QStringList &list) {
        return new night::CustomDropdown(box, value, list, DROPDOWN);
    };

    // Telescope & Sensor.
    QGroupBox *telescope = inner_group(parent, "Telescope && Sensor");
    QGridLayout *telescope_grid = group_grid(telescope);
    for (std::size_t i = 0; i < VAR_COUNT; ++i) {
        QLineEdit *entry = night::make_night_entry(telescope, _vars[i].second);
        c.var_entries.push_back(entry);
        add_row(telescope_grid, int(i), FORM_LABELS[i], entry);
        add_tip(entry, QStringLiteral("Enter your ") + _vars[i].first.toLower());
    }

    QList<QLabel *> row_labels
            = telescope->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);

    // Camera & Sky Parameters.
    QGroupBox *camera = inner_group(parent, "Camera && Sky Parameters");
    QGridLayout *camera_grid = group_grid(camera);
    c.camera_dropdown = dropdown(camera, &_camera_type, choices_of(CAMERA_CHOICES));
    c.iso_entry = night::make_night_entry(camera, &_iso_var);
    c.gain_entry = night::make_night_entry(camera, &_gain_var);
    c.offset_entry = night::make_night_entry(camera, &_offset_var);
    c.bortle_dropdown = dropdown(camera, &_bortle_var, choices_of(BORTLE_CHOICES));
    c.binning_dropdown = dropdown(camera, &_binning_var, choices_of(BINNING_CHOICES));
    c.filter_dropdown = dropdown(camera, &_filter_type, choices_of(FILTER_CHOICES));
    c.filter_entry = night::make_night_entry(camera, &_filter_bw);
    c.seeing_dropdown = dropdown(camera, &_seeing_var, choices_of(SEEING_CHOICES));
    QWidget *const camera_controls[] = { c.camera_dropdown, c.iso_entry,       c.gain_entry,
                                         c.offset_entry,    c.bortle_dropdown, c.binning_dropdown,
                                         c.filter_dropdown, c.filter_entry,    c.seeing_dropdown };
    for (std::size_t i = 0; i < std::size(camera_controls); ++i)
        add_row(camera_grid, int(i), FORM_LABELS[CAMERA_TYPE + i], camera_controls[i]);
    add_tip(c.camera_dropdown, QStringLiteral("Select sensor type"));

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
    auto *control_row = new night::NightPanel(parent, QColor(night::BLACK));
    auto *control_grid = new QGridLayout(control_row);
    control_grid->setContentsMargins(0, 0, 0, 0);
    control_grid->setSpacing(0);
    c.load_button = night::_custom_button(
            control_row, QStringLiteral("Load Profile"), [this] { load_profile(); }, 0);
    c.save_profile_button = night::_custom_button(
            control_row, QStringLiteral("Save Profile"), [this] { save_profile(); }, 1);
    c.calculate_button = new QPushButton(QStringLiteral("Calculate"), control_row);
    night::set_night_style(c.calculate_button, "ActionButton");
    connect(c.calculate_button, &QPushButton::clicked, this, [this] { calculate(); });
    auto *calculate_holder = new QWidget(control_row);
    auto *calculate_layout = new QHBoxLayout(calculate_holder);
    calculate_layout->setContentsMargins(3, 0, 3, 0);
    calculate_layout->addStretch(1);
    calculate_layout->addWidget(c.calculate_button);
    control_grid->addWidget(calculate_holder, 0, 2);
    control_grid->setColumnStretch(2, 1);
    // The taller "Calculate" sets the row's height; the two bordered buttons keep their own, so
    // that their outline stays 1 pixel wide instead of stretching into a band.
    for (QPushButton *button : { c.load_button, c.save_profile_button })
        control_grid->setAlignment(button->parentWidget()->parentWidget(), Qt::AlignVCenter);

    // Output row.
    auto *output = new night::NightPanel(parent, QColor(night::BLACK));
    auto *output_grid = new QGridLayout(output);
    output_grid->setContentsMargins(0, 0, 0, 0);
    output_grid->setHorizontalSpacing(0);
    auto *out_label = new QLabel(QStringLiteral("Output File:"), output);
    out_label->setContentsMargins(5, 0, 5, 0);
    c.out_entry = night::make_night_entry(output, &_out_path);
    c.out_entry->setAccessibleName(spoken_name(out_label->text()));
    out_label->setBuddy(c.out_entry);
    auto *out_entry_holder = new QWidget(output);
    auto *out_entry_layout = new QHBoxLayout(out_entry_holder);
    out_entry_layout->setContentsMargins(5, 0, 5, 0);
    out_entry_layout->addWidget(c.out_entry);
    output_grid->addWidget(out_label, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    output_grid->addWidget(out_entry_holder, 0, 1);
    output_grid->setColumnStretch(1, 1);
    c.browse_button = night::_custom_button(
            output, QStringLiteral("Browse..."), [this] { browse_output(); }, 2);
    c.save_results_button = night::_custom_button(
            output, QStringLiteral("Save Results"), [this] { save_results(); }, 3);

    // Results & Estimates.
    QGroupBox *results = inner_group(parent, "Results && Estimates");
    QGridLayout *results_grid = group_grid(results);
    for (std::size_t i = 0; i < RESULT_COUNT; ++i) {
        auto *label = new QLabel(_result_vars[i].first + QLatin1Char(':'), results);
        auto *value = new ResultLabel(results);
        // Assistive tools read the label with the value, kept current.
        const QString name = _result_vars[i].first;
        value->setAccessibleName(result_name(name, value->text(), false));
        connect(_result_vars[i].second, &night::ObservableText::written, value,
                [this, value, name](const QString &text) {
                    value->show_value(text);
                    value->setAccessibleName(result_name(name, text, _results_stale));
                });
        c.result_labels.push_back(value);
        results_grid->addWidget(label, int(i), 0, Qt::AlignLeft | Qt::AlignVCenter);
        results_grid->addWidget(value, int(i), 1);
    }
    // Shown after a failed Calculate; hidden, its line stays empty so that nothing moves.
    c.stale_label = new QLabel(QStringLiteral("Results are for the earlier input"), results);
    QSizePolicy keeps_room = c.stale_label->sizePolicy();
    keeps_room.setRetainSizeWhenHidden(true);
    c.stale_label->setSizePolicy(keeps_room);
    c.stale_label->hide();
    results_grid->addWidget(c.stale_label, int(RESULT_COUNT), 0, 1, 2,
                            Qt::AlignLeft | Qt::AlignVCenter);

    for (QWidget *row : { static_cast<QWidget *>(telescope), static_cast<QWidget *>(camera),
                          static_cast<QWidget *>(control_row), static_cast<QWidget *>(output),
                          static_cast<QWidget *>(results) })
        column->addWidget(row);

    // The rules follow every write of their value, from the drop-down or from a profile.
    connect(&_camera_type, &night::ObservableText::written, this, [this] { _update_fields(); });
    connect(&_filter_type, &night::ObservableText::written, this, [this] { _filter_toggle(); });
}

void AstroCalculator::_update_fields()
{
    if (!_controls.iso_entry)
        return;
    const bool mono = _camera_type.get() == QLatin1String(MONOCHROME);
    _controls.iso_entry->setEnabled(!mono);
    _controls.gain_entry->setEnabled(mono);
    _controls.offset_entry->setEnabled(mono);
}

void AstroCalculator::_filter_toggle()
{
    if (_controls.filter_entry)
        _controls.filter_entry->setEnabled(_filter_type.get() != QLatin1String(NO_FILTER));
}

night::ObservableText *AstroCalculator::_value_of(Field field)
{
    return const_cast<night::ObservableText *>(std::as_const(*this)._value_of(field));
}

const night::ObservableText *AstroCalculator::_value_of(Field field) const
{
    if (field < VAR_COUNT)
        return _vars[field].second;
    switch (field) {
    case CAMERA_TYPE:
        return &_camera_type;
    case ISO:
        return &_iso_var;
    case GAIN:
        return &_gain_var;
    case OFFSET:
        return &_offset_var;
    case BORTLE:
        return &_bortle_var;
    case BINNING:
        return &_binning_var;
    case FILTER_TYPE:
        return &_filter_type;
    case FILTER_BANDWIDTH:
        return &_filter_bw;
    default:
        break;
    }
    return &_seeing_var;
}

FormValues AstroCalculator::form_values() const
{
    FormValues form;
    for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
        const auto field = static_cast<Field>(i);
        form[field] = _value_of(field)->get().toStdString();
    }
    return form;
}

ResultTexts AstroCalculator::result_texts() const
{
    ResultTexts texts;
    for (std::size_t i = 0; i < RESULT_COUNT; ++i)
        texts[i] = _result_vars[i].second->get().toStdString();
    return texts;
}

bool AstroCalculator::calculate()
{
    const FormValues form = form_values();
    const Calculation result = exposcope::calculate(form);
    if (!result.ok) {
        // Results shown beside the input that failed are the earlier input's: marked so before
        // the box, which leaves them in sight.
        if (_calculated_form)
            _mark_results(true);
        night::night_error(this, QStringLiteral("Error"), QString::fromStdString(result.error));
        return false;
    }
    _mark_results(false);
    for (std::size_t i = 0; i < RESULT_COUNT; ++i)
        _result_vars[i].second->set(QString::fromStdString(result.results[i]));
    _calculated_form = form;
    _show_results();
    return true;
}

void AstroCalculator::_mark_results(bool stale)
{
    _results_stale = stale;
    if (!_controls.stale_label)
        return;
    _controls.stale_label->setVisible(stale);
    const QString colour
            = stale ? QStringLiteral("color: %1;").arg(QLatin1String(STALE_TEXT)) : QString();
    for (std::size_t i = 0; i < RESULT_COUNT; ++i) {
        QLabel *value = _controls.result_labels[i];
        value->setStyleSheet(colour);
        value->setAccessibleName(result_name(_result_vars[i].first, value->text(), stale));
    }
}

void AstroCalculator::_show_results()
{
    if (!_controls.frame.scroll || _controls.result_labels.empty())
        return;
    if (QLayout *layout = _controls.frame.scroll->widget()->layout())
        layout->activate();
    // Down to the mark's line, so that a later mark is in sight with them.
    _controls.frame.scroll->show_span(_controls.result_labels.front(), _controls.stale_label);
}

QString AstroCalculator::_output_file() const
{
    return resolve_output_path(_out_path.get(), _home_dir, _dialog_dir);
}

void AstroCalculator::_dialog_left(const QString &chosen, const QString &shown_dir)
{
    const QString folder = chosen.isEmpty() ? shown_dir : QFileInfo(chosen).absolutePath();
    if (!folder.isEmpty())
        _dialog_dir = folder;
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
                                                     QStringLiteral(".json"), _dialog_dir, &left);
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
                                                     QStringLiteral(".json"), _dialog_dir, &left);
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
        _value_of(field)->set(QString::fromStdString(text));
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
                                          output_filters(), QString(), _dialog_dir, &left);
    _dialog_left(path, left.directory);
    if (path.isEmpty())
        return;
    const QString filter = left.filter.isEmpty() ? output_filters().first() : left.filter;
    _out_path.set(with_extension(path, filter_extension(filter.toStdString())));
}

void AstroCalculator::save_results()
{
    const QString path = _output_file();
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
    if (_calculated_form != form_values() && !calculate())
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
    night::minimize_to_dock(this, _controls.dock_bar, DOCK, title);
}

} // namespace velmora::exposcope
