#pragma once

// Night-safe replacements for the standard message boxes and file dialogs, which would show a
// bright window: each is a frameless modal dialog with a red ring and a title row of its own (a
// drag there moves it), black inside. Titles, texts, buttons, file types and default extensions
// are the callers'. Each call returns when its dialog is closed.

#include <QDialog>
#include <QStringList>

class QLabel;

namespace velmora::night {

// The frameless dialog: ring, title row, and a content area below.
class NightDialog : public QDialog
{
    Q_OBJECT
public:
    NightDialog(QWidget *parent, const QString &title);

    QWidget *content() const { return _content; }
    QLabel *title_label() const { return _title; }

private:
    QWidget *_content;
    QLabel *_title;
};

enum class MessageKind { Warning, Information, Error };

// A modal box with an icon, `text` and one "OK" button.
void night_message(QWidget *parent, MessageKind kind, const QString &title, const QString &text);
inline void night_warning(QWidget *parent, const QString &title, const QString &text)
{
    night_message(parent, MessageKind::Warning, title, text);
}
inline void night_information(QWidget *parent, const QString &title, const QString &text)
{
    night_message(parent, MessageKind::Information, title, text);
}
inline void night_error(QWidget *parent, const QString &title, const QString &text)
{
    night_message(parent, MessageKind::Error, title, text);
}

// How a file dialog was left: the file type chosen in it and the folder it showed when closed.
struct FileDialogLeft
{
    QString filter;
    QString directory;
};

// Qt's own file dialog inside a night dialog, opened in `directory`. `filters` in Qt's form
// ("JSON files (*.json)"), in the order shown; `default_extension` (".json" or "json") is added to
// a typed name that has none. Returns the chosen path, or an empty text when cancelled; `left`,
// when given, receives how the dialog was left, also when cancelled.
QString night_save_file_name(QWidget *parent, const QString &title, const QStringList &filters,
                             const QString &default_extension, const QString &directory = {},
                             FileDialogLeft *left = nullptr);
QString night_open_file_name(QWidget *parent, const QString &title, const QStringList &filters,
                             const QString &default_extension, const QString &directory = {},
                             FileDialogLeft *left = nullptr);

} // namespace velmora::night
