#pragma once

#include "utils/Json.h"
#include "widgets/HudPanel.h"
#include "widgets/PaintedItems.h"
#include "widgets/Theme.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TextLabel;

// Building blocks shared by the four Yoga & Breath tabs and the players.

namespace yogakit {

inline constexpr QRgb Green = 0xFF34D399;
inline constexpr QRgb Amber = 0xFFFFB23F;
inline constexpr QRgb Red = 0xFFFF4D6D;
inline constexpr QRgb Gold = 0xFFFFC857;

// Lines that one widget paints in its own column, each after an optional icon in a 16×18 cell at its top, as rows
// of an icon label and a text label drew them. A screen reader reads it as one text, its lines in order.
class TextRows final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextRows)
    Q_PROPERTY(QString a11yText READ a11yText)

public:
    explicit TextRows(QWidget* parent = nullptr);
    // The lines stand `spacing` apart inside `margins`.
    void setColumn(const QMargins& margins, int spacing);
    // A line in a text style, with a valid colour in place of the style's; with an icon, 8 units after it.
    void addLine(const QString& text, const HudTextStyle& style, const QColor& color = QColor(),
                 const QPixmap& icon = QPixmap());
    QStringList lines() const { return m_items.texts(); }
    QString a11yText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PaintedItems m_items{this};
    QVBoxLayout* m_column;
};

// One row per line: a 16-unit icon and the translated line in the small body style, wrapping (a TextRows).
QWidget* bullets(const QStringList& lines, const QColor& color = QColor(Green),
                 const QString& icon = QStringLiteral("check_circle_outline"), QWidget* parent = nullptr);
// An amber box: the health-and-safety icon and a bold title, then the lines with amber chevrons.
QWidget* safetyBox(const QString& title, const QStringList& lines, QWidget* parent = nullptr);
// The one-line timing of a breathing pattern: "At your own pace" for a single still phase, else
// "4 · 7 · 8 s" with "30× / 30" for a pulsed phase. Untranslated apart from the own-pace text.
QString patternTiming(const Json& breath);
// A small italic text, for the document's disclaimer under a tab.
TextLabel* smallNote(const QString& text, QWidget* parent = nullptr);
// A text in a theme style with an optional colour.
TextLabel* label(const QString& text, const HudTextStyle& style, const QColor& color = QColor(),
                 QWidget* parent = nullptr);

// A wrapping row of single-choice chips; `pick` is told the index tapped (also when it is already chosen).
class ChipRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChipRow)

public:
    explicit ChipRow(const QStringList& labels, QWidget* parent = nullptr);
    // The chip shown selected; -1 for none.
    void setSelected(int index);
    int selected() const { return m_selected; }
    QPushButton* chip(int index) const { return m_chips.value(index); }
    int count() const { return int(m_chips.size()); }

Q_SIGNALS:
    void picked(int index);

private:
    QList<QPushButton*> m_chips;
    int m_selected = -1;
};

// The name of a button that starts a practice: "Start" and what it starts.
QString startName(const QString& practice);

// A card that answers a tap anywhere on it (for list rows that open something), and Space or Return while it
// has the keyboard focus. A screen reader reads it as a button named by its accessible name, else by the first
// text on it.
class TapCard : public HudPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapCard)
    Q_CLASSINFO("a11yRole", "button")
    Q_PROPERTY(QString a11yText READ accessibleText)

public:
    explicit TapCard(QWidget* parent = nullptr);
    // Its accessible name; else, for a card that holds its button, its painted texts; else its first text.
    QString accessibleText() const;
    // The texts and icons the card paints itself, placed by the card's layouts.
    PaintedItems& painted() { return m_painted; }
    // For a card that holds its own button for the same action (a play button): that button is the keyboard
    // stop, and the card takes no focus and reads as the group of its texts and that button, not as a second
    // button around it.
    void setHoldsButton();

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PaintedItems m_painted{this};
    bool m_holdsButton = false;
};

// The index of `value` among `values`, or -1.
int indexOf(const QList<double>& values, double value);

} // namespace yogakit
