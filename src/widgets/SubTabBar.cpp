#include "widgets/SubTabBar.h"

#include "widgets/Icons.h"
#include "widgets/Theme.h"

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

void SubTabBar::refresh()
{
    if (m_fitting)
        return;
    m_fitting = true;
    // The bar is one tab stop whose arrows pick the tab: a screen reader names it by the tab it is on, in full.
    if (currentIndex() >= 0 && currentIndex() < m_titles.size())
        setAccessibleName(m_titles[currentIndex()]);
    // Measured with every label shown; the bar's own width does not follow its tabs, so this cannot loop.
    int full = 0;
    for (int i = 0; i < count(); ++i) {
        setTabText(i, shown(m_titles.value(i)));
        full += tabSizeHint(i).width();
    }
    m_compact = width() > 0 && full > width();
    for (int i = 0; i < count(); ++i) {
        const QString& title = m_titles.value(i);
        const bool label = !m_compact || i == currentIndex();
        setTabText(i, label ? shown(title) : QString());
        setTabToolTip(i, label ? QString() : title);
        setAccessibleTabName(i, title);
        setTabIcon(i, icon(m_icons.value(i), iconColour(i), kIconSize));
    }
    m_fitting = false;
}
