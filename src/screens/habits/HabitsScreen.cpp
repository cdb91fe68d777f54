#include "screens/habits/HabitsScreen.h"

#include "app/AppContext.h"
#include "screens/PlaceholderScreen.h"

#include <QVBoxLayout>

HabitsScreen::HabitsScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
{
    Q_UNUSED(ctx);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PlaceholderScreen(QStringLiteral("track_changes"), QStringLiteral("Habits"), this));
}
