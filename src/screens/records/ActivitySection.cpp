/*
 * Lays out one records card from a summary: a steps line with its goal button, a progress bar,
 * averages and a line per day. records::activityView turns the JSON into texts, a share, a colour
 * and optional ids, so the widgets calculate nothing themselves. Changes go the other way: a
 * button or form hands a path and fields to RecordsPage::act, and the widgets already built are
 * left as they are.
 */
#include "screens/records/ActivitySection.h"

#include "engine/records/RecordsViews.h"
#include "i18n/I18n.h"
#include "screens/records/RecordsPage.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/FormDialog.h"
#include "widgets/ProgressRow.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace recordsui;

namespace {

// The first string of each field is the key its value is sent under, so it stays untranslated
// while t() covers only the label. An answer without a value sends nothing.
void logDay(RecordsPage* page)
{
    const QList<FieldSpec> fields = {
        {QStringLiteral("steps"), t("Steps"), true, false, false, std::nullopt},
        {QStringLiteral("sleep_hours"), t("Sleep (hours)"), true, false, false, std::nullopt},
        {QStringLiteral("active_min"), t("Active minutes"), true, false, false, std::nullopt},
        {QStringLiteral("resting_hr"), t("Resting heart rate"), true, false, false, std::nullopt},
    };
    formDialog(page->anchor(), t("Log a day"), fields, [page](std::optional<Fields> answer) {
        if (answer)
            page->act(QStringLiteral("/lms/health/daily/add"), *answer);
    });
}

// Shared by the Goal button and editStepsGoal, so both start from the same prepared values and
// send to the same path.
void openGoalForm(RecordsPage* page, const Fields& initial)
{
    const QList<FieldSpec> fields = {
        {QStringLiteral("goal"), t("Daily steps goal"), true, true, false, std::nullopt},
        {QStringLiteral("discount"), t("Trim synced steps by % (phone over-counts in vehicles)"), true, false, false,
         std::nullopt},
    };
    formDialog(
        page->anchor(), t("Steps goal"), fields,
        [page](std::optional<Fields> answer) {
            if (answer)
                page->act(QStringLiteral("/lms/health/steps-goal"), *answer);
        },
        initial);
}

} // namespace

// Works without an ActivitySection on screen, because it derives the starting values from the
// summary again.
void editStepsGoal(RecordsPage& page, const Json& summary)
{
    openGoalForm(&page, records::activityView(summary).goalForm);
}

ActivitySection::ActivitySection(const Json& summary, RecordsPage& page, QWidget* parent)
    : RecordsSection(page, t("Activity & sleep"), QStringLiteral("directions_walk"),
                     headerButton(QStringLiteral("add"), t("Log a day")), parent)
{
    const HudTheme& theme = hudTheme();
    const records::ActivityView v = records::activityView(summary);
    RecordsPage* p = &m_page;

    auto* top = new QWidget(body());
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    auto* steps = label(v.stepsLine, theme.text.bodyMedium, top, 2);
    steps->setObjectName(QStringLiteral("stepsToday"));
    row->addWidget(steps, 1, Qt::AlignVCenter);
    auto* goal = new QPushButton(t("Goal"), top);
    goal->setObjectName(QStringLiteral("stepsGoal"));
    setHudRole(goal, HudRole::Text);
    goal->setCursor(Qt::PointingHandCursor);
    row->addWidget(goal, 0, Qt::AlignVCenter);
    add(top);
    // The starting values are copied into the handler, since v is a local that is gone by the time
    // anyone clicks.
    connect(goal, &QPushButton::clicked, this, [p, initial = v.goalForm] { openGoalForm(p, initial); });

    auto* bar = new ProgressRow(v.share, argb(v.barColor), 8, body());
    bar->setObjectName(QStringLiteral("stepsBar"));
    add(bar);

    if (!v.averages.isEmpty()) {
        auto* averages = new QWidget(body());
        auto* flow = new FlowLayout(averages, 16, 4);
        for (const QString& a : v.averages)
            flow->addWidget(label(a, theme.text.bodySmall, averages, 2, QColor::fromRgba(theme.palette.muted)));
        add(averages);
    }

    for (const records::DayRowView& day : v.rows) {
        auto* line = new QWidget(body());
        line->setObjectName(QStringLiteral("dayRow"));
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(label(day.text, theme.text.bodySmall, line, 2), 1, Qt::AlignVCenter);
        // The delete path needs the id, so a day without one is shown as text only. With id 42 the
        // button sends to /lms/health/daily/42/delete.
        if (day.id) {
            QToolButton* remove = makeIconButton(QStringLiteral("close"), t("Delete"), QColor(), line);
            // Every row's button has the same "Delete" text, so the accessible name adds the day
            // to tell them apart.
            remove->setAccessibleName(tf("Delete {name}", {{QStringLiteral("name"), day.text}}));
            remove->setIconSize(QSize(16, 16));
            const QString path =
                QStringLiteral("/lms/health/daily/") + QString::number(*day.id) + QStringLiteral("/delete");
            connect(remove, &QToolButton::clicked, this, [p, path] { p->act(path, {}); });
            h->addWidget(remove, 0, Qt::AlignVCenter);
        }
        add(line);
    }

    // The header button was created in the base initialiser, before this object could be a
    // connection context, so it is wired here.
    connect(headerAction(), &QToolButton::clicked, this, [p] { logDay(p); });
}
