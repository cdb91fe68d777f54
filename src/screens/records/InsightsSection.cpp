/*
 * Shows the coach text, an optional hint and a coloured box per insight, all read once from the
 * summary. The header button posts a request for a new coach summary through the page. The labels
 * are not updated here, so a new text needs a section built from a newer summary.
 */
#include "screens/records/InsightsSection.h"

#include "engine/records/RecordsViews.h"
#include "i18n/I18n.h"
#include "screens/records/RecordsPage.h"
#include "widgets/BoxDecoration.h"
#include "widgets/DecoratedBox.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace recordsui;

namespace {

// The level colour at a tenth of its strength behind the text, and a bar of it at the start.
QWidget* insightBox(const records::InsightBox& box)
{
    const QColor color = QColor::fromRgba(box.color);
    auto* panel = new DecoratedBox;
    panel->setObjectName(QStringLiteral("insight"));
    BoxDecoration d;
    d.fill = withAlpha(color, 0.10);
    d.radius = 10;
    panel->setDecoration(d);
    auto* row = new QHBoxLayout(panel);
    // The left, top and bottom margins are zero so that the bar reaches the panel's edges. The
    // text gets its vertical space from its own layout below, as a margin here would shorten the
    // bar too.
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(10);
    auto* bar = new DecoratedBox(panel);
    BoxDecoration b;
    b.fill = color;
    b.radius = 2;
    bar->setDecoration(b);
    bar->setFixedWidth(4);
    row->addWidget(bar);
    auto* text = label(box.text, hudTheme().text.bodyMedium, panel);
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(0, 10, 0, 10);
    padded->addWidget(text);
    row->addLayout(padded, 1);
    return panel;
}

} // namespace

InsightsSection::InsightsSection(const Json& summary, RecordsPage& page, QWidget* parent)
    : RecordsSection(page, t("Health insights"), QStringLiteral("psychology"),
                     headerButton(QStringLiteral("auto_awesome"), t("Coach summary")), parent)
{
    const records::InsightsView v = records::insightsView(summary);
    if (!v.coach.isEmpty()) {
        auto* coach = label(v.coach, hudTheme().text.bodyMedium, body());
        coach->setObjectName(QStringLiteral("coach"));
        add(coach);
    }
    // The view decides on the hint by itself, so it can stand beside a coach text or boxes.
    if (v.hint)
        add(hint(t("Log a few vitals and a day or two of steps / sleep to see insights here."), body()));
    for (const records::InsightBox& box : v.boxes)
        add(insightBox(box));

    RecordsPage* p = &m_page;
    connect(headerAction(), &QToolButton::clicked, this,
            [p] { p->act(QStringLiteral("/lms/health/insights/summary"), {}); });
}
