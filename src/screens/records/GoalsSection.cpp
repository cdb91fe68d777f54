/*
 * Builds the list of goals from one summary and turns its buttons into posts through the page.
 * Each goal becomes a box with its title, its buttons and, where present, a progress line and bar,
 * while the header button opens the form of addGoal. Clicks do not touch the widgets built here,
 * so a changed goal shows only in a section built from a newer summary.
 */
#include "screens/records/GoalsSection.h"

#include "engine/records/RecordsViews.h"
#include "i18n/I18n.h"
#include "screens/records/RecordsPage.h"
#include "widgets/Common.h"
#include "widgets/FormDialog.h"
#include "widgets/ProgressRow.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace recordsui;

namespace {

// The answer arrives in a callback, so the page is captured as a pointer and has to be alive by
// then. A form closed without an answer posts nothing.
void addGoal(RecordsPage* page, const records::Options& kinds)
{
    // The first string of an entry is the key the value is posted under, the second its translated
    // caption. Choices pair a fixed value with a label in the same way, so "down" does not depend
    // on the language.
    const QList<FieldSpec> fields = {
        {QStringLiteral("title"), t("Goal"), false, true, false, std::nullopt},
        {QStringLiteral("vital_kind"), t("Track a reading"), false, false, false, kinds},
        {QStringLiteral("target_value"), t("Target"), true, false, false, std::nullopt},
        {QStringLiteral("direction"), t("Direction"), false, true, false,
         records::Options{{QStringLiteral("down"), t("Bring down")},
                          {QStringLiteral("up"), t("Bring up")},
                          {QStringLiteral("maintain"), t("Maintain")}}},
    };
    formDialog(page->anchor(), t("Add a goal"), fields, [page](std::optional<Fields> answer) {
        if (answer)
            page->act(QStringLiteral("/lms/health/goal/add"), *answer);
    });
}

} // namespace

GoalsSection::GoalsSection(const Json& summary, RecordsPage& page, QWidget* parent)
    : RecordsSection(page, t("Health goals"), QStringLiteral("flag"),
                     headerButton(QStringLiteral("add"), t("Add a goal")), parent)
{
    const HudTheme& theme = hudTheme();
    const QList<records::GoalView> goals = records::goalsView(summary);
    if (goals.isEmpty())
        add(hint(t("No goals yet."), body()));
    RecordsPage* p = &m_page;
    for (const records::GoalView& g : goals) {
        auto* box = new QWidget(body());
        box->setObjectName(QStringLiteral("goal"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 2, 0, 2);
        column->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->setSpacing(4);
        HudTextStyle bold = theme.text.bodyMedium;
        bold.weight = 700;
        top->addWidget(label(g.title, bold, box, 2), 1, Qt::AlignVCenter);
        if (g.achieved) {
            QWidget* trophy = iconLabel(QStringLiteral("emoji_events"), argb(hud::Good), 20, box);
            trophy->setObjectName(QStringLiteral("achieved"));
            top->addWidget(trophy, 0, Qt::AlignVCenter);
        }
        // Both buttons build their path from the id, so a goal without one is shown but cannot be
        // changed. With id 7, the base ends in "goal/7" and the buttons post to it with "/done" or
        // "/delete" added.
        if (g.id) {
            const QString base = QStringLiteral("/lms/health/goal/") + QString::number(*g.id);
            if (!g.done) {
                QToolButton* done = makeIconButton(QStringLiteral("check_circle"), t("Mark done"), QColor(), box);
                done->setObjectName(QStringLiteral("markDone"));
                // The tooltip is the same in every row, so the accessible name adds the title to
                // tell the goals apart.
                done->setAccessibleName(tf("Mark {name} done", {{QStringLiteral("name"), g.title}}));
                connect(done, &QToolButton::clicked, this, [p, base] { p->act(base + QStringLiteral("/done"), {}); });
                top->addWidget(done, 0, Qt::AlignVCenter);
            }
            QToolButton* remove = makeIconButton(QStringLiteral("delete"), t("Delete"), QColor(), box);
            remove->setObjectName(QStringLiteral("deleteGoal"));
            remove->setAccessibleName(tf("Delete {name}", {{QStringLiteral("name"), g.title}}));
            connect(remove, &QToolButton::clicked, this, [p, base] { p->act(base + QStringLiteral("/delete"), {}); });
            top->addWidget(remove, 0, Qt::AlignVCenter);
        }
        column->addLayout(top);
        if (!g.progress.isEmpty())
            column->addWidget(label(g.progress, theme.text.bodySmall, box, 1, QColor::fromRgba(theme.palette.muted)));
        // This tests whether a share is present, not its value: a share of 0 still gets its bar.
        if (g.share)
            column->addWidget(new ProgressRow(*g.share, argb(g.barColor), 8, box));
        add(box);
    }
    // The kinds are read now and kept in the lambda, because the summary is only a reference and a
    // click comes after the constructor has returned.
    connect(headerAction(), &QToolButton::clicked, this,
            [p, kinds = records::goalKinds(summary)] { addGoal(p, kinds); });
}
