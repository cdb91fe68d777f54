#include "widgets/Access.h"

#include "widgets/AccessInterfaces.h"
#include "widgets/FocusOrder.h"
#include "widgets/Theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QAccessibleAnnouncementEvent>
#endif

using namespace a11y::detail;

namespace {

constexpr char autoNameProperty[] = "a11yAutoName";
constexpr char radiusProperty[] = "ringRadius";
constexpr char insetProperty[] = "ringInset";

// Text entry fields draw their own accent border on focus; the ring would only double it.
bool drawsOwnFocus(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

// The corner radius of the ring on a widget: the shape its style sheet or painting gives it.
qreal ringRadius(const QWidget* w)
{
    const QVariant own = w->property(radiusProperty);
    if (own.isValid())
        return own.toInt();
    const qreal half = std::min(w->width(), w->height()) / 2.0;
    const HudRadii& r = hudTheme().radii;
    if (qobject_cast<const QPushButton*>(w)) {
        const QString role = w->property("hud").toString();
        if (role == QLatin1String("chip") || role == QLatin1String("segment"))
            return std::min<qreal>(r.chip, half);
        if (role == QLatin1String("fab"))
            return std::min<qreal>(r.fab, half);
        return std::min<qreal>(r.button, half);
    }
    if (qobject_cast<const QToolButton*>(w))
        return std::min<qreal>(w->objectName() == QLatin1String("navItem") ? 16 : 18, half);
    return std::min<qreal>(r.card, half);
}

// The ring: a child of the focused widget's parent, stacked over it and sized to it, transparent to the mouse.
// Being a focus frame keeps it out of the accessibility tree.
class FocusRing final : public QFocusFrame
{
public:
    FocusRing()
        : QFocusFrame(nullptr)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    QWidget* target() const { return isVisible() ? m_target.data() : nullptr; }

    void follow(QWidget* w)
    {
        if (m_target != w) {
            if (m_target)
                m_target->removeEventFilter(this);
            m_target = w;
            if (w)
                w->installEventFilter(this);
        }
        place();
    }

protected:
    bool event(QEvent* e) override { return QWidget::event(e); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_target) {
            switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ParentChange:
            case QEvent::ZOrderChange:
                place();
                break;
            default:
                break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!m_target)
            return;
        const HudTheme& theme = hudTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        const qreal inset = m_target->property(insetProperty).toInt();
        const QRectF outer = QRectF(rect()).adjusted(inset + 1, inset + 1, -inset - 1, -inset - 1);
        const QRectF inner = outer.adjusted(2, 2, -2, -2);
        const qreal radius = ringRadius(m_target);
        // Two tones: the accent line, and a dark line inside it that shows on filled accent buttons too.
        auto draw = [&](const QRectF& r, qreal rad) {
            if (rad < 0)
                p.drawEllipse(r);
            else
                p.drawRoundedRect(r, std::max<qreal>(0, rad), std::max<qreal>(0, rad));
        };
        p.setPen(QPen(QColor::fromRgba(theme.palette.accent), 2));
        draw(outer, radius < 0 ? -1 : radius - inset - 1);
        p.setPen(QPen(QColor::fromRgba(theme.palette.scaffold), 1.5));
        draw(inner, radius < 0 ? -1 : radius - inset - 3);
    }

private:
    void place()
    {
        QWidget* t = m_target;
        if (!t || !t->parentWidget() || t->isWindow() || !t->isVisible()) {
            hide();
            return;
        }
        if (parentWidget() != t->parentWidget())
            setParent(t->parentWidget());
        setGeometry(t->geometry());
        raise();
        show();
    }

    QPointer<QWidget> m_target;
};

class Keyboard final : public QObject
{
public:
    Keyboard()
        : QObject(qApp)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { showRing(now); });
    }

    QWidget* target() const { return m_ring ? m_ring->target() : nullptr; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            return keyPress(o, static_cast<QKeyEvent*>(e));
        case QEvent::ShortcutOverride:
            // A key that runs a shortcut (Escape closing a sheet) never arrives as a key press.
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && !m_keyboard) {
                m_keyboard = true;
                showRing(QApplication::focusWidget());
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (m_keyboard) {
                m_keyboard = false;
                showRing(nullptr);
            }
            break;
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason == Qt::ShortcutFocusReason)
                m_keyboard = true;
            if (o->isWidgetType() && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::ActiveWindowFocusReason)
                scrollIntoView(static_cast<QWidget*>(o));
            break;
        }
        case QEvent::Polish:
            if (o->isWidgetType())
                polish(static_cast<QWidget*>(o));
            break;
        case QEvent::ToolTipChange:
            if (auto* b = qobject_cast<QAbstractButton*>(o))
                nameFromTooltip(b);
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool keyPress(QObject* o, QKeyEvent* e)
    {
        // Every widget that passes the key on sees it here again; only the focus widget's first sight counts.
        if (QApplication::focusWidget() && o != QApplication::focusWidget())
            return false;
        if (!o->isWidgetType())
            return false;
        switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            m_keyboard = true;
            if (tabFrom(static_cast<QWidget*>(o), e))
                return true;
            showRing(QApplication::focusWidget());
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
                m_keyboard = true;
                if (arrowInGroup(static_cast<QWidget*>(o), e->key()))
                    return true;
            }
            if (e->key() == Qt::Key_Home || e->key() == Qt::Key_End)
                break;
            [[fallthrough]];
        case Qt::Key_Escape:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (!m_keyboard) {
                m_keyboard = true;
                // The focus may stay where it is (Escape, arrows at an end): show where it is now.
                showRing(QApplication::focusWidget());
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Return presses the focused button as Space does; a dialog's own default-button handling is never
            // reached, so the button is not pressed twice.
            auto* button = qobject_cast<QAbstractButton*>(o);
            if (button && button->hasFocus() && button->isEnabled() &&
                (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (!e->isAutoRepeat())
                    button->click();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

    void polish(QWidget* w)
    {
        // A scroll area takes the focus only to scroll; the controls in it scroll it into view as they get it.
        if (qobject_cast<QScrollArea*>(w))
            w->setFocusPolicy(Qt::NoFocus);
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            nameFromTooltip(b);
        // A field without a label of its own is named by the hint it shows while empty.
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->accessibleName().isEmpty())
            edit->setAccessibleName(edit->placeholderText());
    }

    // A scroll area brings a control into view only when Tab passes through the area itself; focus coming in
    // from outside it (the nav bar, a header) or set by a screen would land out of sight. Every scroll area
    // around the control shows it, the innermost first, so nested columns follow too.
public:
    static void scrollIntoView(QWidget* w, const QRect& part = {})
    {
        if (w->isWindow())
            return;
        for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(p);
            if (!area || !area->widget() || !area->widget()->isAncestorOf(w))
                continue;
            // ensureWidgetVisible() shows only a text field's cursor, which can leave most of the field below
            // the edge: the whole control is brought in, or its start when it is larger than the viewport.
            const QRect own = part.isValid() ? part : w->rect();
            const QRect r(w->mapTo(area->widget(), own.topLeft()), own.size());
            const QSize port = area->viewport()->size();
            auto axis = [](int start, int length, int room) -> std::pair<int, int> {
                if (length > room)
                    return {start, std::min(16, room / 2)};
                const int spare = std::min(16, (room - length) / 2);
                return {start + length / 2, length - length / 2 + spare};
            };
            const auto [x, xMargin] = axis(r.left(), r.width(), port.width());
            const auto [y, yMargin] = axis(r.top(), r.height(), port.height());
            area->ensureVisible(x, y, xMargin, yMargin);
        }
    }

private:
    static void nameFromTooltip(QAbstractButton* b)
    {
        if (!b->text().isEmpty() || b->toolTip().isEmpty())
            return;
        // A name set by the screen is kept; only the one taken from an earlier tooltip follows the new one.
        if (!b->accessibleName().isEmpty() && b->accessibleName() != b->property(autoNameProperty).toString())
            return;
        b->setAccessibleName(b->toolTip());
        b->setProperty(autoNameProperty, b->toolTip());
    }

    void showRing(QWidget* now)
    {
        const bool wanted =
            now && m_keyboard && (now->focusPolicy() & Qt::TabFocus) && !drawsOwnFocus(now) && !now->isWindow();
        if (!wanted) {
            if (m_ring)
                m_ring->follow(nullptr);
            return;
        }
        if (!m_ring)
            m_ring = new FocusRing;
        m_ring->follow(now);
    }

    bool m_keyboard = false;
    QPointer<FocusRing> m_ring;
};

Keyboard* g_keyboard = nullptr;
std::function<void(QWidget*, const QString&)> g_listener;

// The status object of a window that announcements go through where Qt has no announcement of its own: a
// notification that holds the last text said. Readers speak a notification whose name changes as it shows.
class Announcer final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString a11yText READ text)
    Q_CLASSINFO("a11yRole", "status")

public:
    explicit Announcer(QWidget* window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("a11yAnnouncer"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
        show();
    }

    QString text() const { return m_text; }

    void say(const QString& text)
    {
        m_text = text;
        lower();
        if (!QAccessible::isActive())
            return;
        QAccessibleEvent hidden(this, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
        QAccessibleEvent named(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }

private:
    QString m_text;
};

// Fusion draws its own focus rectangle on tool buttons, tabs and check boxes whenever they have the focus,
// whether the mouse or the keyboard put it there; the kit's ring takes its place. An item view keeps its
// rectangle: it marks the current item inside the view.
class OwnFocusStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_FrameFocusRect && !qobject_cast<const QAbstractItemView*>(widget))
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

namespace a11y {

void install()
{
    if (g_keyboard || !qApp)
        return;
    g_keyboard = new Keyboard;
    QObject::connect(g_keyboard, &QObject::destroyed, [] { g_keyboard = nullptr; });
    QAccessible::installFactory(kitInterface);
    installFocusKeeper();
}

QStyle* withOwnFocus(QStyle* base)
{
    return new OwnFocusStyle(base);
}

void setRole(QWidget* widget, QAccessible::Role role)
{
    widget->setProperty(roleProperty, int(role));
    // An interface made before (a state change of the widget's set-up makes one) was Qt's: made again, it is ours.
    renewInterface(widget);
    if (role == QAccessible::StaticText)
        widget->setFocusPolicy(Qt::NoFocus);
}

void announce(QWidget* source, const QString& text)
{
    if (g_listener)
        g_listener(source, text);
    if (!source || text.isEmpty())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (!QAccessible::isActive())
        return;
    QAccessibleAnnouncementEvent event(source, text);
    QAccessible::updateAccessibility(&event);
#else
    // The status object holds the last text said even while no reader listens, so one that starts later finds it.
    QWidget* window = source->window();
    auto* announcer = window->findChild<Announcer*>(QStringLiteral("a11yAnnouncer"), Qt::FindDirectChildrenOnly);
    if (!announcer)
        announcer = new Announcer(window);
    announcer->say(text);
#endif
}

void setAnnouncementListener(std::function<void(QWidget*, const QString&)> listener)
{
    g_listener = std::move(listener);
}

void currentChanged(QWidget* list)
{
    if (!QAccessible::isActive() || !list->hasFocus())
        return;
    QAccessibleEvent event(list, QAccessible::Focus);
    event.setChild(list->property("a11yCurrent").toInt());
    QAccessible::updateAccessibility(&event);
}

void setExpanded(QWidget* widget, bool expanded)
{
    const QVariant before = widget->property(expandedProperty);
    widget->setProperty(expandedProperty, expanded);
    if (before.isValid() && before.toBool() != expanded && QAccessible::isActive()) {
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void setBusy(QAbstractButton* button, bool busy)
{
    const QVariant before = button->property(busyProperty);
    // The label it showed stays its name while the spinner stands in its place.
    if (!button->text().isEmpty())
        button->setProperty(busyNameProperty, button->text());
    if (before.isValid() && before.toBool() == busy)
        return;
    button->setProperty(busyProperty, busy);
    if (!before.isValid()) {
        renewInterface(button);
    } else if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.busy = true;
        QAccessibleStateChangeEvent event(button, changed);
        QAccessible::updateAccessibility(&event);
        QAccessibleEvent described(button, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
}

void setHeading(QWidget* label)
{
    setRole(label, QAccessible::Heading);
}

void setCaption(QWidget* field, const QString& caption)
{
    // The kit's drop-down interface reads the accessible name as the caption whenever it is set.
    field->setAccessibleName(caption);
}

void scrollIntoView(QWidget* widget, const QRect& part)
{
    Keyboard::scrollIntoView(widget, part);
}

QWidget* ringTarget()
{
    return g_keyboard ? g_keyboard->target() : nullptr;
}

void setRingShape(QWidget* widget, int radius, int inset)
{
    widget->setProperty(radiusProperty, radius);
    widget->setProperty(insetProperty, inset);
}

} // namespace a11y

#include "Access.moc"
