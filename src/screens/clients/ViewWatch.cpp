/*
 * Follows a widget's place inside its nearest scroll area. attach() hooks the scroll bar, the
 * viewport and the parents in between, and each movement calls the given callback, which can then
 * ask inView() or nearView(). The watcher is a child of the widget and goes with it.
 */
#include "screens/clients/ViewWatch.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

ViewWatch::ViewWatch(QWidget* widget, std::function<void()> changed)
    : QObject(widget)
    , m_widget(widget)
    , m_changed(std::move(changed))
{}

void ViewWatch::attach()
{
    // If no scroll area was found, m_area is still null and a later call searches again.
    if (m_area)
        return;
    for (QWidget* w = m_widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            m_area = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_changed(); });
            m_port = area->viewport();
            area->viewport()->installEventFilter(this);
            break;
        }
    }
    if (!m_area)
        return;
    // The parents between the widget and the scrolled page; the page itself moves as it scrolls, which the
    // scroll bar tells.
    for (QWidget* w = m_widget->parentWidget(); w && w->parentWidget() && w->parentWidget() != m_area->viewport();
         w = w->parentWidget())
        w->installEventFilter(this);
}

QRect ViewWatch::inView() const
{
    if (!m_area || !m_area->viewport())
        return m_widget->rect();
    const QWidget* port = m_area->viewport();
    // A widget whose top lies 300 above a 400-high viewport gets y 300, height 400. The result
    // isn't clipped to the widget; nearView() makes it y -100, height 1200.
    return QRect(m_widget->mapFrom(port, QPoint(0, 0)), port->size());
}

QRect ViewWatch::nearView() const
{
    const QRect seen = inView();
    if (!m_area)
        return seen;
    return seen.adjusted(0, -seen.height(), 0, seen.height());
}

void ViewWatch::nearSoon(std::function<void()> turn)
{
    if (m_nearQueued)
        return;
    m_nearQueued = true;
    QTimer::singleShot(0, this, [this, turn = std::move(turn)] {
        // Cleared before the turn runs, so the turn can queue the next one. Requests made while
        // one waits are dropped with their function.
        m_nearQueued = false;
        turn();
    });
}

QScrollArea* ViewWatch::scrollArea() const
{
    return qobject_cast<QScrollArea*>(m_area.data());
}

bool ViewWatch::eventFilter(QObject* watched, QEvent* event)
{
    const bool port = m_port && watched == m_port.data();
    if ((port && event->type() == QEvent::Resize) || (!port && event->type() == QEvent::Move))
        m_changed();
    return QObject::eventFilter(watched, event);
}

void putInOrder(QWidget* widget, qsizetype index, qsizetype count, const std::function<QWidget*(qsizetype)>& made)
{
    // The nearest made neighbours on either side are used; gaps are skipped.
    for (qsizetype j = index + 1; j < count; ++j) {
        if (QWidget* after = made(j)) {
            widget->stackUnder(after);
            break;
        }
    }
    for (qsizetype j = index - 1; j >= 0; --j) {
        if (QWidget* before = made(j)) {
            QWidget::setTabOrder(before, widget);
            break;
        }
    }
}
