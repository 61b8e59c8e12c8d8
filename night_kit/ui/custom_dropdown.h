#pragma once

// CustomDropdown: a drop-down list of texts bound to an observable text value. Closed, it is a
// ringed frame showing the value and an arrow "▼"; a press on either toggles a borderless pop-up
// list under it. Releasing the button on a row writes that row into the value and closes.
// By keyboard, as any combo box: Tab reaches the control, Space, Alt+Down or F4 opens the list,
// the arrow keys move in it and Return picks; Escape closes it without a pick and Tab (or
// Shift+Tab) closes it and moves the focus on. The list opens with the value shown highlighted
// and in view, a night scroll bar where rows lie beyond its end, inside a 1-pixel outline in the
// text colour, and inside the screen's work area (above the control where there is no room
// under it). With the focus the control's outline is 2 pixels wide, the kit's focus mark.
// Assistive tools meet it as a combo box named after its label and the value it shows.
//
// DropdownOptions give its colours and measures. With a modal pop-up the list is always on top,
// the program's other windows get no pointer input while it is open and a press on the control
// does nothing; otherwise a press on the control closes it.
// Either closes when the pop-up loses the keyboard focus to another program, and goes with the
// control when that is destroyed.

#include <QFrame>
#include <QListWidget>
#include <QMargins>
#include <QPointer>
#include <QStringList>

class QLabel;

namespace velmora::night {

class ObservableText;

struct DropdownOptions
{
    const char *background = nullptr; // "#rrggbb"
    const char *text = nullptr;
    bool fixed_width_label = false; // the text label `width` characters wide; else it stretches
    QMargins text_margins; // around the text label's text
    QMargins arrow_margins; // around the arrow
    int popup_min_width = 0; // the pop-up is as wide as the control, at least this
    int row_height = 0; // of one row, for the pop-up's height
    bool modal = false;
};

class CustomDropdown : public QFrame
{
    Q_OBJECT
public:
    // `variable` is shared, not copied; it must outlive the control. `width` (in characters) is
    // used by a fixed-width label only.
    CustomDropdown(QWidget *parent, ObservableText *variable, const QStringList &choices,
                   const DropdownOptions &options, int width = 24);
    ~CustomDropdown() override;

    // Toggle, open, pick and close of the list. Closing the list never closes the control, and
    // a pick writes the value before the list closes. toggle, open and on_pick are the same
    // operations under their second names, which code of a modal drop-down uses.
    void toggle_list();
    void open_list();
    void on_select();
    void close_list();
    void toggle() { toggle_list(); }
    void open() { open_list(); }
    void on_pick() { on_select(); }

    bool is_open() const { return _list != nullptr; }
    const DropdownOptions &options() const { return _options; }
    QStringList choices() const { return _choices; }
    ObservableText *variable() const { return _variable; }
    QLabel *text_label() const { return _text_label; }
    QLabel *arrow_label() const { return _arrow_label; }
    // While open: the pop-up window and its list; null while closed.
    QWidget *popup() const { return _popup; }
    QListWidget *list() const { return _list; }

signals:
    // The list has just opened (a tool tip of the control may hide on it).
    void popup_opened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void popup_deactivated();
    void _leave_list(bool forward);
    QRect _mark_rect() const; // the focus mark's inner pixel ring

    ObservableText *_variable;
    QStringList _choices;
    DropdownOptions _options;
    QLabel *_text_label = nullptr;
    QLabel *_arrow_label = nullptr;
    QPointer<QWidget> _popup;
    QPointer<QListWidget> _list;
};

} // namespace velmora::night
