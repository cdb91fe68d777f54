#pragma once

#include <QWidget>

struct AppContext;

// The Foods tab.
class FoodsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FoodsScreen)

public:
    explicit FoodsScreen(AppContext& ctx, QWidget* parent = nullptr);
};
