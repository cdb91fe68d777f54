#pragma once

#include "engine/habits/HabitData.h"
#include "widgets/SubTabBar.h"

#include <QWidget>
#include <functional>
#include <optional>

class LearnTab;
class MyHabitsTab;
class ProgressTab;
class QStackedWidget;
class RetryView;
class TodayTab;
struct AppContext;

// The Habits tab: a spinner while the habits document and the habit store load, then the Today, My habits,
// Progress and Learn tabs, always opening on Today. A document that cannot be loaded shows the reason and a way
// to try again.
class HabitsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HabitsScreen)

public:
    enum Tab { Today, MyHabits, Progress, Learn };

    using Loader = std::function<QCoro::Task<Result<HabitData>>()>;
    // loader: where the document comes from; by default the content files (a downloaded copy, else the
    // installed one).
    explicit HabitsScreen(AppContext& ctx, QWidget* parent = nullptr, Loader loader = {});

    bool isLoaded() const { return m_data.has_value(); }
    // The document could not be loaded: the reason is shown with "Try again".
    bool isFailed() const { return !m_data && !m_loading && !m_error.isEmpty(); }
    RetryView* failedView() const { return m_failedView; }
    // Loads the document (again); a load under way is left to finish.
    void load();
    SubTabBar* tabBar() const { return m_tabs; }
    void setCurrentTab(Tab tab);
    Tab currentTab() const;
    TodayTab* today() const { return m_today; }
    // The other tabs are built at their first visit; asking for one builds it now.
    MyHabitsTab* myHabits();
    ProgressTab* progress();
    LearnTab* learn();

Q_SIGNALS:
    void loaded();

private:
    void showWhenStoreLoaded();
    void showTabs(HabitData doc);
    QWidget* tabView(Tab tab);
    void retranslate();

    AppContext& m_ctx;
    Loader m_loader;
    std::optional<HabitData> m_data;
    std::optional<HabitData> m_pending; // the loaded document, while the habit store is still loading
    bool m_loading = false;
    QString m_error;
    QStackedWidget* m_stack;
    RetryView* m_failedView;
    SubTabBar* m_tabs = nullptr;
    QStackedWidget* m_views = nullptr;
    TodayTab* m_today = nullptr;
    MyHabitsTab* m_myHabits = nullptr;
    ProgressTab* m_progress = nullptr;
    LearnTab* m_learn = nullptr;
};
