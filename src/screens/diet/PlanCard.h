#pragma once

#include "api/Fields.h"
#include "engine/diet/Plans.h"

#include <QPointer>
#include <QWidget>

struct AppContext;
class QMenu;
class QToolButton;
class RemoteCtl;

// One plan of the plans page: its notes, totals against the day's energy target and items by meal or part, with
// a menu to add an item, add the plan to the day, turn it off or on, and delete it. A plan that is off is drawn
// dimmed. The card keeps no state: every action posts, and the page reloads and builds its cards anew.
class PlanCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanCard)

public:
    PlanCard(AppContext& ctx, const Plan& plan, const PlansAnswer& answer, RemoteCtl& ctl, QWidget* parent = nullptr);

    qint64 planId() const { return m_plan.id; }
    QMenu* menu() const { return m_menu; }

    // The add flow: a food for a meal of a diet plan (meal, then the food picker), an exercise of a workout plan.
    void addItem();
    void addToDay();
    void toggle();
    // Asks first; only "Delete" posts.
    void askDelete();

private:
    void addDietItem();
    void addExercise();
    void post(const QString& path, const Fields& fields = {});

    AppContext& m_ctx;
    Plan m_plan;
    QStringList m_weekdays;
    QStringList m_dietSections;
    QStringList m_workoutSections;
    QPointer<RemoteCtl> m_ctl;
    QToolButton* m_menuButton;
    QMenu* m_menu;
};
