#include "widgets/Access.h"

#include "widgets/Theme.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaClassInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr char roleProperty[] = "a11yRole";
constexpr char autoNameProperty[] = "a11yAutoName";
constexpr char radiusProperty[] = "ringRadius";
constexpr char insetProperty[] = "ringInset";
constexpr char expandedProperty[] = "a11yExpanded";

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
        switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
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
    static void scrollIntoView(QWidget* w)
    {
        if (w->isWindow())
            return;
        for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(p);
            if (!area || !area->widget() || !area->widget()->isAncestorOf(w))
                continue;
            // ensureWidgetVisible() shows only a text field's cursor, which can leave most of the field below
            // the edge: the whole control is brought in, or its start when it is larger than the viewport.
            const QRect r(w->mapTo(area->widget(), QPoint(0, 0)), w->size());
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
std::function<void(QWidget*)> g_listener;

QAccessible::Role roleNamed(const QString& name, QAccessible::Role fallback)
{
    if (name == QLatin1String("text"))
        return QAccessible::StaticText;
    if (name == QLatin1String("progress"))
        return QAccessible::ProgressBar;
    if (name == QLatin1String("timer"))
        return QAccessible::Animation;
    if (name == QLatin1String("button"))
        return QAccessible::Button;
    return fallback;
}

// A painted widget: its name is what it draws, its value (for a gauge) the share it fills.
class PaintedAccessible final
    : public QAccessibleWidget
    , public QAccessibleValueInterface
{
public:
    PaintedAccessible(QWidget* w, QAccessible::Role role, bool hasValue)
        : QAccessibleWidget(w, role)
        , m_hasValue(hasValue)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            return own.isEmpty() ? widget()->property("a11yText").toString() : own;
        }
        if (t == QAccessible::Value && m_hasValue)
            return QString::number(std::lround(value() * 100)) + QLatin1Char('%');
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (widget()->metaObject()->indexOfProperty("a11yChecked") >= 0) {
            s.checkable = true;
            s.checked = widget()->property("a11yChecked").toBool();
        }
        if (const QVariant open = widget()->property(expandedProperty); open.isValid()) {
            s.expandable = true;
            s.expanded = open.toBool();
            s.collapsed = !open.toBool();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (role() == QAccessible::Button)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && role() == QAccessible::Button) {
            // The widget answers Space as a click.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(widget(), &press);
            QCoreApplication::sendEvent(widget(), &release);
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface && m_hasValue)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override { return value(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    double value() const
    {
        const double v = widget()->property("a11yValue").toDouble();
        return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
    }

    bool m_hasValue;
};

// A button that is something else to a reader: a destination tab, or static text.
class RoleButtonAccessible final : public QAccessibleWidget
{
public:
    RoleButtonAccessible(QAbstractButton* b, QAccessible::Role role)
        : QAccessibleWidget(b, role)
    {
        if (role != QAccessible::StaticText)
            addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const auto* b = static_cast<const QAbstractButton*>(widget());
            QString name = b->accessibleName();
            if (name.isEmpty())
                name = QString(b->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
            return name.isEmpty() ? b->toolTip() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const auto* b = static_cast<const QAbstractButton*>(widget());
        if (b->isCheckable() && role() != QAccessible::StaticText) {
            s.selectable = true;
            s.selected = b->isChecked();
        }
        if (role() == QAccessible::StaticText)
            s.focusable = false;
        return s;
    }

    QStringList actionNames() const override
    {
        if (role() == QAccessible::StaticText)
            return {};
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && role() != QAccessible::StaticText) {
            static_cast<QAbstractButton*>(widget())->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* kitInterface(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    const QVariant role = w->property(roleProperty);
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && role.isValid())
        return new RoleButtonAccessible(b, static_cast<QAccessible::Role>(role.toInt()));
    if (role.isValid())
        return new PaintedAccessible(w, static_cast<QAccessible::Role>(role.toInt()), false);
    const QMetaObject* mo = w->metaObject();
    const bool hasValue = mo->indexOfProperty("a11yValue") >= 0;
    if (mo->indexOfProperty("a11yText") < 0 && !hasValue)
        return nullptr;
    QAccessible::Role shown = hasValue ? QAccessible::ProgressBar : QAccessible::StaticText;
    if (const int info = mo->indexOfClassInfo(roleProperty); info >= 0)
        shown = roleNamed(QString::fromLatin1(mo->classInfo(info).value()), shown);
    return new PaintedAccessible(w, shown, hasValue);
}

} // namespace

namespace a11y {

void install()
{
    if (g_keyboard || !qApp)
        return;
    g_keyboard = new Keyboard;
    QObject::connect(g_keyboard, &QObject::destroyed, [] { g_keyboard = nullptr; });
    QAccessible::installFactory(kitInterface);
}

void setRole(QWidget* widget, QAccessible::Role role)
{
    widget->setProperty(roleProperty, int(role));
    // An interface made before (a state change of the widget's set-up makes one) was Qt's: made again, it is ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    if (role == QAccessible::StaticText)
        widget->setFocusPolicy(Qt::NoFocus);
}

void announce(QWidget* widget)
{
    if (g_listener)
        g_listener(widget);
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::NameChanged);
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

void setAnnouncementListener(std::function<void(QWidget*)> listener)
{
    g_listener = std::move(listener);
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
