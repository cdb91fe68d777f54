#pragma once

#include <QAccessible>
#include <QString>
#include <functional>

class QWidget;

// Keyboard and screen-reader use for every screen of the application, in one place:
// - a focus ring in the accent around the focused control, shown while the keyboard is in use (Tab, arrows,
//   Escape) and hidden after a mouse press, drawn over the control so that style-sheet buttons and painted
//   widgets get the same ring;
// - Return activates the focused button, as Space does;
// - an icon-only button without a name of its own is named by its tooltip;
// - a scroll area is no tab stop of its own (the controls inside it are);
// - accessible interfaces for the painted widgets. A widget class opts in with a read-only Q_PROPERTY
//   `a11yText` (what the eye reads), for a gauge `a11yValue` (0..1), for a toggle `a11yChecked` (bool), and may
//   name its role with Q_CLASSINFO("a11yRole", "text" | "progress" | "timer" | "button").
namespace a11y {

// Installs all of the above on the running application; calling it again does nothing.
void install();

// The role a screen reader is given for a widget whose Qt class implies another one (the destinations of a
// navigation bar are tabs, not check boxes; a chip that only shows a value is static text). Set it before the
// widget is first shown. Qt's own interfaces answer for Qt's classes, so the widget must be of a class of ours
// (with Q_OBJECT), as the kit's chips and the shell's nav items are.
void setRole(QWidget* widget, QAccessible::Role role);

// Tells a listening screen reader that the widget's name changed (a timer's phase); nothing when none listens.
void announce(QWidget* widget);
// Also hands every announcement to a listener (tests and tools, where no screen reader runs); none: null.
void setAnnouncementListener(std::function<void(QWidget*)> listener);

// Marks a row that opens in place as open or closed, for a screen reader.
void setExpanded(QWidget* widget, bool expanded);

// The widget the focus ring is drawn on, or null while it is hidden.
QWidget* ringTarget();

// How the ring follows a widget's shape: its corner radius (negative: a circle), and an inset from its edges.
void setRingShape(QWidget* widget, int radius, int inset = 0);

} // namespace a11y
