/*
 * Turns a left-button release inside the area, or a first press of Space, Return or Enter, into
 * one signal, tapped(); a key held down does not repeat it.
 */
#include "widgets/ClickArea.h"

#include "widgets/Access.h"

#include <QKeyEvent>
#include <QMouseEvent>

ClickArea::ClickArea(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    a11y::setRingShape(this, 10);
}

void ClickArea::keyPressEvent(QKeyEvent* event)
{
    const bool activates = !event->isAutoRepeat() && (event->key() == Qt::Key_Space ||
                                                      event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    if (activates) {
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClickArea::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget that took the press also gets a release outside it, so dragging off the area
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}
