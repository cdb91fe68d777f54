#include "widgets/SubTabBar.h"

#include "widgets/Icons.h"
#include "widgets/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int kIconSize = 18;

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
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setIconSize(QSize(kIconSize, kIconSize));
    // The bar takes the row's width and scrolls within it; the window never widens for the tabs.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each insertion lays out every tab before it (the toolkit looks for the tab under the pointer), measuring each
    // label through the style sheet: while the tabs go in, none is measured, and the bar is laid out once, when it
    // is first shown, as the icons set below leave it to be laid out again.
    m_filling = true;
    for (const Tab& tab : tabs) {
        m_icons << tab.icon;
        m_titles << tab.title;
        addTab(shown(tab.title));
    }
    m_filling = false;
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

bool SubTabBar::scrolls() const
{
    for (const QToolButton* b : findChildren<QToolButton*>())
        if (b->isVisibleTo(this))
            return true;
    return false;
}

QRect SubTabBar::shownPart(int index) const
{
    QRect view = rect();
    // The toolkit puts both scroll buttons at the bar's end, over the tabs that run on under them.
    for (const QToolButton* b : findChildren<QToolButton*>())
        if (b->isVisibleTo(this))
            view.setRight(std::min(view.right(), b->geometry().left() - 1));
    return tabRect(index).intersected(view);
}

QSize SubTabBar::baseHint(int index) const
{
    // Everything the hint is made of: the label, the icon, the font and the tab's place and state as the style
    // sheet's rules see them (first, middle, last or only; chosen, or next to the chosen one), so a new choice
    // measures again only the tabs around the old and the new one.
    const int place = count() == 1 ? 0 : index == 0 ? 1 : index == count() - 1 ? 2 : 3;
    const int chosen = index == currentIndex()       ? 0
                       : index == currentIndex() - 1 ? 1
                       : index == currentIndex() + 1 ? 2
                                                     : 3;
    const QString key = tabText(index) + QChar(0x1F) + font().key() +
                        QStringLiteral("|%1|%2|%3|%4|%5")
                            .arg(place)
                            .arg(chosen)
                            .arg(tabIcon(index).isNull())
                            .arg(iconSize().width())
                            .arg(iconSize().height());
    auto it = m_hints.constFind(key);
    if (it == m_hints.cend()) {
        if (m_hints.size() > 512) // many languages and fonts in one run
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
    return m_filling ? QSize() : baseHint(index);
}

void SubTabBar::refresh()
{
    // The bar is one tab stop whose arrows pick the tab: a screen reader names it by the tab it is on, in full.
    // Set again unchanged, the name would be told to a reader again at each refit.
    if (currentIndex() >= 0 && currentIndex() < m_titles.size() && accessibleName() != m_titles[currentIndex()])
        setAccessibleName(m_titles[currentIndex()]);
    // Each text or icon set lays the whole bar out again while it is shown: only what changed is set (a language
    // change, or the two tabs a choice moves between).
    m_iconColours.resize(count());
    for (int i = 0; i < count(); ++i) {
        const QString& title = m_titles.value(i);
        if (const QString text = shown(title); tabText(i) != text)
            setTabText(i, text);
        if (const QColor colour = iconColour(i); colour != m_iconColours[i]) {
            setTabIcon(i, icon(m_icons.value(i), colour, kIconSize));
            m_iconColours[i] = colour;
        }
        if (accessibleTabName(i) != title)
            setAccessibleTabName(i, title);
    }
}
