#pragma once

// The hemisphere box beside a latitude or a longitude: one letter of its two, never anything
// else. Typing either letter (lower case too) replaces the one shown; any other character is
// swallowed, Return looks up as in every field, and the remaining keys (deleting, pasting) are
// left to the window. Assistive tools hear it as "Latitude hemisphere: N".

#include <QLineEdit>
#include <QString>

namespace velmora::sky {

class HemisphereEntry : public QLineEdit
{
    Q_OBJECT
public:
    // `axis` names it ("Latitude"), `letters` holds its two letters in upper case ("NS"), the
    // first one shown.
    HemisphereEntry(QWidget *parent, const QString &axis, const QString &letters);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _name_after_text();

    QString _axis;
    QString _letters;
};

} // namespace velmora::sky
