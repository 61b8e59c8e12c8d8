#include "observable_text.h"

#include <QLabel>
#include <QLineEdit>

namespace velmora::night {

ObservableText::ObservableText(const QString &text, QObject *parent)
    : QObject(parent)
    , _text(text)
{ }

void ObservableText::set(const QString &text)
{
    _text = text;
    emit written(_text);
}

void bind_entry(QLineEdit *entry, ObservableText *value)
{
    entry->setText(value->get());
    QObject::connect(value, &ObservableText::written, entry, [entry](const QString &text) {
        if (entry->text() != text)
            entry->setText(text);
    });
    // Every change of the entry's text, typed or set by anything else (an assistive tool sets it
    // through its accessible interface); a change that the value itself made is not written back.
    QObject::connect(entry, &QLineEdit::textChanged, value, [value](const QString &text) {
        if (value->get() != text)
            value->set(text);
    });
}

void bind_label(QLabel *label, ObservableText *value)
{
    label->setText(value->get());
    QObject::connect(value, &ObservableText::written, label, &QLabel::setText);
}

} // namespace velmora::night
