#pragma once

#include "engine/habits/Habit.h"
#include "engine/habits/HabitData.h"
#include "widgets/HudPanel.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class PageList;
class EmptyState;
class ProgressRow;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class TextLabel;
struct AppContext;

// One active habit on the Today tab: its name and stacking sentence, the streak, the day's controls and the
// warnings. The controls mark the day the card was last drawn for, even when it is tapped after midnight.
class HabitCard final : public HudPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HabitCard)

public:
    HabitCard(AppContext& ctx, HabitData doc, const Habit& habit, QWidget* parent = nullptr);
    // Draws the habit again from the store for the current day.
    void redraw(const Habit& habit);

    const Habit& habit() const { return m_habit; }
    QDate day() const { return m_day; }
    QCheckBox* checkbox() const { return m_check; }
    QPushButton* heldChip() const { return m_held; }
    QPushButton* slippedChip() const { return m_slipped; }
    QPushButton* urgeChip() const { return m_urge; }
    QWidget* flame() const { return m_flame; }
    QString flameText() const;
    TextLabel* alertLine() const { return m_alert; }
    TextLabel* noteLine() const { return m_note; }

private:
    void markDay(const std::optional<QString>& status, bool celebrate, bool slipHelp);

    AppContext& m_ctx;
    HabitData m_data;
    Habit m_habit;
    QDate m_day;
    TextLabel* m_name;
    TextLabel* m_stack;
    QWidget* m_flame;
    TextLabel* m_flameCount;
    QCheckBox* m_check = nullptr;
    QPushButton* m_held = nullptr;
    QPushButton* m_slipped = nullptr;
    QPushButton* m_urge = nullptr;
    TextLabel* m_alert;
    TextLabel* m_note;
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
    QPushButton* m_first;
    TextLabel* m_count = nullptr;
    ProgressRow* m_bar = nullptr;
    QList<QWidget*> m_holders; // one per active habit with a section, each holding its card once made
    QStringList m_shape;       // the sections and card ids last built
    QTimer m_midnight;
};
