#pragma once

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>

#include "widgets/Access.h"

class ViewWatch;

// A column of cards under a scroll area that makes and shows only the cards in and near the scroll area's
// view. A card is made the first time it comes into view (or the keyboard reaches it), or in a turn soon after
// it comes near the view, and then stays one of the column's children; filtering marks which cards are listed,
// and only the few that come into view are shown and placed. A book of thousands of clients then opens with a
// screenful of cards, and a keystroke in its search shows, hides and lays out a dozen widgets, not thousands.
class CardColumn final : public QWidget, public a11y::TabContainer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardColumn)

public:
    // Makes the card at an index, without a parent.
    using Make = std::function<QWidget*(qsizetype index)>;
    // Which cards are alike in height: a card not made yet stands as tall as a made one of its shape.
    using Shape = std::function<int(qsizetype index)>;

    explicit CardColumn(int spacing, QWidget* parent = nullptr);

    // Takes `count` cards, all listed, made by `make` as they are needed; earlier cards are deleted.
    void setCards(qsizetype count, Make make, Shape shape);
    qsizetype count() const { return m_cards.size(); }
    // The card at the index, or null while it has not been made.
    QWidget* card(qsizetype index) const { return m_cards.value(index); }
    // Where the card at the index stands in the column (made or not), at the column's width.
    QRect cardRect(qsizetype index) const;
    // Which cards are listed, one flag per card in order.
    void setListed(const QList<bool>& listed);
    bool isListed(qsizetype index) const { return m_listed.value(index); }

    // Tab and Shift+Tab go from card to card in the column's order, making the next card when it is not there.
    QWidget* tabWithin(QWidget* focus, bool next) override;
    QWidget* tabEntry(bool next) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Moved, by a part above it that changed its height, it shows what has come into view.
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Heights
    {
        int width = 0;
        QList<int> of; // per card, -1 until measured (made cards) or estimated
    };
    QWidget* make(qsizetype index) const;
    // The card at the index made, placed and shown; its stops for Tab, first to last.
    QList<QWidget*> reach(qsizetype index);
    QWidget* scrolledTo(QWidget* stop) const;
    Heights& heightsAt(int width) const;
    int heightOf(qsizetype index, Heights& at) const;
    // Shows and places the listed cards that reach into the view or near it (a view's height on either side),
    // making those in view that are not made yet, and those near it too with `nearToo`, for a few milliseconds;
    // hides the others that were shown.
    void place(bool nearToo = false);
    qsizetype cardHolding(const QWidget* widget) const;

    int m_spacing;
    Make m_make;
    mutable QList<QWidget*> m_cards;           // null until made
    QList<int> m_shapes;                       // per card
    mutable QHash<int, qsizetype> m_exemplars; // a made card of each shape
    QList<bool> m_listed;
    QList<qsizetype> m_live; // the cards shown now
    ViewWatch* m_view;
    mutable QList<Heights> m_heights; // the last few widths asked for
};
