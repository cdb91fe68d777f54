#pragma once

#include "engine/habits/Habit.h"
#include "engine/habits/HabitData.h"

#include <QWidget>
#include <optional>

class PageList;
class QPushButton;
class SectionCard;
class StepQueue;
struct AppContext;

// The user's active habits with an edit button each, and the habit library filtered by life area, from
// which a habit is added with one tap. A long list of habits is laid out a few rows at a time.
class MyHabitsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyHabitsTab)

public:
    MyHabitsTab(AppContext& ctx, HabitData doc, QWidget* parent = nullptr);

    // Draws the tab again from the store; while the tab is hidden, once it is next shown.
    void refresh();
    const std::optional<QString>& areaFilter() const { return m_area; }
    void setAreaFilter(const std::optional<QString>& area);
    // Adds the library template with that name, as its "Add" button does.
    void addTemplate(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* habitsList();
    QWidget* habitRow(const Habit& habit);
    QWidget* library();

    AppContext& m_ctx;
    HabitData m_data;
    std::optional<QString> m_area;
    PageList* m_page;
    StepQueue* m_rows; // the rows of "Your habits" still to be made
    bool m_dirty = false;
};
