#pragma once

#include "engine/habits/Habit.h"
#include "engine/habits/HabitData.h"
#include "widgets/HudPanel.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class Chip;
class PageList;
class EmptyState;
class ProgressRow;
class QCheckBox;
class QPushButton;
class QStackedWidget;
class IconItem;
class TextItem;
class TextLabel;
struct AppContext;

// One active habit on the Today tab: its name and stacking sentence, the streak, the day's controls and the
// warnings. The controls mark the day the card was last drawn for, even when it is tapped after midnight. Its
// texts and the flame are painted by the card itself and read by a screen reader as the card's name, around
// the controls; the card is made empty and takes its rows at build(), as a long tab comes to it.
class HabitCard final : public HudPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HabitCard)
    Q_CLASSINFO("a11yRole", "group")
    Q_PROPERTY(QString a11yText READ a11yText)

public:
    HabitCard(AppContext& ctx, HabitData doc, const Habit& habit, QWidget* parent = nullptr);
    // Makes the rows and draws the habit from the store; once.
    void build();
    bool isBuilt() const { return m_name != nullptr; }
    // Draws the habit again from the store for the current day.
    void redraw(const Habit& habit);

    const Habit& habit() const { return m_habit; }
    QDate day() const { return m_day; }
    QCheckBox* checkbox() const { return m_check; }
    QPushButton* heldChip() const { return m_held; }
    QPushButton* slippedChip() const { return m_slipped; }
    QPushButton* urgeChip() const { return m_urge; }
    // The streak, "🔥 12", shown beside the name while above 0.
    QString flameText() const;
    bool flameShown() const;
    // The amber warning lines, empty while hidden.
    QString alertText() const;
    QString noteText() const;
    // The painted texts in reading order.
    QString a11yText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void markDay(const std::optional<QString>& status, bool celebrate, bool slipHelp);
    QRect flameRect() const;

    AppContext& m_ctx;
    HabitData m_data;
    Habit m_habit;
    QDate m_day;
    TextItem* m_name = nullptr;
    TextItem* m_stack = nullptr;
    IconItem* m_fire = nullptr;
    TextItem* m_flameCount = nullptr;
    QCheckBox* m_check = nullptr;
    QPushButton* m_held = nullptr;
    QPushButton* m_slipped = nullptr;
    QPushButton* m_urge = nullptr;
    TextItem* m_alert = nullptr;
    TextItem* m_note = nullptr;
};

// Today's active habits by time of day, with the day's count; it draws a new day at local midnight. A card is
// made when it is scrolled near, or a few at a time in the turns after the cards were laid out.
class TodayTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodayTab)

public:
    TodayTab(AppContext& ctx, HabitData doc, QWidget* parent = nullptr);

    // Re-reads the store; the cards are rebuilt only when the set of cards changed.
    void refresh();
    // What the midnight timer does: the tab is drawn for the new day and the timer armed for the next.
    void dayTurned();

    // The cards made so far, in page order.
    QList<HabitCard*> cards() const;
    QString countText() const;
    const QTimer& midnightTimer() const { return m_midnight; }

Q_SIGNALS:
    void chooseFirstHabit();

private:
    void rebuild();
    void armMidnight();

    AppContext& m_ctx;
    HabitData m_data;
    QStackedWidget* m_stack;
    PageList* m_page;
    EmptyState* m_empty;
    Chip* m_first;
    TextLabel* m_count = nullptr;
    ProgressRow* m_bar = nullptr;
    QList<HabitCard*> m_cards; // one per active habit with a section, built as the page comes to it
    QStringList m_shape;       // the sections and card ids last built
    QTimer m_midnight;
};
