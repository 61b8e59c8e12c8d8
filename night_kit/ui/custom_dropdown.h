#pragma once

// CustomDropdown: a drop-down list of texts bound to an observable text value. Closed, it is a
// ringed frame showing the value and an arrow "▼"; a press on either toggles a borderless pop-up
// list under it. Releasing the button on a row writes that row into the value and closes.
// By keyboard, as any combo box: Tab reaches the control, Space, Alt+Down or F4 opens the list,
// the arrow keys move in it and Return picks.
//
// Two variants:
//   Trailstop  black / "red", text label `width` characters wide, pop-up at least 260 pixels
//              wide with rows of 22, always on top and modal (the program's other windows get no
//              pointer input while it is open), Escape closes it.
//   Exposcope  BG / RED, the text label stretches, pop-up as wide as the control with rows of
//              20, not modal; Escape does nothing; a press on the control closes it.
// Either closes when the pop-up loses the keyboard focus to another program, and goes with the
// control when that is destroyed.

#include <QFrame>
#include <QListWidget>
#include <QPointer>
#include <QStringList>

class QLabel;

namespace velmora::night {

class ObservableText;

enum class DropdownVariant { Trailstop, Exposcope };

class CustomDropdown : public QFrame
{
    Q_OBJECT
public:
    static constexpr int TRAILSTOP_ROW_HEIGHT = 22;
    static constexpr int EXPOSCOPE_ROW_HEIGHT = 20;
    static constexpr int TRAILSTOP_MIN_WIDTH = 260;

    // `variable` is shared, not copied; it must outlive the control. `width` (in characters) is
    // used by the trailstop variant only.
    CustomDropdown(QWidget *parent, ObservableText *variable, const QStringList &choices,
                   DropdownVariant variant, int width = 24);
    ~CustomDropdown() override;

    // Toggle, open, pick and close of the list. Closing the list never closes the control, and
    // a pick writes the value before the list closes. toggle, open and on_pick are the same
    // operations under the names trailstop's code uses.
    void toggle_list();
    void open_list();
    void on_select();
    void close_list();
    void toggle() { toggle_list(); }
    void open() { open_list(); }
    void on_pick() { on_select(); }

    bool is_open() const { return m_list != nullptr; }
    DropdownVariant variant() const { return m_variant; }
    QStringList choices() const { return m_choices; }
    ObservableText *variable() const { return m_variable; }
    QLabel *text_label() const { return m_text_label; }
    QLabel *arrow_label() const { return m_arrow_label; }
    // While open: the pop-up window and its list; null while closed.
    QWidget *popup() const { return m_popup; }
    QListWidget *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void popup_deactivated();

    ObservableText *m_variable;
    QStringList m_choices;
    DropdownVariant m_variant;
    QLabel *m_text_label = nullptr;
    QLabel *m_arrow_label = nullptr;
    QPointer<QWidget> m_popup;
    QPointer<QListWidget> m_list;
};

} // namespace velmora::night
