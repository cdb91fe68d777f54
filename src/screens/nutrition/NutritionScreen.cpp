#include "screens/nutrition/NutritionScreen.h"

#include "app/AppContext.h"
#include "screens/PlaceholderScreen.h"

#include <QVBoxLayout>

NutritionScreen::NutritionScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
{
    Q_UNUSED(ctx);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PlaceholderScreen(QStringLiteral("calculate"), QStringLiteral("Nutrition"), this));
}
