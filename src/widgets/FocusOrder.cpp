#include "widgets/FocusOrder.h"

#include "widgets/Access.h"
#include "widgets/AccessInterfaces.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabBar>
#include <QTextEdit>
#include <functional>

namespace a11y::detail {

ChoiceGroup* groupOf(const QWidget* w)
{
    return dynamic_cast<ChoiceGroup*>(w->property(groupProperty).value<QObject*>());
}

bool takesTab(const QWidget* w)
{
    return w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->isWindow();
}

} // namespace a11y::detail

using namespace a11y::detail;

namespace {

// Widgets that are one stop however many widgets they are made of; what is inside is their own business.
bool isWhole(const QWidget* w)
{
    // A widget that hands its focus to a part of its own is one stop; a scroll area's viewport hands it up to
    // the area, and what it shows is walked.
    const QWidget* proxy = w->focusProxy();
    return (proxy && !proxy->isAncestorOf(w)) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QAbstractSlider*>(w);
}

// The child widgets in the order their layouts place them, then those that stand outside any layout (an
// overlay, a floating button) in the order they were made.
QList<QWidget*> orderedChildren(const QWidget* w)
{
    QList<QWidget*> out;
    QSet<const QWidget*> seen;
    std::function<void(QLayout*)> walk = [&](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QWidget* c = item->widget()) {
                if (c->parentWidget() == w && !seen.contains(c)) {
                    seen.insert(c);
                    out << c;
                }
            } else if (QLayout* inner = item->layout()) {
                walk(inner);
            }
        }
    };
    if (QLayout* layout = w->layout())
        walk(layout);
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (c && !seen.contains(c))
            out << c;
    }
    return out;
}

// The tab stops under a root in reading order. A choice group stands once, where its first button stands, as
// its focused, else last focused, else chosen, else first button. where: for every widget walked, the number
// of stops before it.
struct Stops
{
    QList<QWidget*> list;
    QHash<const QWidget*, int> where;
    QHash<const ChoiceGroup*, int> groups; // a group's place in the list
};

QAbstractButton* groupStop(ChoiceGroup* g)
{
    QAbstractButton* first = nullptr;
    QAbstractButton* checked = nullptr;
    QWidget* focus = QApplication::focusWidget();
    for (const QPointer<QAbstractButton>& m : std::as_const(g->members)) {
        if (!m || !m->isVisible() || !takesTab(m))
            continue;
        if (m == focus)
            return m;
        if (!first)
            first = m;
        if (!checked && m->isChecked())
            checked = m;
    }
    if (g->last && g->last->isVisible() && takesTab(g->last))
        return g->last;
    return checked ? checked : first;
}

void collect(QWidget* root, Stops& out)
{
    for (QWidget* c : orderedChildren(root)) {
        if (c->isWindow() || c->isHidden() || !c->isVisible() || c->property(inertProperty).toBool())
            continue;
        out.where.insert(c, int(out.list.size()));
        if (dynamic_cast<a11y::TabContainer*>(c)) {
            out.list << c; // it answers for what is inside it
            continue;
        }
        if (ChoiceGroup* g = groupOf(c)) {
            if (!out.groups.contains(g)) {
                if (QAbstractButton* stop = groupStop(g)) {
                    out.groups.insert(g, int(out.list.size()));
                    out.list << stop;
                }
            }
        } else if (takesTab(c)) {
            out.list << c;
        }
        if (!isWhole(c)) {
            collect(c, out);
        } else if (qobject_cast<QLineEdit*>(c)) {
            // A field's own button that takes the focus (show the password) follows the field.
            for (QObject* o : c->children())
                if (auto* b = qobject_cast<QAbstractButton*>(o); b && b->isVisible() && takesTab(b))
                    out.list << b;
        }
    }
}

Stops stopsOf(QWidget* root)
{
    Stops s;
    collect(root, s);
    return s;
}

// The control the focus goes to for the stop at `from` going forward or back: the stop itself, or a container's
// first or last stop; a container that holds none is passed over. Null when no stop has a control.
QWidget* controlFrom(const Stops& stops, int from, bool forward)
{
    const int n = int(stops.list.size());
    for (int k = 0; k < n; ++k) {
        QWidget* stop = stops.list[((from + (forward ? k : -k)) % n + n) % n];
        auto* container = dynamic_cast<a11y::TabContainer*>(stop);
        if (!container)
            return stop;
        if (QWidget* entry = container->tabEntry(forward))
            return entry;
    }
    return nullptr;
}

} // namespace

namespace a11y::detail {

bool tabFrom(QWidget* focus, const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
        return false;
    const bool forward = event->key() == Qt::Key_Tab && mods == Qt::NoModifier;
    QWidget* window = focus ? focus->window() : QApplication::activeWindow();
    if (!window || window->windowType() == Qt::Popup)
        return false;
    if (focus) {
        if (auto* edit = qobject_cast<QTextEdit*>(focus); edit && !edit->tabChangesFocus())
            return false;
        if (auto* edit = qobject_cast<QPlainTextEdit*>(focus); edit && !edit->tabChangesFocus())
            return false;
        if (auto* view = qobject_cast<QAbstractItemView*>(focus); view && view->tabKeyNavigation())
            return false;
    }
    const Stops stops = stopsOf(window);
    const int n = int(stops.list.size());
    if (n == 0)
        return false;
    // Where the focus stands: a stop, inside one (a field's own parts), in a group, or between stops.
    int at = -1;
    bool between = true;
    for (QWidget* w = focus; w && w != window; w = w->parentWidget()) {
        if (const int i = int(stops.list.indexOf(w)); i >= 0) {
            at = i;
            between = false;
            break;
        }
        if (ChoiceGroup* g = groupOf(w); g && stops.groups.contains(g)) {
            at = stops.groups.value(g);
            between = false;
            break;
        }
        if (stops.where.contains(w)) {
            at = stops.where.value(w);
            break;
        }
    }
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (at >= 0 && !between) {
        if (auto* container = dynamic_cast<a11y::TabContainer*>(stops.list[at])) {
            if (QWidget* inside = container->tabWithin(focus, forward)) {
                userMove(inside, reason);
                return true;
            }
        }
    }
    int next;
    if (at < 0)
        next = forward ? 0 : n - 1;
    else if (between)
        next = forward ? at % n : (at - 1 + n) % n;
    else
        next = (at + (forward ? 1 : -1) + n) % n;
    QWidget* to = controlFrom(stops, next, forward);
    if (to && to != focus)
        userMove(to, reason);
    return true;
}

bool arrowInGroup(QWidget* focus, int key)
{
    ChoiceGroup* g = focus ? groupOf(focus) : nullptr;
    if (!g)
        return false;
    QList<QAbstractButton*> shown;
    for (const QPointer<QAbstractButton>& m : std::as_const(g->members))
        if (m && m->isVisible() && takesTab(m))
            shown << m;
    const int at = int(shown.indexOf(qobject_cast<QAbstractButton*>(focus)));
    if (at < 0 || shown.size() < 2)
        return at >= 0;
    const bool rtl = focus->layoutDirection() == Qt::RightToLeft;
    int to = at;
    switch (key) {
    case Qt::Key_Left:
        to = rtl ? at + 1 : at - 1;
        break;
    case Qt::Key_Right:
        to = rtl ? at - 1 : at + 1;
        break;
    case Qt::Key_Up:
        to = at - 1;
        break;
    case Qt::Key_Down:
        to = at + 1;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = int(shown.size()) - 1;
        break;
    default:
        return false;
    }
    to = (to + int(shown.size())) % int(shown.size());
    userMove(shown[to], Qt::TabFocusReason);
    return true;
}

} // namespace a11y::detail

namespace a11y {

void setChoiceGroup(const QList<QAbstractButton*>& buttons, Choice kind)
{
    if (buttons.isEmpty())
        return;
    QObject* holder = buttons.first()->parentWidget() ? static_cast<QObject*>(buttons.first()->parentWidget())
                                                      : static_cast<QObject*>(buttons.first());
    auto* group = new ChoiceGroup(holder, kind == Choice::Many);
    for (QAbstractButton* b : buttons) {
        if (ChoiceGroup* old = groupOf(b))
            old->members.removeAll(b);
        group->members << b;
        b->setProperty(groupProperty, QVariant::fromValue<QObject*>(group));
        renewInterface(b);
    }
}

void setToggle(QAbstractButton* button)
{
    setChoiceGroup({button}, Choice::Many);
}

void setInert(QWidget* widget, bool inert)
{
    if (widget->property(inertProperty).toBool() == inert)
        return;
    widget->setProperty(inertProperty, inert);
    if (QWidget* parent = widget->parentWidget(); parent && !parent->property(holdsInertProperty).toBool()) {
        parent->setProperty(holdsInertProperty, true);
        renewInterface(parent);
    }
    if (QAccessible::isActive()) {
        if (QWidget* parent = widget->parentWidget()) {
            QAccessibleEvent event(parent, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&event);
        }
    }
}

bool isInert(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(inertProperty).toBool())
            return true;
    return false;
}

QWidget* firstControl(QWidget* area)
{
    if (!area || !area->isVisible())
        return nullptr;
    const Stops s = stopsOf(area);
    return s.list.isEmpty() ? nullptr : controlFrom(s, 0, true);
}

} // namespace a11y
