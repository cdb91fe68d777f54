#pragma once

// Checks of how a screen is laid out, shared by the screens' tests: drop-downs whose lists are cut short,
// controls under a floating button, texts past the window's edge, controls that move.
#include "Settle.h"
#include "widgets/ElidedComboBox.h"
#include "widgets/Page.h"
#include "widgets/SubTabBar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QTest>
#include <QToolButton>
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

// The shown drop-downs under root that cannot show one of their choices whole at their width (the choice is
// shortened with "…"), each with the first such choice. Leaves every drop-down on the choice it was on.
inline QStringList shortenedDropDowns(QWidget* root)
{
    QStringList out;
    for (ElidedComboBox* box : root->findChildren<ElidedComboBox*>()) {
        if (!box->isVisible())
            continue;
        const QSignalBlocker quiet(box);
        const int was = box->currentIndex();
        for (int i = 0; i < box->count(); ++i) {
            box->setCurrentIndex(i);
            if (box->shownText() != box->currentText()) {
                out << nameOf(box) + QStringLiteral(" (%1 wide): \"%2\"").arg(box->width()).arg(box->currentText());
                break;
            }
        }
        box->setCurrentIndex(was);
    }
    return out;
}

// What keeps a sub-tab out of reach: a tab that shows no label, one the arrow keys do not bring whole into view,
// one the pointer cannot reach with the bar's scroll buttons and a click. Leaves the bar on the tab it was on.
inline QStringList subTabsOutOfReach(SubTabBar* bar)
{
    QStringList out;
    const int start = bar->currentIndex();
    auto whole = [bar](int i) {
        const QRect r = bar->tabRect(i);
        return bar->shownPart(i) == r && r.left() >= 0 && r.right() < bar->width();
    };
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&")) != bar->titles().value(i) ||
            bar->tabIcon(i).isNull())
            out << QStringLiteral("tab %1 shows \"%2\", not its label and icon").arg(i).arg(bar->tabText(i));

    bar->setCurrentIndex(0);
    bar->setFocus();
    settle();
    for (int i = 0; i < bar->count(); ++i) {
        if (i > 0)
            QTest::keyClick(bar, Qt::Key_Right);
        settle();
        if (bar->currentIndex() != i)
            out << QStringLiteral("the arrow key does not reach tab %1").arg(i);
        else if (!whole(i))
            out << QStringLiteral("tab %1, chosen by key, is not wholly in view").arg(i);
    }

    bar->setCurrentIndex(0);
    settle();
    QToolButton* forward = bar->findChild<QToolButton*>(QStringLiteral("ScrollRightButton"));
    for (int i = 0; i < bar->count(); ++i) {
        for (int clicks = 0; !whole(i) && forward && forward->isVisible() && forward->isEnabled() && clicks < 50;
             ++clicks) {
            QTest::mouseClick(forward, Qt::LeftButton);
            settle();
        }
        if (!whole(i)) {
            out << QStringLiteral("tab %1 cannot be scrolled into view").arg(i);
            continue;
        }
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        settle();
        if (bar->currentIndex() != i)
            out << QStringLiteral("a click on tab %1 does not choose it").arg(i);
    }
    bar->setCurrentIndex(start);
    settle();
    return out;
}

} // namespace layout
