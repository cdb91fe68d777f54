#include "widgets/Access.h"
#include "widgets/AccessInterfaces.h"
#include "widgets/FocusOrder.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <functional>

using namespace a11y::detail;

namespace {

constexpr char focusKeyProperty[] = "a11yFocusKey";
constexpr char scopeProperty[] = "a11yScope";
// How long a rebuild or a loading page may take before the focus it waits for is no longer given.
constexpr qint64 waitLimitMs = 15000;
// How long a control lost to a rebuild is waited for with the focus nowhere before the first control of what
// shows in its place takes it meanwhile.
constexpr int graceMs = 1500;

// Keys: how a control is found again among the widgets a rebuild made.

QString segmentOf(const QWidget* w)
{
    const QString head = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('|') + w->objectName();
    const QVariant own = w->property(focusKeyProperty);
    if (own.isValid())
        return head + QStringLiteral("|k:") + own.toString();
    int index = 0;
    if (const QObject* parent = w->parentWidget()) {
        for (const QObject* o : parent->children()) {
            if (o == w)
                break;
            const auto* s = qobject_cast<const QWidget*>(o);
            if (s && !s->isHidden() && !s->property(focusKeyProperty).isValid() && s->metaObject() == w->metaObject() &&
                s->objectName() == w->objectName())
                ++index;
        }
    }
    return head + QStringLiteral("|i:") + QString::number(index);
}

QStringList keyOf(const QWidget* w)
{
    QStringList key;
    for (; w && !w->isWindow(); w = w->parentWidget())
        key.prepend(segmentOf(w));
    return key;
}

struct Found
{
    QWidget* deepest = nullptr; // the deepest widget of the key that is still shown
    QWidget* control = nullptr; // the control itself, when it is there again
};

// A widget that shows with its parent or, new in a layout, in the next turn of the event loop: never hidden
// on purpose.
bool showsSoon(const QWidget* w)
{
    return !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) && !w->isWindow();
}

// `soon`: widgets that show in a moment count as shown.
Found find(QWidget* window, const QStringList& key, bool soon = false)
{
    Found f;
    f.deepest = window;
    QWidget* node = window;
    for (const QString& segment : key) {
        // class|name|k:key or class|name|i:index, as segmentOf() writes them.
        const int cut = int(segment.lastIndexOf(QLatin1Char('|')));
        const QStringView head = QStringView(segment).left(cut);
        const QStringView tail = QStringView(segment).mid(cut + 1);
        const bool byKey = tail.startsWith(u"k:");
        const int index = byKey ? -1 : tail.mid(2).toInt();
        QWidget* next = nullptr;
        int seen = 0;
        for (QObject* o : node->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            if (!c || (c->isHidden() && !(soon && showsSoon(c))))
                continue;
            const QString own = QString::fromLatin1(c->metaObject()->className()) + QLatin1Char('|') + c->objectName();
            if (own != head)
                continue;
            const QVariant k = c->property(focusKeyProperty);
            if (byKey) {
                if (k.isValid() && tail.mid(2) == k.toString()) {
                    next = c;
                    break;
                }
            } else if (!k.isValid() && seen++ == index) {
                next = c;
                break;
            }
        }
        if (!next || (!next->isVisible() && !(soon && showsSoon(next))))
            return f;
        node = next;
        f.deepest = node;
    }
    if (node != window && node->isEnabled())
        f.control = node;
    return f;
}

QWidget* scopeOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (p->property(scopeProperty).toBool() || p->isWindow())
            return p;
    return nullptr;
}

class FocusKeeper final : public QObject
{
public:
    FocusKeeper()
        : QObject(qApp)
    {
        qApp->installEventFilter(this);
        m_grace.setSingleShot(true);
        connect(&m_grace, &QTimer::timeout, this, [this] { tryRestore(); });
    }

    // Moves the focus on the kit's own account: neither a loss nor a move of the user's.
    void give(QWidget* w, Qt::FocusReason reason)
    {
        const bool before = m_giving;
        m_giving = true;
        w->setFocus(reason);
        m_giving = before;
        // Given in a window that is not active (a dialog over it is closing), the control is the one Qt gives
        // the focus back to when the window is active again: it is the window's own choice then.
        if (QWidget* window = w->window(); !window->isActiveWindow()) {
            if (!m_windows.contains(window))
                connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
            m_windows.insert(window, keyOf(w));
        }
    }

    void focusWhenShown(QWidget* area, const QString& name)
    {
        m_wanted = {area, name, QApplication::focusWidget(), true};
        m_wantedClock.start();
        schedule();
    }

    // Moves the focus for the user now: what a rebuild would have restored gives way.
    void moveNow(QWidget* to, Qt::FocusReason reason)
    {
        m_lost.active = false;
        m_wanted.active = false;
        m_first.active = false;
        give(to, reason);
    }

    void focusFirst(QWidget* area, std::function<QWidget*()> choose)
    {
        // The area opened takes the focus: a control lost behind it is not looked for any more.
        m_lost.active = false;
        m_first = {area, std::move(choose), QApplication::focusWidget(), true};
        m_firstClock.start();
        tryFirst();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta)
                userActed();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            userActed();
            break;
        case QEvent::FocusIn:
            if (o->isWidgetType())
                focusIn(static_cast<QWidget*>(o), static_cast<QFocusEvent*>(e)->reason());
            break;
        case QEvent::Hide:
            if (o->isWidgetType())
                hidden(static_cast<QWidget*>(o));
            break;
        case QEvent::Show:
            if (!o->isWidgetType())
                break;
            // A stack that shows another page moves the focus into it by itself, right after.
            if (qobject_cast<QStackedWidget*>(static_cast<QWidget*>(o)->parentWidget())) {
                m_shownPage = static_cast<QWidget*>(o);
                QTimer::singleShot(0, this, [this] { m_shownPage = nullptr; });
            }
            if (m_lost.active || m_first.active || m_wanted.active)
                schedule();
            break;
        case QEvent::WindowActivate:
            if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
                activated(static_cast<QWidget*>(o));
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Lost
    {
        QPointer<QWidget> window;
        QStringList key;
        QPointer<QWidget> since; // where the focus went meanwhile, not by anyone's choice
        bool active = false;
    };
    struct Wanted
    {
        QPointer<QWidget> area;
        QString name;
        QPointer<QWidget> since;
        bool active = false;
    };
    struct First
    {
        QPointer<QWidget> area;
        std::function<QWidget*()> choose;
        QPointer<QWidget> since;
        bool active = false;
    };

    void userActed()
    {
        m_lost.active = false;
        m_first.active = false;
        m_wanted.active = false;
    }

    void focusIn(QWidget* w, Qt::FocusReason reason)
    {
        if (ChoiceGroup* g = groupOf(w))
            g->last = qobject_cast<QAbstractButton*>(w);
        // Qt moves the focus on by itself when the focused control is hidden, and gives it back to a window's
        // control when the window is activated: neither is anyone's choice.
        const bool intoShownPage =
            reason == Qt::OtherFocusReason && m_shownPage && (w == m_shownPage || m_shownPage->isAncestorOf(w));
        const bool byItself = !m_giving && ((reason == Qt::TabFocusReason && !m_tabbing) ||
                                            reason == Qt::ActiveWindowFocusReason || intoShownPage);
        if (!m_giving) {
            if (byItself) {
                if (m_lost.active)
                    m_lost.since = w;
                if (m_first.active)
                    m_first.since = w;
                if (m_wanted.active)
                    m_wanted.since = w;
            } else {
                m_lost.active = false;
                m_first.active = false;
                m_wanted.active = false;
            }
        }
        m_reason = reason;
        if (m_focused != w) {
            if (m_focused)
                disconnect(m_focused, &QObject::destroyed, this, nullptr);
            m_focused = w;
            connect(w, &QObject::destroyed, this, [this] { lose(); });
        }
        m_key = keyOf(w);
        m_window = w->window();
        if (!m_windows.contains(m_window)) {
            QWidget* window = m_window;
            connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
        }
        m_windows.insert(m_window, m_key);
    }

    void hidden(QWidget* h)
    {
        if (!m_focused || h->isWindow() || (h != m_focused && !h->isAncestorOf(m_focused)))
            return;
        lose();
        // Qt would now pass the focus on to the next control of the window, and a reader would announce that
        // control on the way (a page's Refresh after a save, the header after sign-in). With no focus for that
        // moment, the reader hears only where the focus is given once the rebuild is done.
        if (m_lost.active && QApplication::focusWidget() == m_focused)
            clearFocusQuietly(m_focused);
    }

    // The focused control went away (hidden or destroyed) while its window stays: look for it again once the
    // rebuild is done.
    void lose()
    {
        // An area that opened takes the focus: the control lost behind it is not looked for.
        if (!m_window || !m_window->isVisible() || m_key.isEmpty() || m_first.active)
            return;
        if (m_lost.active && m_lost.key == m_key && m_lost.window == m_window)
            return;
        m_lost = {m_window, m_key, nullptr, true};
        m_lostClock.start();
        schedule();
    }

    void activated(QWidget* window)
    {
        const auto it = m_windows.constFind(window);
        if (it == m_windows.constEnd())
            return;
        const QStringList key = *it;
        // Qt gives the window's last control the focus again right after this, when it still has it. Where a
        // rebuild meanwhile made that control again, the new one takes it now, so Qt does not give it to the
        // window's first control on the way (which a reader would announce).
        if (QWidget* own = window->focusWidget(); (!own || !own->isVisible()) && !m_first.active) {
            // Made while the window was behind a dialog, it may not be shown yet: it is shown now, as its
            // layout would in a moment, so that Qt can give it the focus.
            const Found f = find(window, key, true);
            if (f.control && takesTab(f.control)) {
                QList<QWidget*> unshown;
                for (QWidget* w = f.control; w && w != window && !w->isVisible(); w = w->parentWidget())
                    unshown.prepend(w);
                for (QWidget* w : std::as_const(unshown))
                    if (w->isHidden() && showsSoon(w))
                        w->show();
                if (f.control->isVisible())
                    give(f.control, Qt::ActiveWindowFocusReason);
            }
        }
        // After a rebuild that has not brought it back yet, it is looked for once Qt has given the focus.
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(window), key] {
            QWidget* focus = QApplication::focusWidget();
            // Qt gave the focus to the window's first control when it had lost its own: that is no one's choice.
            const bool chosen = focus && focus != window && focus->isVisible() && window->isAncestorOf(focus) &&
                                !(focus == m_focused && m_reason == Qt::ActiveWindowFocusReason);
            // A page or sheet opened meanwhile (by the dialog's answer) takes the focus itself.
            if (!window || !window->isActiveWindow() || chosen || m_first.active)
                return;
            m_lost = {window, key, focus, true};
            m_lostClock.start();
            tryRestore();
        });
    }

    void schedule()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            tryWanted();
            tryRestore();
            tryFirst();
        });
    }

    // The focus may be moved for the user only while it is where it went by itself, or nowhere.
    static bool untouched(const QPointer<QWidget>& since)
    {
        QWidget* focus = QApplication::focusWidget();
        // A holder that is no control (a page waiting for its body) counts as nowhere.
        return !focus || focus == since || !focus->isVisible() || !(focus->focusPolicy() & Qt::TabFocus);
    }

    void tryWanted()
    {
        if (!m_wanted.active)
            return;
        if (!m_wanted.area || m_wantedClock.elapsed() > waitLimitMs) {
            m_wanted.active = false;
            return;
        }
        if (!untouched(m_wanted.since) && !m_lost.active)
            return;
        for (QWidget* w : m_wanted.area->findChildren<QWidget*>(m_wanted.name))
            if (w->isVisible() && takesTab(w)) {
                m_wanted.active = false;
                m_lost.active = false;
                give(w, Qt::OtherFocusReason);
                return;
            }
        // Until the new control shows, a lost one is not looked for: the focus is promised to the new one.
        m_lost.active = false;
    }

    void tryRestore()
    {
        if (!m_lost.active)
            return;
        if (!m_lost.window || !m_lost.window->isVisible() || m_lostClock.elapsed() > waitLimitMs) {
            m_lost.active = false;
            return;
        }
        if (!untouched(m_lost.since))
            return;
        const Found f = find(m_lost.window, m_lost.key);
        if (f.control && f.control == QApplication::focusWidget()) {
            m_lost.active = false;
            return;
        }
        if (f.control && (f.control->focusPolicy() & Qt::TabFocus)) {
            m_lost.active = false;
            give(f.control, Qt::OtherFocusReason);
            return;
        }
        // Not there (yet). While the focus is nowhere (the keeper took it from the control as it went), the
        // control is waited for a moment, so it gets the focus without a stop elsewhere that a reader would
        // announce. Then the focus goes to the first control of what shows where the control was, and the
        // control gets it back if the rebuild brings it later.
        if (!QApplication::focusWidget() && m_lostClock.elapsed() < graceMs) {
            if (!m_grace.isActive())
                m_grace.start(graceMs - int(m_lostClock.elapsed()) + 1);
            return;
        }
        QWidget* first = a11y::firstControl(f.deepest);
        if (!first)
            first = a11y::firstControl(scopeOf(f.deepest));
        if (first && first != QApplication::focusWidget()) {
            give(first, Qt::OtherFocusReason);
            m_lost.since = first;
        }
    }

    void tryFirst()
    {
        if (!m_first.active)
            return;
        if (!m_first.area || m_firstClock.elapsed() > waitLimitMs) {
            m_first.active = false;
            return;
        }
        if (!m_first.area->isVisible())
            return; // shown later: its Show event comes here again
        QWidget* focus = QApplication::focusWidget();
        if (focus != m_first.area && !untouched(m_first.since))
            return;
        QWidget* target = m_first.choose();
        if (target && (!target->isVisible() || !target->isEnabled()))
            target = nullptr;
        if (target) {
            m_first.active = false;
            if (target != focus)
                give(target, Qt::OtherFocusReason);
            return;
        }
        // Nothing to take it yet (a page still loading): the area holds it, so keys go nowhere behind it. Where
        // the focus is nowhere already, it stays so: a reader then hears no nameless holder on the way.
        if (focus && focus != m_first.area) {
            give(m_first.area, Qt::OtherFocusReason);
            m_first.since = m_first.area;
        }
    }

public:
    bool m_tabbing = false; // a Tab of the user's is being handled

private:
    bool m_giving = false;
    bool m_scheduled = false;
    Qt::FocusReason m_reason = Qt::OtherFocusReason; // why the focused control got the focus
    QPointer<QWidget> m_shownPage;                   // a stack's page shown in this turn of the event loop
    QPointer<QWidget> m_focused;
    QStringList m_key;
    QPointer<QWidget> m_window;
    QHash<QWidget*, QStringList> m_windows; // each window's last focused control
    Lost m_lost;
    QElapsedTimer m_lostClock;
    QTimer m_grace;
    First m_first;
    QElapsedTimer m_firstClock;
    Wanted m_wanted;
    QElapsedTimer m_wantedClock;
};

FocusKeeper* g_keeper = nullptr;

} // namespace

namespace a11y::detail {

void userMove(QWidget* to, Qt::FocusReason reason)
{
    if (g_keeper)
        g_keeper->m_tabbing = true;
    to->setFocus(reason);
    if (g_keeper)
        g_keeper->m_tabbing = false;
}

void clearFocusQuietly(QWidget* focused)
{
    // Qt tells the widget that loses the focus this way as focused once more, which a reader would announce.
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
    focused->clearFocus();
    QAccessible::installUpdateHandler(before);
}

QWidget* sameControlAs(const QWidget* old)
{
    if (!old || !old->window())
        return nullptr;
    QWidget* found = find(old->window(), keyOf(old)).control;
    return found && found != old && found->isVisible() && takesTab(found) ? found : nullptr;
}

void installFocusKeeper()
{
    if (!g_keeper && qApp) {
        g_keeper = new FocusKeeper;
        QObject::connect(g_keeper, &QObject::destroyed, [] { g_keeper = nullptr; });
    }
}

} // namespace a11y::detail

namespace a11y {

void setFocusKey(QWidget* widget, const QString& key)
{
    widget->setProperty(focusKeyProperty, key);
}

void moveFocus(QWidget* to, Qt::FocusReason reason)
{
    if (!to)
        return;
    if (g_keeper)
        g_keeper->moveNow(to, reason);
    else
        to->setFocus(reason);
}

void focusWhenShown(QWidget* area, const QString& objectName)
{
    if (area && g_keeper)
        g_keeper->focusWhenShown(area, objectName);
}

void focusFirst(QWidget* area, QWidget* preferred)
{
    QPointer<QWidget> named = preferred;
    focusFirst(area, [area = QPointer<QWidget>(area), named]() -> QWidget* {
        if (named && named->isVisible() && named->isEnabled() && area && area->isAncestorOf(named))
            return named;
        return firstControl(area);
    });
}

void focusFirst(QWidget* area, std::function<QWidget*()> choose)
{
    if (!area)
        return;
    area->setProperty(scopeProperty, true);
    if (g_keeper)
        g_keeper->focusFirst(area, std::move(choose));
}

} // namespace a11y
