#pragma once

#include <QWidget>

struct AppContext;

// The Habits tab.
class HabitsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HabitsScreen)

public:
    explicit HabitsScreen(AppContext& ctx, QWidget* parent = nullptr);
};
