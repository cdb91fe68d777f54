#pragma once

#include "engine/habits/HabitData.h"

#include <QWidget>
#include <optional>

class PageList;
class QPushButton;
class SectionCard;
struct AppContext;

// The user's active habits with an edit button each, and the habit library filtered by life area, from
// which a habit is added with one tap.
class MyHabitsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyHabitsTab)

public:
    MyHabitsTab(AppContext& ctx, HabitData doc, QWidget* parent = nullptr);

    void refresh();
    const std::optional<QString>& areaFilter() const { return m_area; }
    void setAreaFilter(const std::optional<QString>& area);
    // Adds the library template with that name, as its "Add" button does.
    void addTemplate(const QString& name);

private:
    QWidget* habitsList();
    QWidget* library();

    AppContext& m_ctx;
    HabitData m_data;
    std::optional<QString> m_area;
    PageList* m_page;
};
