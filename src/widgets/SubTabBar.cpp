#include "widgets/SubTabBar.h"

#include "widgets/Icons.h"
#include "widgets/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <algorithm>

namespace {

constexpr int kIconSize = 18;
constexpr int kCompactMargin = 6; // either side of an idle tab's icon in a compact bar

// A single "&" would be taken as a shortcut marker.
QString shown(const QString& title)
{
    return QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

SubTabBar::SubTabBar(const QList<Tab>& tabs, QWidget* parent)
    : QTabBar(parent)
{
    setObjectName(QStringLiteral("subTabs"));
    setExpanding(false);
    setDrawBase(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight); // should even the chosen label alone not fit
    setIconSize(QSize(kIconSize, kIconSize));
    // The bar takes the row's width, so it can tell whether every label fits.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const Tab& tab : tabs) {
        m_icons << tab.icon;
        m_titles << tab.title;
        addTab(shown(tab.title));
    }
    connect(this, &QTabBar::currentChanged, this, &SubTabBar::refresh);
    refresh();
}

SubTabBar* SubTabBar::addTo(QBoxLayout* column, const QList<Tab>& tabs, QWidget* parent)
{
    auto* bar = new SubTabBar(tabs, parent);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 4, 12, 0);
    row->addWidget(bar);
    column->addLayout(row);
    return bar;
}

void SubTabBar::setTitles(const QStringList& titles)
{
    for (int i = 0; i < m_titles.size() && i < titles.size(); ++i)
        m_titles[i] = titles[i];
    refresh();
}

QColor SubTabBar::iconColour(int index) const
{
    const HudPalette& p = hudTheme().palette;
    return QColor::fromRgba(index == currentIndex() ? p.accent : p.muted);
}

void SubTabBar::resizeEvent(QResizeEvent* event)
{
    QTabBar::resizeEvent(event);
    refresh();
}

QSize SubTabBar::baseHint(int index) const
{
    // Everything the hint is made of: the label as it is now (the toolkit sets a shortened one while it measures),
    // the icon, the font, the spacing and the tab's place and state, which the style sheet's rules may look at.
    const QString key = tabText(index) + QChar(0x1F) + font().key() +
                        QStringLiteral("|%1|%2|%3|%4|%5|%6|%7")
                            .arg(index)
                            .arg(count())
                            .arg(currentIndex())
                            .arg(tabIcon(index).isNull())
                            .arg(iconSize().width())
                            .arg(iconSize().height())
                            .arg(m_compact);
    auto it = m_hints.constFind(key);
    if (it == m_hints.cend()) {
        if (m_hints.size() > 512) // labels shortened at many widths
            m_hints.clear();
        it = m_hints.insert(key, QTabBar::tabSizeHint(index));
    }
    return *it;
}

void SubTabBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        m_hints.clear();
    QTabBar::changeEvent(event);
}

QSize SubTabBar::tabSizeHint(int index) const
{
    QSize hint = baseHint(index);
    if (!m_compact || m_fitting || m_sizing)
        return hint;
    // An idle tab of a compact bar is its icon with a small margin on either side.
    if (index != currentIndex())
        return QSize(iconSize().width() + 2 * kCompactMargin, hint.height());
    // The chosen label takes what the icons leave of the width, and no more.
    m_sizing = true;
    const int others = (count() - 1) * (iconSize().width() + 2 * kCompactMargin);
    const int least = minimumTabSizeHint(index).width();
    m_sizing = false;
    hint.setWidth(std::max(least, std::min(hint.width(), width() - others)));
    return hint;
}

QSize SubTabBar::minimumTabSizeHint(int index) const
{
    // The icon stays whole when the label is shortened.
    const bool sizing = m_sizing;
    m_sizing = true;
    QSize least = QTabBar::minimumTabSizeHint(index);
    m_sizing = sizing;
    return least.expandedTo(QSize(iconSize().width(), least.height()));
}

QSize SubTabBar::minimumSizeHint() const
{
    return QSize(count() * (iconSize().width() + 2 * kCompactMargin), QTabBar::minimumSizeHint().height());
}

void SubTabBar::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    const int before = count() > 0 ? baseHint(0).width() : 0;
    m_compact = compact;
    setProperty("compact", compact);
    style()->unpolish(this);
    style()->polish(this);
    // What the closer spacing saves per tab, so the full width can be told without drawing the tabs apart again.
    if (compact && count() > 0)
        m_spacingSaved = std::max(0, before - baseHint(0).width());
}

void SubTabBar::refresh()
{
    if (m_fitting)
        return;
    m_fitting = true;
    // The bar is one tab stop whose arrows pick the tab: a screen reader names it by the tab it is on, in full.
    // Set again unchanged, the name would be told to a reader again at each refit.
    if (currentIndex() >= 0 && currentIndex() < m_titles.size() && accessibleName() != m_titles[currentIndex()])
        setAccessibleName(m_titles[currentIndex()]);
    // Measured with every label shown at the full spacing; the bar's own width does not follow its tabs, so this
    // cannot loop.
    int full = 0;
    for (int i = 0; i < count(); ++i) {
        setTabText(i, shown(m_titles.value(i)));
        setTabIcon(i, icon(m_icons.value(i), iconColour(i), kIconSize));
        full += baseHint(i).width() + (m_compact ? m_spacingSaved : 0);
    }
    setCompact(width() > 0 && full > width());
    m_fitting = false;
    for (int i = 0; i < count(); ++i) {
        const QString& title = m_titles.value(i);
        const bool label = !m_compact || i == currentIndex();
        setTabText(i, label ? shown(title) : QString());
        setTabToolTip(i, label ? QString() : title);
        setAccessibleTabName(i, title);
    }
}
