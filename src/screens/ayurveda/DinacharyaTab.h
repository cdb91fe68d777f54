#pragma once

#include "screens/ayurveda/AyurKit.h"
#include "store/AyurStore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

class QLabel;
class TextLabel;

// Today's share of the routine: a ring with "ticked/steps" at its centre.
class RoutineRing final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoutineRing)
    Q_PROPERTY(QString a11yText READ a11yText)
    Q_PROPERTY(double a11yValue READ share)

public:
    explicit RoutineRing(QWidget* parent = nullptr);
    void setCounts(int ticked, int steps);
    double share() const;
    QString centreText() const;
    // "3 of 8 done", as a reader hears the ring.
    QString a11yText() const;
    QSize sizeHint() const override { return QSize(64, 64); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_ticked = 0;
    int m_steps = 0;
};

// The seven days that end today, oldest first: one dot each, stronger the more steps were ticked.
class WeekDots final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeekDots)
    // A reader hears each day as its tooltip says it: the day and its ticks.
    Q_PROPERTY(QStringList a11yItems READ a11yItems)

public:
    struct Day
    {
        QDate date;
        int ticked = 0;
    };
    explicit WeekDots(QWidget* parent = nullptr);
    void setDays(const QList<Day>& days, int steps);
    // The dot's opacity: ticked × 0.8 / steps + 0.12.
    double alphaOf(int index) const;
    QString tipOf(int index) const;
    QStringList a11yItems() const;
    int count() const { return int(m_days.size()); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int dotAt(const QPoint& pos) const;

    QList<Day> m_days;
    int m_steps = 0;
};

// The third sub-tab: today's routine ticked slot by slot, the ring, the week's dots and the streak, and the
// reminders with their switch and times.
class DinacharyaTab final : public ayurui::AyurTab
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DinacharyaTab)

public:
    DinacharyaTab(AppContext& ctx, ayurui::AyurSource& source, QWidget* parent = nullptr);

    void tick(int step, bool on);
    // The reminder switch: on asks for the desktop's permission first.
    void toggleReminders(bool on);
    // Opens the time picker for a slot (by its index in the document).
    void pickTime(int slot);
    // The time picked for a slot: saved, and the reminders scheduled anew while they are on.
    void setTime(int slot, const QTime& time);

    RoutineRing* ring() const { return m_ring; }
    WeekDots* dots() const { return m_dots; }
    TextLabel* streakLabel() const { return m_streak; }
    ayurui::ToggleSwitch* reminderSwitch() const { return m_switch; }
    bool isBusy() const { return m_busy; }
    // The check rows of each step shown, in order: step index, row.
    const std::vector<std::pair<int, ayurui::MarkRow*>>& stepRows() const { return m_steps; }
    // The time shown on each slot's card and in the reminders card, in slot order.
    QStringList cardTimes() const;
    QStringList reminderTimes() const;
    QList<QWidget*> timeRows() const { return m_timeRows; }

protected:
    void rebuild() override;

private:
    void refresh();
    void changed(ReminderChange change);

    RoutineRing* m_ring = nullptr;
    WeekDots* m_dots = nullptr;
    TextLabel* m_streak = nullptr;
    ayurui::ToggleSwitch* m_switch = nullptr;
    std::vector<std::pair<int, ayurui::MarkRow*>> m_steps;
    QList<TextLabel*> m_cardTimes;
    QList<TextLabel*> m_rowTimes;
    QList<QWidget*> m_timeRows;
    bool m_busy = false; // a switch or time change is on its way to the store and the reminders
};
