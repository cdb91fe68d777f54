#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTabBar>

class QBoxLayout;

// The bar of sub-tabs under a home tab or on a page (Yoga & Breath, Habits, Ayurveda, a client): an icon and a
// label per tab, muted while idle and both in the accent when chosen, the same in every area. Where the labels
// do not all fit the width, only the chosen tab keeps its label (shortened with "…" when even that is too long)
// and the others show their icon, drawn closer together, with the title as tooltip, as the bottom bar does; no
// tab is ever cut at the edge or hidden behind scroll arrows.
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
    // True while only the chosen tab shows its label.
    bool isCompact() const { return m_compact; }
    // As narrow as its tabs drawn as icons: the labels give way, the window does not widen for them.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void changeEvent(QEvent* event) override;

private:
    // The toolkit's hint of a tab, kept: it measures the label through the style sheet, and laying out the bar
    // asks for every tab's hint many times over.
    QSize baseHint(int index) const;
    void refresh();
    void setCompact(bool compact);

    QStringList m_icons;
    QStringList m_titles;
    bool m_compact = false;
    bool m_fitting = false;
    int m_spacingSaved = 0;
    mutable bool m_sizing = false; // the toolkit measures a shortened tab through tabSizeHint
    mutable QHash<QString, QSize> m_hints;
};
