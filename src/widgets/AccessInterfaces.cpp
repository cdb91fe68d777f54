#include "widgets/AccessInterfaces.h"

#include "i18n/I18n.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaClassInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace a11y::detail {
namespace {

QAccessible::Role roleNamed(const QString& name, QAccessible::Role fallback)
{
    static const std::pair<const char*, QAccessible::Role> names[] = {
        {"text", QAccessible::StaticText},     {"progress", QAccessible::ProgressBar},
        {"timer", QAccessible::Animation},     {"button", QAccessible::Button},
        {"list", QAccessible::List},           {"table", QAccessible::Table},
        {"chart", QAccessible::Chart},         {"dialog", QAccessible::Dialog},
        {"status", QAccessible::Notification}, {"group", QAccessible::Grouping},
    };
    for (const auto& [n, role] : names)
        if (name == QLatin1String(n))
            return role;
    return fallback;
}

// The child widgets a reader is shown: those of the widget's own window, without the focus ring, menus and
// whatever was made inert.
QList<QWidget*> shownChildren(const QWidget* widget)
{
    QList<QWidget*> out;
    for (QObject* o : widget->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || qobject_cast<QFocusFrame*>(w) || qobject_cast<QMenu*>(w) ||
            w->property(inertProperty).toBool())
            continue;
        out << w;
    }
    return out;
}

// A widget that holds an inert child: the child and all in it are left out of the tree.
class HolderAccessible : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(shownChildren(widget()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> kids = shownChildren(widget());
        return index >= 0 && index < kids.size() ? QAccessible::queryAccessibleInterface(kids[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(shownChildren(widget()).indexOf(static_cast<QWidget*>(child->object())));
    }
    QAccessibleInterface* focusChild() const override
    {
        QAccessibleInterface* f = QAccessibleWidget::focusChild();
        for (QAccessibleInterface* p = f; p; p = p->parent())
            if (p->object() && p->object()->property(inertProperty).toBool())
                return nullptr;
        return f;
    }
};

// One item of a painted list, one row of a painted table or one cell of such a row: nothing of its own to
// draw, it reads the texts of the widget that paints it.
class PartAccessible final : public QAccessibleInterface
{
public:
    // row: the item's or row's place; cell: its place in its row, or -1 for an item or a whole row.
    PartAccessible(QWidget* painter, QAccessibleInterface* parent, int row, int cell)
        : m_painter(painter)
        , m_parent(parent)
        , m_row(row)
        , m_cell(cell)
    {}
    ~PartAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    bool isValid() const override { return m_painter && m_row >= 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_parent ? m_parent->window() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_parent; }
    QAccessibleInterface* child(int index) const override
    {
        if (!isRow() || index < 0 || index >= childCount())
            return nullptr;
        while (m_cells.size() <= index)
            m_cells << QAccessible::registerAccessibleInterface(
                new PartAccessible(m_painter, const_cast<PartAccessible*>(this), m_row, int(m_cells.size())));
        return QAccessible::accessibleInterface(m_cells[index]);
    }
    int childCount() const override { return isRow() ? int(cells().size()) : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < m_cells.size(); ++i)
            if (QAccessible::accessibleInterface(m_cells[i]) == child)
                return i;
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !m_painter)
            return {};
        if (isRow())
            return cells().join(QStringLiteral(", "));
        if (m_cell >= 0)
            return cells().value(m_cell);
        return m_painter->property("a11yItems").toStringList().value(m_row);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!m_painter)
            return {};
        QRect r;
        if (m_cell < 0 && !isRow())
            QMetaObject::invokeMethod(m_painter, "a11yItemRect", Q_RETURN_ARG(QRect, r), Q_ARG(int, m_row));
        if (!r.isValid())
            r = m_painter->rect();
        return QRect(m_painter->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        if (isRow())
            return QAccessible::Row;
        if (m_cell >= 0)
            return m_row == 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
        return QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_painter)
            return s;
        s.invisible = !m_painter->isVisible();
        if (m_cell < 0 && !isRow()) {
            s.selectable = true;
            s.focusable = true;
            const bool current = m_painter->property("a11yCurrent").toInt() == m_row;
            s.selected = current;
            s.focused = current && m_painter->hasFocus();
        }
        return s;
    }

private:
    bool isRow() const { return m_cell < 0 && m_painter && m_painter->metaObject()->indexOfProperty("a11yRows") >= 0; }
    QStringList cells() const
    {
        return m_painter ? m_painter->property("a11yRows").toList().value(m_row).toStringList() : QStringList();
    }

    QPointer<QWidget> m_painter;
    QAccessibleInterface* m_parent;
    int m_row;
    int m_cell;
    mutable QList<QAccessible::Id> m_cells;
};

// A painted widget: its name is what it draws, its value (for a gauge) the share it fills, its items (for a
// list or a table) the parts it paints.
class PaintedAccessible final
    : public HolderAccessible
    , public QAccessibleValueInterface
{
public:
    PaintedAccessible(QWidget* w, QAccessible::Role role, bool hasValue)
        : HolderAccessible(w, role)
        , m_hasValue(hasValue)
        , m_parts(w->metaObject()->indexOfProperty("a11yItems") >= 0 ||
                  w->metaObject()->indexOfProperty("a11yRows") >= 0)
    {}
    ~PaintedAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_partIds))
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            if (!own.isEmpty())
                return own;
            const QString painted = widget()->property("a11yText").toString();
            return painted.isEmpty() ? QAccessibleWidget::text(t) : painted;
        }
        if (t == QAccessible::Value && m_hasValue)
            return QString::number(std::lround(value() * 100)) + QLatin1Char('%');
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return m_parts ? partCount() : HolderAccessible::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (!m_parts)
            return HolderAccessible::child(index);
        if (index < 0 || index >= partCount())
            return nullptr;
        while (m_partIds.size() <= index)
            m_partIds << QAccessible::registerAccessibleInterface(
                new PartAccessible(widget(), const_cast<PaintedAccessible*>(this), int(m_partIds.size()), -1));
        return QAccessible::accessibleInterface(m_partIds[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!m_parts)
            return HolderAccessible::indexOfChild(child);
        for (int i = 0; i < m_partIds.size(); ++i)
            if (QAccessible::accessibleInterface(m_partIds[i]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        if (!m_parts)
            return HolderAccessible::focusChild();
        const int current = widget()->property("a11yCurrent").toInt();
        return widget()->hasFocus() && current >= 0 && current < partCount() ? child(current) : nullptr;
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
        if (role() == QAccessible::Button || role() == QAccessible::CheckBox)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && (role() == QAccessible::Button || role() == QAccessible::CheckBox)) {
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
    int partCount() const
    {
        if (widget()->metaObject()->indexOfProperty("a11yRows") >= 0)
            return int(widget()->property("a11yRows").toList().size());
        return int(widget()->property("a11yItems").toStringList().size());
    }
    double value() const
    {
        const double v = widget()->property("a11yValue").toDouble();
        return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
    }

    bool m_hasValue;
    bool m_parts;
    mutable QList<QAccessible::Id> m_partIds;
};

// The name of a button as a reader hears it: its own, else its text without mnemonics (while it is busy, the
// text it showed before its spinner), else its tooltip.
QString buttonName(const QAbstractButton* b)
{
    QString name = b->accessibleName();
    if (name.isEmpty()) {
        QString text = b->text();
        if (text.isEmpty() && b->property(busyProperty).toBool())
            text = b->property(busyNameProperty).toString();
        name = text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    }
    return name.isEmpty() ? b->toolTip() : name;
}

// A button that is something else to a reader: a destination tab, static text, a radio button of a choice, an
// on/off toggle (a check box: AT-SPI has no toggle button Qt could map to, and passes no checkable state on, so
// only a check box's state reaches a reader while it is off), or a button that is busy.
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
        if (t == QAccessible::Name)
            return buttonName(static_cast<const QAbstractButton*>(widget()));
        if (t == QAccessible::Description && widget()->property(busyProperty).toBool())
            return ::t("Busy");
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const auto* b = static_cast<const QAbstractButton*>(widget());
        if (role() == QAccessible::StaticText) {
            s.focusable = false;
        } else if (role() == QAccessible::RadioButton || role() == QAccessible::CheckBox) {
            s.checkable = true;
            s.checked = b->isChecked();
        } else if (b->isCheckable()) {
            s.selectable = true;
            s.selected = b->isChecked();
        }
        s.busy = widget()->property(busyProperty).toBool();
        return s;
    }

    QStringList actionNames() const override
    {
        if (role() == QAccessible::StaticText)
            return {};
        QStringList names{pressAction()};
        if (role() == QAccessible::RadioButton || role() == QAccessible::CheckBox)
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if ((action == pressAction() || action == toggleAction()) && role() != QAccessible::StaticText) {
            static_cast<QAbstractButton*>(widget())->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// A drop-down named by its caption and its choice ("Sex, Male"), its choice also its value. Qt on Linux reads a
// drop-down's chosen text as its name, and its bridge passes no value on: a reader that heard the caption alone
// would never hear the choice, nor its change (which the bridge tells as a change of the name). A drop-down
// without a caption keeps Qt's reading.
class CaptionComboAccessible final : public QAccessibleWidget
{
public:
    explicit CaptionComboAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        const QString choice =
            box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
        const QString caption = box()->accessibleName();
        if (t == QAccessible::Value || (t == QAccessible::Name && caption.isEmpty()))
            return choice;
        if (t == QAccessible::Name)
            return choice.isEmpty() ? caption : caption + QStringLiteral(", ") + choice;
        // A shortened choice has the whole of it as tooltip: the name says it already.
        if (t == QAccessible::Description && box()->toolTip() == choice)
            return {};
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> p = parts();
        return index >= 0 && index < p.size() ? QAccessible::queryAccessibleInterface(p[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(parts().indexOf(static_cast<QWidget*>(child->object())));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.hasPopup = true;
        const bool open = box()->view() && box()->view()->isVisible();
        s.expanded = open;
        s.collapsed = !open;
        s.editable = box()->isEditable();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction()) {
            box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // The list it opens, and the field it types in when it is editable.
    QList<QWidget*> parts() const
    {
        QList<QWidget*> out;
        if (box()->view())
            out << box()->view();
        if (box()->isEditable() && box()->lineEdit())
            out << box()->lineEdit();
        return out;
    }
};

// A push or tool button that each press turns on or off, standing alone, not one of an exclusive set.
bool isOnOff(const QAbstractButton* b)
{
    if (!b->isCheckable() || b->autoExclusive() || (b->group() && b->group()->exclusive()))
        return false;
    return qobject_cast<const QPushButton*>(b) || qobject_cast<const QToolButton*>(b);
}

bool isEditor(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// One tab of a tab bar, as Qt's own, except for the focus: Qt's tab reports it whenever it is its bar's current
// tab, so the bar of every page kept alive behind the shown one told a reader it had the focus. Here a tab is
// focused only while its bar has the focus.
class TabAccessible final
    : public QAccessibleInterface
    , public QAccessibleActionInterface
{
public:
    TabAccessible(QTabBar* bar, QAccessibleInterface* parent, int index)
        : m_bar(bar)
        , m_parent(parent)
        , m_index(index)
    {}

    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_parent ? m_parent->window() : nullptr; }
    QAccessibleInterface* parent() const override { return m_parent; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool current = m_index == m_bar->currentIndex();
        s.invisible = !m_bar->isVisible() || !m_bar->isTabVisible(m_index);
        s.disabled = !m_bar->isEnabled() || !m_bar->isTabEnabled(m_index);
        s.focusable = m_bar->focusPolicy() != Qt::NoFocus;
        s.focused = current && m_bar->hasFocus();
        s.selectable = true;
        s.selected = current;
        return s;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString own = m_bar->accessibleTabName(m_index);
            return own.isEmpty() ? QString(m_bar->tabText(m_index)).remove(QRegularExpression(QStringLiteral("&(?!&)")))
                                 : own;
        }
        if (t == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (isValid() && action == pressAction())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> m_bar;
    QAccessibleInterface* m_parent;
    int m_index;
};

// A tab bar: its tabs, then the buttons that scroll it where it has them.
class TabBarAccessible final : public QAccessibleWidget
{
public:
    explicit TabBarAccessible(QTabBar* bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList)
    {}
    ~TabBarAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }

    int childCount() const override { return bar()->count() + int(buttons().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index < bar()->count()) {
            while (m_tabs.size() <= index)
                m_tabs << QAccessible::registerAccessibleInterface(
                    new TabAccessible(bar(), const_cast<TabBarAccessible*>(this), int(m_tabs.size())));
            return QAccessible::accessibleInterface(m_tabs[index]);
        }
        const QList<QWidget*> b = buttons();
        index -= bar()->count();
        return index < b.size() ? QAccessible::queryAccessibleInterface(b[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < m_tabs.size() && i < bar()->count(); ++i)
            if (QAccessible::accessibleInterface(m_tabs[i]) == child)
                return i;
        if (child && child->object() && child->object()->isWidgetType())
            if (const int i = int(buttons().indexOf(static_cast<QWidget*>(child->object()))); i >= 0)
                return bar()->count() + i;
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        return bar()->hasFocus() && bar()->currentIndex() >= 0 ? child(bar()->currentIndex()) : nullptr;
    }

private:
    QList<QWidget*> buttons() const
    {
        QList<QWidget*> out;
        for (QObject* o : bar()->children())
            if (auto* b = qobject_cast<QToolButton*>(o); b && b->isVisible())
                out << b;
        return out;
    }

    mutable QList<QAccessible::Id> m_tabs;
};

} // namespace

QAccessibleInterface* kitInterface(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (auto* box = qobject_cast<QComboBox*>(w))
        return new CaptionComboAccessible(box);
    const QVariant role = w->property(roleProperty);
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (b) {
        if (QObject* group = b->property(groupProperty).value<QObject*>()) {
            const bool many = group->property("many").toBool();
            // Buttons that only act, grouped for the arrow keys, stay plain buttons.
            return new RoleButtonAccessible(b, !many              ? QAccessible::RadioButton
                                               : b->isCheckable() ? QAccessible::CheckBox
                                                                  : QAccessible::Button);
        }
        if (role.isValid())
            return new RoleButtonAccessible(b, static_cast<QAccessible::Role>(role.toInt()));
        if (isOnOff(b))
            return new RoleButtonAccessible(b, QAccessible::CheckBox);
        if (b->property(busyProperty).isValid())
            return new RoleButtonAccessible(b, QAccessible::Button);
    }
    if (role.isValid())
        return new PaintedAccessible(w, static_cast<QAccessible::Role>(role.toInt()), false);
    if (auto* bar = qobject_cast<QTabBar*>(w))
        return new TabBarAccessible(bar);
    const QMetaObject* mo = w->metaObject();
    const bool hasValue = mo->indexOfProperty("a11yValue") >= 0;
    const bool hasItems = mo->indexOfProperty("a11yItems") >= 0;
    const bool hasRows = mo->indexOfProperty("a11yRows") >= 0;
    if (mo->indexOfProperty("a11yText") < 0 && !hasValue && !hasItems && !hasRows) {
        // A field keeps the interface that makes it a field (its text, caret and echo) whatever it holds.
        if (!b && !isEditor(w) && w->property(holdsInertProperty).toBool())
            return new HolderAccessible(w, w->isWindow() ? QAccessible::Window : QAccessible::Client);
        return nullptr;
    }
    QAccessible::Role shown = hasValue   ? QAccessible::ProgressBar
                              : hasRows  ? QAccessible::Table
                              : hasItems ? QAccessible::List
                                         : QAccessible::StaticText;
    if (const int info = mo->indexOfClassInfo(roleProperty); info >= 0)
        shown = roleNamed(QString::fromLatin1(mo->classInfo(info).value()), shown);
    // A painted button that is on or off is a toggle, read as a check box (see RoleButtonAccessible).
    if (shown == QAccessible::Button && mo->indexOfProperty("a11yChecked") >= 0)
        shown = QAccessible::CheckBox;
    return new PaintedAccessible(w, shown, hasValue);
}

void renewInterface(QWidget* widget)
{
    // An interface made before was made by the rules of then; made again, it follows the widget's set-up now.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace a11y::detail
