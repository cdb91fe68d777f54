#include "screens/nutrition/FoodsScreen.h"

#include "app/AppContext.h"
#include "screens/PlaceholderScreen.h"

#include <QVBoxLayout>

FoodsScreen::FoodsScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
{
    Q_UNUSED(ctx);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PlaceholderScreen(QStringLiteral("local_grocery_store"), QStringLiteral("Foods"), this));
}
