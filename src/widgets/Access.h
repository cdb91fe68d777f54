#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QList>
#include <QString>
#include <functional>

class QRect;
class QStyle;
class QWidget;

// Keyboard and screen-reader use for every screen of the application, in one place:
// - a focus ring in the accent around the focused control, shown while the keyboard is in use (Tab, arrows,
//   Escape) and hidden after a mouse press, drawn over the control so that style-sheet buttons and painted
//   widgets get the same ring; the style's own focus rectangle is never drawn;
// - Tab and Shift+Tab follow the order in which the widgets stand in their layouts (what the eye reads), also
//   after a screen rebuilt a part of itself; a choice group is one stop, the arrow keys move within it;
// - the focus stays on the same logical control when a screen rebuilds the one that had it (see setFocusKey);
// - Return activates the focused button, as Space does;
// - an icon-only button without a name of its own is named by its tooltip;
// - a scroll area is no tab stop of its own (the controls inside it are);
// - accessible interfaces for the painted widgets. A widget class opts in with a read-only Q_PROPERTY
//   `a11yText` (what the eye reads), for a gauge `a11yValue` (0..1), for a toggle `a11yChecked` (bool), for a
//   painted list `a11yItems` (QStringList, one text per item) with `a11yCurrent` (int, the item the keys are
//   on), for a painted table `a11yRows` (QVariantList of QStringList, the first row the column headings), and
//   may name its role with Q_CLASSINFO("a11yRole", "text" | "progress" | "timer" | "button" | "list" |
//   "table" | "chart" | "group"); a group's controls stay its children. A painted list tells a reader which item the
//   keys moved to with currentChanged().
namespace a11y {

// Installs all of the above on the running application; calling it again does nothing.
void install();

// The role a screen reader is given for a widget whose Qt class implies another one (the destinations of a
// navigation bar are tabs, not check boxes; a chip that only shows a value is static text). Set it before the
// widget is first shown. Qt's own interfaces answer for Qt's classes, so the widget must be of a class of ours
// (with Q_OBJECT), as the kit's chips and the shell's nav items are.
void setRole(QWidget* widget, QAccessible::Role role);

// Speaks a text (already translated) to a listening screen reader without moving the focus: the platform's
// announcement where Qt has one, else a name change of a status object of the source's window that readers
// treat as a live region. Nothing is sent while no reader listens; the listener hears every text.
void announce(QWidget* source, const QString& text);
// Also hands every announcement to a listener (tests and tools, where no screen reader runs); none: null.
void setAnnouncementListener(std::function<void(QWidget* source, const QString& text)> listener);

// Tells a reader that the keys moved to another item of a painted list (its a11yCurrent).
void currentChanged(QWidget* list);

// Marks a row that opens in place as open or closed, for a screen reader.
void setExpanded(QWidget* widget, bool expanded);

// Names a field by the caption shown with it ("Region"), not by what it holds. A drop-down reads its caption
// and its chosen item as its name ("Region, South"), the item also as its value, and tells a change of choice
// as a change of both, so a reader hears the choice where a platform passes no value on.
void setCaption(QWidget* field, const QString& caption);

// Buttons that stand together as one choice. One: a reader hears radio buttons, checked while chosen. Many:
// on/off toggles, checked while on (a checkable button that stands alone is one too). The group is a single
// tab stop (its focused, else chosen, else first button); the arrow keys, Home and End move within it, Space
// and Return choose. A button belongs to one group; setting a new group for it replaces the old one.
enum class Choice { One, Many };
void setChoiceGroup(const QList<QAbstractButton*>& buttons, Choice kind = Choice::One);
template <typename Button> void setChoiceGroup(const QList<Button*>& buttons, Choice kind = Choice::One)
{
    setChoiceGroup(QList<QAbstractButton*>(buttons.begin(), buttons.end()), kind);
}
// A single button that is on or off (a dose taken or not): a toggle button to a reader.
void setToggle(QAbstractButton* button);

// A button that shows a spinner in place of its label while its work runs: a reader keeps hearing its name (its
// label of before) and hears that it is busy. Call it once when the button is made, then at every change.
void setBusy(QAbstractButton* button, bool busy);

// A text that heads a page or a section: a reader hears it as a heading. It takes no Tab stop, but a page may
// name it as the control that takes the focus when it opens (Page::setFirstFocus), where it has no field.
void setHeading(QWidget* label);

// Takes a widget and everything in it out of the accessibility tree, or puts it back (the page behind an open
// sheet, which takes no input either).
void setInert(QWidget* widget, bool inert);
bool isInert(const QWidget* widget);

// The key that tells a rebuilt control from its siblings (a row's id). Without one, a control is known by its
// class, object name and place among the siblings like it.
void setFocusKey(QWidget* widget, const QString& key);

// Moves the focus for the user now (back to what opened a closed sheet): no rebuild then takes it elsewhere.
void moveFocus(QWidget* to, Qt::FocusReason reason = Qt::OtherFocusReason);

// Gives the focus to the control of that object name in the area as soon as it shows (the row an action added),
// unless the user moved the focus or typed meanwhile.
void focusWhenShown(QWidget* area, const QString& objectName);

// Gives the focus to the area's first control (or to preferred, when it can take it) once the area shows one:
// at once, or as soon as a control is shown in it (a page that is still loading), unless the user moved the
// focus or typed meanwhile. Until then the area itself holds the focus.
void focusFirst(QWidget* area, QWidget* preferred = nullptr);
// The same with the area's own choice of its first control, asked again as the area changes; none: not yet.
void focusFirst(QWidget* area, std::function<QWidget*()> choose);

// The first control of an area that the Tab key stops at, in reading order; null when it has none.
QWidget* firstControl(QWidget* area);

// A container that makes what it holds only as it comes near the view (a long list of cards) answers Tab and
// Shift+Tab inside itself: the keyboard order stops at it as at one place and asks it where the focus goes, so
// a part not made yet is still reached in its order. tabWithin: the stop after (next) or before `focus`, which
// is inside the container, made, placed and scrolled into view; null at the container's end, where the order
// goes on outside it. tabEntry: its first (next) or last stop, made and scrolled into view; null when it holds
// none.
class TabContainer
{
public:
    TabContainer() = default;
    TabContainer(const TabContainer&) = delete;
    TabContainer& operator=(const TabContainer&) = delete;
    virtual QWidget* tabWithin(QWidget* focus, bool next) = 0;
    virtual QWidget* tabEntry(bool next) = 0;

protected:
    ~TabContainer() = default;
};

// Scrolls every scroll area around the widget so that it, or the part of it given in its own coordinates, shows.
void scrollIntoView(QWidget* widget, const QRect& part);

// The application's style for a base style: the same, but without the style's own focus rectangle, whose place
// the kit's ring takes.
QStyle* withOwnFocus(QStyle* base);

// The widget the focus ring is drawn on, or null while it is hidden.
QWidget* ringTarget();

// How the ring follows a widget's shape: its corner radius (negative: a circle), and an inset from its edges.
void setRingShape(QWidget* widget, int radius, int inset = 0);

} // namespace a11y
