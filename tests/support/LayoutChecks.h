#pragma once

// Checks of how a screen is laid out, shared by the screens' tests: drop-downs whose lists are cut short,
// controls under a floating button, texts past the window's edge, controls that move.
#include "Settle.h"
#include "widgets/Page.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace layout {


inline QString nameOf(const QWidget* w)
{
    QString name = w->accessibleName();
    if (name.isEmpty())
        name = w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); name.isEmpty() && b)
        name = b->text();
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + name;
}

// The rows an open drop-down's list shows whole.
inline int rowsShown(QComboBox* box)
{
    QAbstractItemView* view = box->view();
    const int room = view->viewport()->height();
    int used = 0;
    int rows = 0;
    for (int i = 0; i < box->count(); ++i) {
        used += view->sizeHintForRow(i);
        if (used > room)
            break;
        ++rows;
    }
    return rows;
}

// Every drop-down under root that is shown, opened: those whose list shows fewer rows whole than it has (up to
// ten).
inline QStringList cutDropDowns(QWidget* root)
{
    QStringList cut;
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        if (!box->isVisible() || !box->isEnabled() || box->count() == 0)
            continue;
        box->showPopup();
        settle();
        const int rows = rowsShown(box);
        if (rows < std::min(box->count(), 10))
            cut << nameOf(box) + QStringLiteral(": %1 of %2 rows").arg(rows).arg(box->count());
        box->hidePopup();
        settle();
    }
    return cut;
}

// The controls under the page's floating button, with each scroll area of the body at its top, middle and end.
inline QStringList coveredByFloatingButton(Page* page)
{
    QStringList covered;
    QWidget* fab = page->floatingButton();
    if (!fab || !fab->isVisible())
        return covered;
    const QRect button(fab->mapTo(page, QPoint(0, 0)), fab->size());
    settle(); // a body replaced (a reload, another language) goes first
    for (const double at : {0.0, 0.5, 1.0}) {
        QList<QPointer<QAbstractScrollArea>> areas;
        for (QAbstractScrollArea* area : page->body()->findChildren<QAbstractScrollArea*>())
            areas << area;
        if (auto* self = qobject_cast<QAbstractScrollArea*>(page->body()))
            areas << self;
        for (const QPointer<QAbstractScrollArea>& area : areas) {
            if (!area)
                continue;
            QScrollBar* bar = area->verticalScrollBar();
            bar->setValue(bar->minimum() + qRound(at * (bar->maximum() - bar->minimum())));
        }
        settle();
        for (QWidget* w : page->body()->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus)
                continue;
            const QRegion seen = w->visibleRegion().translated(w->mapTo(page, QPoint(0, 0)));
            if (seen.intersects(button))
                covered << nameOf(w);
        }
    }
    covered.removeDuplicates();
    return covered;
}

// The shown widgets under root that reach past the right edge of the window.
inline QStringList pastTheEdge(QWidget* root)
{
    QStringList out;
    QWidget* window = root->window();
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->width() <= 0 || qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
            continue;
        // A widget inside a scroll area that scrolls sideways (a row of chips) is in reach by scrolling.
        bool sideways = false;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && area->horizontalScrollBar()->maximum() > 0)
                sideways = true;
        if (sideways)
            continue;
        const int right = w->mapTo(window, QPoint(w->width(), 0)).x();
        if (right > window->width())
            out << nameOf(w) + QStringLiteral(" ends at %1").arg(right);
    }
    return out;
}

// Where the shown controls under root (whatever takes the focus) stand in the window, top to bottom: two of
// these lists differ when an edit moved a control, even one that was built anew.
inline QList<QPoint> controlSpots(QWidget* root)
{
    QList<QPoint> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractScrollArea*>(w))
            continue;
        out << w->mapTo(w->window(), QPoint(0, 0));
    }
    std::sort(out.begin(), out.end(),
              [](const QPoint& a, const QPoint& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    return out;
}

} // namespace layout
