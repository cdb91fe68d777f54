#pragma once

#include <QAbstractButton>
#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

// The kit's keyboard order and focus keeping (see Access.h); only the kit's own sources include this header.
namespace a11y::detail {

// The buttons of one choice; the group lives as long as the widget that holds its first button.
class ChoiceGroup final : public QObject
{
    Q_DISABLE_COPY_MOVE(ChoiceGroup)

public:
    ChoiceGroup(QObject* parent, bool many)
        : QObject(parent)
    {
        setProperty("many", many);
    }

    QList<QPointer<QAbstractButton>> members;
    QPointer<QAbstractButton> last; // the member the focus was on last
};

// The choice group a button belongs to, or null.
ChoiceGroup* groupOf(const QWidget* w);

// Whether Tab may stop at the widget, visibility apart.
bool takesTab(const QWidget* w);

// Moves the focus for Tab or Shift+Tab to the next or previous control in reading order. False when the key is
// left to Qt: a field that takes Tab itself, a popup, a window without controls.
bool tabFrom(QWidget* focus, const QKeyEvent* event);

// Moves the focus within the choice group of the focused button for an arrow key, Home or End. False when the
// focus is in no group.
bool arrowInGroup(QWidget* focus, int key);

// Gives the focus for a key of the user's, so that the keeper knows it for the user's own move.
void userMove(QWidget* to, Qt::FocusReason reason);

// Takes the focus from a widget and leaves it nowhere, without telling a reader anything.
void clearFocusQuietly(QWidget* focused);

// The control that stands where `old` stood (the same place, object name or key) among what is shown now, as a
// rebuild made it again; null when there is none.
QWidget* sameControlAs(const QWidget* old);

// Starts keeping the focus where the work is: on the same logical control after a rebuild, and on an opened
// page's first control.
void installFocusKeeper();

} // namespace a11y::detail
