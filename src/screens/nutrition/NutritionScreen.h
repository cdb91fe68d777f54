#pragma once

#include <QWidget>

struct AppContext;

// The Nutrition tab.
class NutritionScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NutritionScreen)

public:
    explicit NutritionScreen(AppContext& ctx, QWidget* parent = nullptr);
};
