/*
 * Describes two of the kit's controls to Qt's accessibility layer. Qt calls the installed factory
 * with an object, and the factory answers with a wrapper for a kit control or null for anything
 * else, which leaves that object to Qt's other factories. The wrappers keep no copies: names and
 * values are read from the widget at each query, and actions run the widget's own press() or
 * open_list().
 */
#include "night_access.h"

#include "custom_dropdown.h"
#include "observable_text.h"
#include "press_label.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace velmora::night {

namespace {

class PressLabelAccessible : public QAccessibleWidget
{
public:
    explicit PressLabelAccessible(PressLabel *label)
        : QAccessibleWidget(label, QAccessible::Button)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            // An accessible name set on the widget wins over its visible text. The cast holds
            // because the constructor takes only a PressLabel.
            return name.isEmpty() ? static_cast<QLabel *>(widget())->text() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<PressLabel *>(widget())->press();
        else
            QAccessibleWidget::doAction(action);
    }
};

class DropdownAccessible : public QAccessibleWidget
{
public:
    explicit DropdownAccessible(CustomDropdown *dropdown)
        : QAccessibleWidget(dropdown, QAccessible::ComboBox)
    { }

    QString text(QAccessible::Text t) const override
    {
        const QString value = dropdown()->variable()->get();
        if (t == QAccessible::Value)
            return value;
        if (t == QAccessible::Name) {
            // "Seeing: 2.0", from a name "Seeing" or "Seeing:".
            QString name = widget()->accessibleName().trimmed();
            // A name made only of colons ends up empty here, and the value alone then serves as
            // the name.
            while (name.endsWith(QLatin1Char(':')))
                name.chop(1);
            return name.isEmpty() ? value : name + QStringLiteral(": ") + value;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList(showMenuAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        // Press opens the list as well, although actionNames() adds only the show-menu action.
        if (action == showMenuAction() || action == pressAction())
            dropdown()->open_list();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    CustomDropdown *dropdown() const { return static_cast<CustomDropdown *>(widget()); }
};

QAccessibleInterface *night_factory(const QString &, QObject *object)
{
    // qobject_cast also matches subclasses, so a control derived from either type gets the same
    // wrapper.
    if (auto *label = qobject_cast<PressLabel *>(object))
        return new PressLabelAccessible(label);
    if (auto *dropdown = qobject_cast<CustomDropdown *>(object))
        return new DropdownAccessible(dropdown);
    return nullptr;
}

} // namespace

void install_night_accessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(night_factory);
}

} // namespace velmora::night
