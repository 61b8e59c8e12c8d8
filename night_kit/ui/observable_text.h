#pragma once

// A text value held for a form control. Every write notifies the observers, also a write of the
// text already held, so that rules hung on a value (enable a field, redraw a label) run whenever
// code or the user sets it.

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;

namespace velmora::night {

class ObservableText : public QObject
{
    Q_OBJECT
public:
    explicit ObservableText(const QString &text = QString(), QObject *parent = nullptr);

    QString get() const { return _text; }
    // Stores `text` and emits written(), whether or not it changed.
    void set(const QString &text);

signals:
    void written(const QString &text);

private:
    QString _text;
};

// Two-way binding: the entry shows the value now and after every write; every other change of
// the entry's text (typing, or code and assistive tools setting it) writes the value once.
// A write of the text the entry already shows leaves its cursor and selection alone.
void bind_entry(QLineEdit *entry, ObservableText *value);

// One-way binding: the label shows the value now and after every write.
void bind_label(QLabel *label, ObservableText *value);

} // namespace velmora::night
