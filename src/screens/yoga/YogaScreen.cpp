#include "screens/yoga/YogaScreen.h"

#include "app/AppContext.h"
#include "screens/PlaceholderScreen.h"

#include <QVBoxLayout>

YogaScreen::YogaScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
{
    Q_UNUSED(ctx);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PlaceholderScreen(QStringLiteral("self_improvement"), QStringLiteral("Yoga & Breath"), this));
}
