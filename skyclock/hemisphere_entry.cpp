#include "hemisphere_entry.h"

#include "ui/night_controls.h"
#include "ui/night_style.h"

#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

namespace velmora::sky {

namespace {

// What reaches the box other than by a key (a middle-click paste, a drop): one of its two letters
// in either case, shown in upper case. Empty is allowed on the way, as a programmatic clear()
// followed by insert() passes through it.
class HemisphereValidator : public QValidator
{
public:
    HemisphereValidator(QObject *parent, const QString &letters)
        : QValidator(parent)
        , _letters(letters)
    { }

    State validate(QString &input, int &pos) const override
    {
        input = input.trimmed().toUpper();
        pos = std::min(pos, static_cast<int>(input.size()));
        if (input.isEmpty())
            return Intermediate;
        return input.size() == 1 && _letters.contains(input.at(0)) ? Acceptable : Invalid;
    }

private:
    QString _letters;
};

} // namespace

HemisphereEntry::HemisphereEntry(QWidget *parent, const QString &axis, const QString &letters)
    : QLineEdit(parent)
    , _axis(axis)
    , _letters(letters)
{
    setFont(velmora::night::night_font(QStringLiteral("Helvetica"), 10, false));
    velmora::night::set_width_chars(this, 2);
    setValidator(new HemisphereValidator(this, letters));
    // Its editing menu would offer Cut, Delete and Paste, none of which leaves one letter.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Letters come as key presses, never as an input method's composed text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(this, &QLineEdit::textChanged, this, &HemisphereEntry::_name_after_text);
    setText(letters.left(1));
    _name_after_text();
}

void HemisphereEntry::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers held
            = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString typed = event->text().toUpper();
    if (held == Qt::NoModifier && typed.size() == 1 && typed.at(0).isPrint()) {
        // A letter of the box replaces the one shown, as typed by hand (textEdited, undo);
        // any other character is swallowed so that nothing else lands in the box.
        if (_letters.contains(typed.at(0))) {
            selectAll();
            insert(typed);
        }
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        QLineEdit::keyPressEvent(event); // returnPressed: the lookup
        return;
    default:
        break;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Deleting, pasting and moving the cursor have nothing to do in a one-letter box.
    event->ignore();
}

void HemisphereEntry::_name_after_text()
{
    setAccessibleName(_axis + QStringLiteral(" hemisphere: ") + text());
}

} // namespace velmora::sky
