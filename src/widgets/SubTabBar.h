#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTabBar>

class QBoxLayout;

// The bar of sub-tabs under a home tab or on a page (Yoga & Breath, Habits, Ayurveda, a client): an icon and a
// label per tab, muted while idle and both in the accent when chosen, the same in every area. Every tab keeps its
// label and icon; where they do not all fit the width, the bar scrolls sideways: the arrow keys go from tab to
// tab and bring the chosen one into view, and two arrow buttons at its end scroll it by pointer.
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
    // A bar of the tabs at the top of a column, in a row with the margins every area gives its sub-tabs.
    static SubTabBar* addTo(QBoxLayout* column, const QList<Tab>& tabs, QWidget* parent);

    // Sets the titles again (after a language change), in tab order.
    void setTitles(const QStringList& titles);
    const QStringList& titles() const { return m_titles; }
    // The colour an icon is drawn in: the accent for the chosen tab, the muted colour for the others.
    QColor iconColour(int index) const;
    // True while the tabs are wider than the bar, which then scrolls.
    bool scrolls() const;
    // The part of a tab that shows between the bar's ends and its scroll buttons, in the bar's coordinates.
    QRect shownPart(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    void changeEvent(QEvent* event) override;

private:
    // The toolkit's hint of a tab, kept: it measures the label through the style sheet, and laying out the bar
    // asks for every tab's hint many times over.
    QSize baseHint(int index) const;
    void refresh();

    QStringList m_icons;
    QStringList m_titles;
    QList<QColor> m_iconColours; // the colour each tab's icon was last drawn in
    mutable QHash<QString, QSize> m_hints;
    bool m_filling = false; // while the constructor adds the tabs
};
