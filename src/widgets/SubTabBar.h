#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTabBar>

// The bar of sub-tabs under a home tab (Yoga & Breath, Habits): an icon and a label per tab, muted while idle
// and both in the accent when chosen, the same in every area. Where the labels do not all fit the width, only
// the chosen tab keeps its label and the others show their icon, with the title as tooltip, as the bottom bar
// does; no tab is ever cut at the edge.
class SubTabBar final : public QTabBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubTabBar)

public:
    struct Tab
    {
        QString icon;  // icon name under assets/icons
        QString title; // already translated
    };

    explicit SubTabBar(const QList<Tab>& tabs, QWidget* parent = nullptr);

    // Sets the titles again (after a language change), in tab order.
    void setTitles(const QStringList& titles);
    const QStringList& titles() const { return m_titles; }
    // The colour an icon is drawn in: the accent for the chosen tab, the muted colour for the others.
    QColor iconColour(int index) const;
    // True while only the chosen tab shows its label.
    bool isCompact() const { return m_compact; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QStringList m_icons;
    QStringList m_titles;
    bool m_compact = false;
    bool m_fitting = false;
};
