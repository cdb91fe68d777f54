#pragma once

#include <QWidget>

struct AppContext;

// The Yoga & Breath tab.
class YogaScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(YogaScreen)

public:
    explicit YogaScreen(AppContext& ctx, QWidget* parent = nullptr);
};
