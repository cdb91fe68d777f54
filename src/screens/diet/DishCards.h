#pragma once

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <vector>

// The dishes of the list as cards of three lines (the name in bold, region, meal and figures, the preparation)
// with the mark of the dish's nature at the end. The cards are painted by this one widget, so a keystroke of
// the search only changes which of them are shown.
class DishCards final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DishCards)
    // A reader meets a list of the shown cards, each with its name and figures, and hears the one the arrow
    // keys are on (the one Return opens).
    Q_PROPERTY(QStringList a11yItems READ a11yItems)
    Q_PROPERTY(int a11yCurrent READ current)

public:
    struct Card
    {
        QString title;
        QString line; // region, meal, energy and protein
        QString prep;
        QString mark;
    };

    explicit DishCards(std::vector<Card> cards, QWidget* parent = nullptr);

    // Another list in place of the cards, all of them shown, none hovered or current.
    void setCards(std::vector<Card> cards);

    // The places of the cards to show, in order.
    void setShown(std::vector<int> shown);
    const std::vector<int>& shown() const { return m_shown; }
    const Card& card(int place) const { return m_cards[size_t(place)]; }
    // Where the n-th shown card is drawn.
    QRect cardRect(int n) const;
    // The texts of the shown cards, as a reader hears them: name, then region, meal and figures.
    QStringList a11yItems() const;
    // The shown card the arrow keys are on and Return opens; -1 for none.
    int current() const { return m_current; }
    Q_INVOKABLE QRect a11yItemRect(int n) const { return cardRect(n); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A card was chosen, by its place among all cards.
    void opened(int place);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setCurrent(int n);
    int rowHeight() const;
    int shownAt(const QPoint& pos) const;
    const QPixmap& markPicture(const QString& mark, const QColor& pen) const;
    // A card's title, line and preparation as drawn at a width: their faces, line heights and elided texts.
    struct Drawn
    {
        int width = -1;
        QFont fonts[3];
        int heights[3] = {};
        QString texts[3];
    };
    const Drawn& drawn(int place, int width) const;

    std::vector<Card> m_cards;
    std::vector<int> m_shown;
    int m_hover = -1;
    int m_current = -1; // the shown card that Enter opens
    mutable int m_rowHeight = -1;
    mutable QHash<QString, QPixmap> m_marks; // each mark as drawn at the row height
    mutable std::vector<Drawn> m_drawn;      // per card, made as it is first drawn
};
