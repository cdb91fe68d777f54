#pragma once

#include "engine/habits/HabitData.h"

#include <QWidget>
#include <optional>

class LearnTab;
class MyHabitsTab;
class ProgressTab;
class QStackedWidget;
class QTabBar;
class TodayTab;
struct AppContext;

// The Habits tab: a spinner while the habits document and the habit store load, then the Today, My habits,
// Progress and Learn tabs, always opening on Today.
class HabitsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HabitsScreen)

public:
    enum Tab { Today, MyHabits, Progress, Learn };

    explicit HabitsScreen(AppContext& ctx, QWidget* parent = nullptr);

    bool isLoaded() const { return m_data.has_value(); }
    QTabBar* tabBar() const { return m_tabs; }
    void setCurrentTab(Tab tab);
    Tab currentTab() const;
    TodayTab* today() const { return m_today; }
    MyHabitsTab* myHabits() const { return m_myHabits; }
    ProgressTab* progress() const { return m_progress; }
    LearnTab* learn() const { return m_learn; }

Q_SIGNALS:
    void loaded();

private:
    void showWhenStoreLoaded();
    void showTabs(HabitData doc);
    void retranslate();

    AppContext& m_ctx;
    std::optional<HabitData> m_data;
    std::optional<HabitData> m_pending; // the loaded document, while the habit store is still loading
    QStackedWidget* m_stack;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_views = nullptr;
    TodayTab* m_today = nullptr;
    MyHabitsTab* m_myHabits = nullptr;
    ProgressTab* m_progress = nullptr;
    LearnTab* m_learn = nullptr;
};
