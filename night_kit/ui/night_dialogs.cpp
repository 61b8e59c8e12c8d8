#include "night_dialogs.h"

#include "night_controls.h"
#include "night_style.h"
#include "title_drag.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSizeGrip>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace velmora::night {

namespace {

QColor text_colour()
{
    return QApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

// File and folder icons in the program's red.
class NightIconProvider : public QFileIconProvider
{
public:
    QIcon icon(IconType type) const override
    {
        return night_tinted_icon(QFileIconProvider::icon(type), text_colour());
    }
    QIcon icon(const QFileInfo &info) const override
    {
        return night_tinted_icon(QFileIconProvider::icon(info), text_colour());
    }
};

// The widest a message's text runs before it wraps, in pixels.
constexpr int MESSAGE_MAX_WIDTH = 480;

// `text` with a zero-width space after every character of each run between line-break
// opportunities that is wider than `width` (a long typed value), so that it wraps wherever the
// line ends; other text is left as it is.
QString with_break_points(const QString &text, const QFontMetrics &metrics, int width)
{
    const QChar zero_width_space(0x200B);
    QString out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    int start = 0;
    while (start < text.size()) {
        int end = finder.toNextBoundary();
        if (end < 0)
            end = text.size();
        const QString run = text.mid(start, end - start);
        if (metrics.horizontalAdvance(run) <= width) {
            out += run;
        } else {
            for (int i = 0; i < run.size(); ++i) {
                out += run.at(i);
                if (!run.at(i).isHighSurrogate() && i + 1 < run.size())
                    out += zero_width_space;
            }
        }
        start = end;
    }
    return out;
}

// A modal box with an icon, `text` and `buttons`; true when it was accepted (OK or Yes).
bool message_box(QWidget *parent, MessageKind kind, const QString &title, const QString &text,
                 QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton first);

// Qt's file dialog asks its own questions (replace a file? a typed name that does not exist) in
// standard message boxes with a window-manager frame, which is bright. These ask them in night
// boxes instead, with Qt's words, and go back to the file dialog on "No" as Qt does.
class NightFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        const QStringList files = selectedFiles();
        const QFileInfo info(files.isEmpty() ? QString() : files.first());
        if (!files.isEmpty() && !info.isDir()) {
            if (acceptMode() == AcceptSave && info.exists()) {
                const QString question
                        = QFileDialog::tr("%1 already exists.\nDo you want to replace it?");
                if (!message_box(window(), MessageKind::Warning, windowTitle(),
                                 question.arg(info.fileName()),
                                 QDialogButtonBox::Yes | QDialogButtonBox::No,
                                 QDialogButtonBox::No))
                    return;
            } else if (acceptMode() == AcceptOpen && fileMode() == ExistingFile && !info.exists()) {
                const QString warning = QFileDialog::tr(
                        "%1\nFile not found.\nPlease verify the correct file name was given.");
                message_box(window(), MessageKind::Warning, windowTitle(),
                            warning.arg(info.fileName()), QDialogButtonBox::Ok,
                            QDialogButtonBox::Ok);
                return;
            }
        }
        QFileDialog::accept();
    }
};

QString file_dialog(QWidget *parent, bool save, const QString &title, const QStringList &filters,
                    const QString &default_extension, const QString &directory,
                    FileDialogLeft *left)
{
    NightDialog box(parent, title);
    NightIconProvider icons;
    auto *files = new NightFileDialog(box.content(), title, directory);
    files->setWindowFlags(Qt::Widget); // lives inside the night dialog
    files->setOption(QFileDialog::DontUseNativeDialog);
    files->setOption(QFileDialog::DontConfirmOverwrite); // NightFileDialog asks instead
    files->setSizeGripEnabled(false); // the night dialog has the one grip
    files->setIconProvider(&icons);
    files->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    files->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    files->setNameFilters(filters);
    QString suffix = default_extension;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    files->setDefaultSuffix(suffix);
    box.content()->layout()->addWidget(files);
    QObject::connect(files, &QDialog::finished, &box, &QDialog::done);

    auto *grip_row = new QHBoxLayout;
    grip_row->addStretch(1);
    // A child of the content its row lays out: placed in the box's coordinates it would sit over
    // the file dialog's Cancel button.
    grip_row->addWidget(new QSizeGrip(box.content()), 0, Qt::AlignBottom | Qt::AlignRight);
    box.content()->layout()->addItem(grip_row);
    box.resize(720, 460);

    const bool accepted = box.exec() == QDialog::Accepted;
    if (left)
        *left = { files->selectedNameFilter(), files->directory().absolutePath() };
    if (!accepted)
        return QString();
    const QStringList chosen = files->selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace

NightDialog::NightDialog(QWidget *parent, const QString &title)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(title);
    setModal(true);
    const QColor red = text_colour();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *ring = new NightPanel(this, QColor(Qt::black), red, 2);
    outer->addWidget(ring);
    auto *column = new QVBoxLayout(ring);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new NightPanel(ring, QColor(Qt::black));
    auto *bar_row = new QHBoxLayout(bar);
    bar_row->setContentsMargins(8, 3, 8, 3);
    _title = new QLabel(title, bar);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    bar_row->addWidget(_title);
    auto *separator = new NightPanel(ring, red);
    separator->setFixedHeight(1);
    column->addWidget(bar);
    column->addWidget(separator);

    _content = new NightPanel(ring, QColor(Qt::black));
    auto *content_layout = new QVBoxLayout(_content);
    content_layout->setContentsMargins(10, 10, 10, 10);
    column->addWidget(_content, 1);

    auto *drag = new TitleDrag(this, DragMethod::ScreenDelta);
    drag->add_source(bar);
    drag->add_source(_title);
}

namespace {

bool message_box(QWidget *parent, MessageKind kind, const QString &title, const QString &text,
                 QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton first)
{
    NightDialog box(parent, title);
    QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
    if (kind == MessageKind::Warning)
        which = QStyle::SP_MessageBoxWarning;
    else if (kind == MessageKind::Error)
        which = QStyle::SP_MessageBoxCritical;

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *icon = new QLabel(box.content());
    icon->setObjectName(QStringLiteral("message_icon"));
    icon->setPixmap(box.style()->standardIcon(which, nullptr, &box).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto *label = new QLabel(box.content());
    label->setObjectName(QStringLiteral("message_text"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long texts fill lines of MESSAGE_MAX_WIDTH, a long unbroken value included.
    label->ensurePolished();
    label->setMinimumWidth(
            qBound(220, label->fontMetrics().horizontalAdvance(text), MESSAGE_MAX_WIDTH));
    label->setMaximumWidth(MESSAGE_MAX_WIDTH);
    label->setText(with_break_points(text, label->fontMetrics(), MESSAGE_MAX_WIDTH));
    row->addWidget(icon);
    row->addWidget(label, 1);

    auto *button_box = new QDialogButtonBox(buttons, box.content());
    QObject::connect(button_box, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(button_box, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto *layout = box.content()->layout();
    static_cast<QVBoxLayout *>(layout)->addLayout(row);
    layout->addWidget(button_box);
    if (QPushButton *button = button_box->button(first)) {
        button->setDefault(true);
        button->setFocus();
    }
    return box.exec() == QDialog::Accepted;
}

} // namespace

void night_message(QWidget *parent, MessageKind kind, const QString &title, const QString &text)
{
    message_box(parent, kind, title, text, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

QString night_save_file_name(QWidget *parent, const QString &title, const QStringList &filters,
                             const QString &default_extension, const QString &directory,
                             FileDialogLeft *left)
{
    return file_dialog(parent, true, title, filters, default_extension, directory, left);
}

QString night_open_file_name(QWidget *parent, const QString &title, const QStringList &filters,
                             const QString &default_extension, const QString &directory,
                             FileDialogLeft *left)
{
    return file_dialog(parent, false, title, filters, default_extension, directory, left);
}

} // namespace velmora::night
