#include "app/NavBar.h"

#include "widgets/Access.h"
#include "widgets/Icons.h"
#include "widgets/Theme.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QToolButton>
#include <algorithm>

namespace {

// The label style of a destination: the small label style, bolder and in the accent when chosen.
HudTextStyle labelStyle(Qt::Orientation orientation, bool selected)
{
    const HudTheme& theme = hudTheme();
    HudTextStyle s = theme.text.labelSmall;
    s.color = selected ? theme.palette.accent : theme.palette.muted;
    if (orientation == Qt::Vertical) {
        s.size = 11;
        s.letterSpacing = selected ? 0.6 : 0.4;
        s.weight = selected ? 800 : s.weight;
    } else {
        s.size = 10.5;
        s.letterSpacing = 0;
        s.weight = selected ? 800 : 500;
    }
    return s;
}

// A destination of the bottom bar. The labelled destinations share what the bar's width leaves; a label longer
// than its share is cut with an ellipsis (the tooltip keeps the whole title), so long titles never widen the
// window.
// A destination: a class of our own, so that screen readers are given the kit's tab role for it, not Qt's
// check box.
class NavItem : public QToolButton
{
    Q_OBJECT

public:
    using QToolButton::QToolButton;
};

class BarButton final : public NavItem
{
public:
    using NavItem::NavItem;

    void setLabel(const QString& label)
    {
        m_label = label;
        fitLabel();
    }
    QSize sizeHint() const override { return {iconSize().width() + 12, NavItem::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QToolButton::resizeEvent(e);
        fitLabel();
    }

private:
    void fitLabel()
    {
        // Inside the padding and the style's own margins, so the style never cuts the label a second time.
        // A single "&" would be taken as a shortcut marker.
        const QString shown = fontMetrics().elidedText(m_label, Qt::ElideRight, std::max(0, width() - 20));
        setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }

    QString m_label;
};
} // namespace

NavBar::NavBar(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_layout(new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this))
{
    setObjectName(orientation == Qt::Vertical ? QStringLiteral("navRail") : QStringLiteral("navBar"));
    setAttribute(Qt::WA_StyledBackground);
    a11y::setRole(this, QAccessible::PageTabList);
    m_layout->setContentsMargins(orientation == Qt::Vertical ? QMargins(8, 12, 8, 12) : QMargins(4, 4, 4, 4));
    m_layout->setSpacing(orientation == Qt::Vertical ? 6 : 0);
}

void NavBar::setItems(const std::vector<Item>& items)
{
    m_items = items;
    for (auto* b : m_buttons)
        delete b;
    m_buttons.clear();
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    for (size_t i = 0; i < items.size(); ++i) {
        auto* b = m_orientation == Qt::Vertical ? new NavItem(this) : new BarButton(this);
        b->setObjectName(QStringLiteral("navItem"));
        // A destination of the bar: a tab of a group to a screen reader, not a check box.
        a11y::setRole(b, QAccessible::PageTab);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setIconSize(QSize(24, 24));
        b->setSizePolicy(m_orientation == Qt::Vertical ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                         QSizePolicy::Preferred);
        const int index = static_cast<int>(i);
        connect(b, &QToolButton::clicked, this, [this, index] {
            setCurrent(index);
            Q_EMIT chosen(index);
        });
        m_layout->addWidget(b);
        m_buttons.push_back(b);
    }
    if (m_orientation == Qt::Vertical)
        m_layout->addStretch(1);
    refresh();
}

void NavBar::setTitles(const QStringList& titles)
{
    bool changed = false;
    for (size_t i = 0; i < m_items.size() && static_cast<qsizetype>(i) < titles.size(); ++i) {
        const QString& title = titles[static_cast<qsizetype>(i)];
        if (m_items[i].title != title) {
            m_items[i].title = title;
            changed = true;
        }
    }
    if (changed)
        refresh();
}

void NavBar::setCurrent(int index)
{
    // Also for the index already chosen: a click on the chosen destination has unchecked its button.
    m_current = index;
    refresh();
}

void NavBar::setLabelsForAll(bool all)
{
    if (m_labelsForAll == all)
        return;
    m_labelsForAll = all;
    refresh();
}

void NavBar::setVisible(bool visible)
{
    // Brought up to date before the parent's layout takes the bar's new size into account. A bar in a window
    // not shown yet waits for its show event.
    if (visible && m_stale && (isWindow() || parentWidget()->isVisible()))
        update();
    QWidget::setVisible(visible);
}

void NavBar::showEvent(QShowEvent* event)
{
    if (m_stale)
        update();
    QWidget::showEvent(event);
}

void NavBar::refresh()
{
    if (isVisible())
        update();
    else
        m_stale = true;
}

void NavBar::update()
{
    m_stale = false;
    if (m_orientation == Qt::Vertical) {
        // The rail keeps one width whichever destination is chosen: room for the widest title in the bolder
        // chosen style.
        int widest = 24;
        for (const Item& item : m_items) {
            const QFontMetrics fm(fontForText(labelStyle(Qt::Vertical, true).font(), item.title));
            widest = std::max(widest, fm.horizontalAdvance(item.title));
        }
        for (QToolButton* b : m_buttons)
            b->setMinimumWidth(widest + 16);
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        auto* b = m_buttons[i];
        const bool selected = static_cast<int>(i) == m_current;
        b->setChecked(selected);
        const HudTextStyle style = labelStyle(m_orientation, selected);
        b->setIcon(icon(m_items[i].icon, QColor::fromRgba(style.color), 24));
        const bool label = m_labelsForAll || selected;
        const QString title = label ? m_items[i].title : QString();
        b->setFont(fontForText(style.font(), title));
        if (m_orientation == Qt::Horizontal)
            static_cast<BarButton*>(b)->setLabel(title);
        else // a single "&" would be taken as a shortcut marker
            b->setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        b->setToolTip(m_items[i].title);
        b->setToolButtonStyle(label ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        // In a narrow bar the idle destinations keep the width of their icon and the chosen one takes the rest,
        // so its label can be read.
        if (m_orientation == Qt::Horizontal)
            b->setSizePolicy(label ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
}

#include "NavBar.moc"
