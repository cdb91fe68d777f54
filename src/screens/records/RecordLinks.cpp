/*
 * Builds the two buttons that lead to the lab reports and the family board, and holds the
 * functions that open those pages. A click hands the context and this widget to openLabs or
 * openFamily, which finds a page host and pushes a new screen on it.
 */
#include "screens/records/RecordLinks.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "screens/records/FamilyScreen.h"
#include "screens/records/LabsScreen.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QPushButton>

namespace {

QPushButton* linkButton(const QString& iconName, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    setHudRole(button, HudRole::Outlined);
    button->setIcon(icon(iconName, argb(hud::Accent), 20));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

void openLabs(AppContext& ctx, QWidget* from)
{
    // The context's own host comes first; the widget's is looked up only when that is null.
    PageHost* host = ctx.pages ? ctx.pages : PageHost::of(from);
    // The screen is made only once a host is found, so without one nothing is built or shown.
    if (host)
        host->push(new LabsScreen(ctx));
}

void openFamily(AppContext& ctx, QWidget* from)
{
    PageHost* host = ctx.pages ? ctx.pages : PageHost::of(from);
    if (host)
        host->push(new FamilyScreen(ctx));
}

RecordLinks::RecordLinks(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
{
    auto* flow = new FlowLayout(this, 12, 8);
    QPushButton* labs = linkButton(QStringLiteral("science"), t("Lab reports"), this);
    labs->setObjectName(QStringLiteral("labs"));
    QPushButton* family = linkButton(QStringLiteral("family_restroom"), t("Family health"), this);
    family->setObjectName(QStringLiteral("family"));
    flow->addWidget(labs);
    flow->addWidget(family);
    // The handlers keep the context's address, so it must outlive this widget.
    AppContext* c = &ctx;
    connect(labs, &QPushButton::clicked, this, [c, this] { openLabs(*c, this); });
    connect(family, &QPushButton::clicked, this, [c, this] { openFamily(*c, this); });
}
