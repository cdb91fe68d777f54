#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

// A column of cards under a scroll area that shows only the cards in and near the scroll area's view. All
// cards are built once and stay its children; filtering marks which of them are listed, and only the few that
// come into view are shown and placed. A keystroke in a search over hundreds of cards then shows, hides and
// lays out a dozen widgets, not hundreds.
class CardColumn final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardColumn)

public:
    explicit CardColumn(int spacing, QWidget* parent = nullptr);

    // Takes the cards in order, all listed; earlier cards are deleted.
    void setCards(const QList<QWidget*>& cards);
    const QList<QWidget*>& cards() const { return m_cards; }
    // Which cards are listed, one flag per card in order.
    void setListed(const QList<bool>& listed);
    bool isListed(qsizetype index) const { return m_listed.value(index); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The height of each card at the width, measured once per width (the cards do not change once built).
    const QList<int>& heightsAt(int width) const;
    void watchScrollArea();
    // Shows and places the listed cards that reach into the view (with a view's height to spare on either
    // side), and hides the others that were shown.
    void place();

    int m_spacing;
    QList<QWidget*> m_cards;
    QList<bool> m_listed;
    QList<qsizetype> m_live; // the cards shown now
    QPointer<QAbstractScrollArea> m_area;
    mutable QList<QPair<int, QList<int>>> m_heights; // the last few widths asked for
};
