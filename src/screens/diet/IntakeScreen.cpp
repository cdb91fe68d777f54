/*
 * Builds the page where the foods of one day are ticked, stepped in grams, added to and recorded.
 * A loaded answer enters through buildBody(), which seeds the editable rows and then has
 * fillBody() make the widgets from them. The rows are the state and the widgets follow: an edit
 * writes m_rows first, then rowChanged() passes that row to its line and totalsChanged() brings
 * the totals and the record button up to date. An added food or a change of language rebuilds the
 * whole body from the same rows.
 */
#include "screens/diet/IntakeScreen.h"

#include "context/AppContext.h"
#include "engine/diet/Menu.h"
#include "i18n/Fmt.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "screens/diet/DietRequests.h"
#include "screens/diet/DietWidgets.h"
#include "screens/diet/IntakeLine.h"
#include "screens/diet/NutrientTotals.h"
#include "store/RecordsStore.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/FoodPicker.h"
#include "widgets/Icons.h"
#include "widgets/PageList.h"
#include "widgets/Pickers.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSavePath = QStringLiteral("/lms/health/intake/save");

QString todayOf(const AppContext& ctx)
{
    return ctx.clock ? isoToday(ctx.clock->now()) : isoToday();
}

} // namespace

// What the loader needs before the page is built: the day it asks for and where it leaves the food table.
struct IntakeScreen::Shared
{
    QString day;
    // A shared cell around the table pointer: the loader and the page hold the same cell, so a
    // table put in it later is seen by both. The inner pointer is null until then.
    std::shared_ptr<std::shared_ptr<const VexoFoods>> foods = std::make_shared<std::shared_ptr<const VexoFoods>>();
};

// The shared state is made here, ahead of the delegated constructor, because the loader handed to
// the base class captures it, and no member of this class exists before the base is built.
IntakeScreen::IntakeScreen(AppContext& ctx, QWidget* parent)
    : IntakeScreen(ctx, std::make_shared<Shared>(Shared{todayOf(ctx)}), parent)
{}

IntakeScreen::IntakeScreen(AppContext& ctx, std::shared_ptr<Shared> shared, QWidget* parent)
    : RemotePage(
          ctx, t("Log what I ate"),
          [ctx = &ctx, shared](RecordsStore&) { return loadIntake(*ctx, shared->day, shared->foods); },
          [this](const Json& data, RemoteCtl& ctl) { return buildBody(data, ctl); }, parent)
    , m_ctx(ctx)
    , m_shared(std::move(shared))
{
    setObjectName(QStringLiteral("intake"));
    setSubjectLine(true);
    // The rows keep their names untranslated and fillBody() translates them, so a rebuild shows
    // the new language without losing edits.
    connect(&AppLang::instance(), &AppLang::changed, this, [this] {
        setTitle(t("Log what I ate"));
        fillBody();
    });
}

IntakeScreen::~IntakeScreen() = default;

const QString& IntakeScreen::day() const
{
    return m_shared->day;
}

std::shared_ptr<const VexoFoods> IntakeScreen::foods() const
{
    // May be null, so callers check it: the totals are then shown from empty amounts and addFood()
    // does nothing.
    return *m_shared->foods;
}

QString IntakeScreen::today() const
{
    return todayOf(m_ctx);
}

void IntakeScreen::setDay(const QString& day)
{
    if (day == m_shared->day)
        return;
    // Written before setKey(), since the loader reads the day from here when it runs and would
    // otherwise ask for the old one.
    m_shared->day = day;
    setKey(day);
}

QWidget* IntakeScreen::buildBody(const Json& data, RemoteCtl& ctl)
{
    m_ctl = &ctl;
    Result<IntakeAnswer> read = readIntakeAnswer(data);
    if (!read)
        return nullptr; // the loader lets no such answer through
    m_answer = std::move(read).value();
    // Seeding comes before fillBody(), which reads m_rows.
    seed(*m_answer);
    m_list = new PageList({}, 16);
    fillBody();
    return m_list;
}

// Stores the table before building, because seed() and the totals read it through foods().
QWidget* IntakeScreen::bodyFor(const Json& answer, std::shared_ptr<const VexoFoods> foods)
{
    *m_shared->foods = std::move(foods);
    return buildBody(answer, ctl());
}

void IntakeScreen::seed(const IntakeAnswer& answer)
{
    // The rows are made once per answered date, so edits stay across reloads of the same day.
    if (answer.date == m_seeded)
        return;
    // Only the last date is remembered: reloading the same day keeps its edits, but going to the
    // next day and back seeds the first day afresh.
    m_seeded = answer.date;
    m_rows = seedRows(answer, foods().get());
}

void IntakeScreen::fillBody()
{
    if (!m_list || !m_answer)
        return;
    const HudTheme& theme = hudTheme();

    auto* planLine = new QWidget;
    auto* planRow = new QHBoxLayout(planLine);
    planRow->setContentsMargins(0, 0, 0, 0);
    planRow->setSpacing(12);
    const QString planText = m_answer->planName ? t("Planned") + QStringLiteral(": ") + *m_answer->planName
                                                : t("No diet plan yet — add what you ate below.");
    auto* plan = new TextLabel(planText, theme.text.bodyMedium);
    plan->setObjectName(QStringLiteral("plan"));
    planRow->addWidget(plan, 1);
    auto* dayButton = new QPushButton(fmtDate(day(), true));
    dayButton->setObjectName(QStringLiteral("day"));
    dayButton->setIcon(icon(QStringLiteral("calendar_today"), argb(hud::Accent), 18));
    setHudRole(dayButton, HudRole::Outlined);
    connect(dayButton, &QPushButton::clicked, this, &IntakeScreen::pickDay);
    planRow->addWidget(dayButton, 0, Qt::AlignVCenter);

    QToolButton* add = makeIconButton(QStringLiteral("add"), t("Add a food"), argb(hud::Accent));
    add->setObjectName(QStringLiteral("addFood"));
    connect(add, &QToolButton::clicked, this, &IntakeScreen::addFood);
    auto* eaten = new SectionCard(t("What I ate"), nullptr, add, QStringLiteral("restaurant"));
    eaten->setObjectName(QStringLiteral("eaten"));
    // The lines of a long day are made with their controls as they come near the view.
    m_rowsBox = new IntakeRows([this](int index, IntakeLine* line) { wireLine(index, line); });
    if (m_rows.empty()) {
        auto* none = new TextLabel(t("Nothing yet — tap + to add a food."), theme.text.bodyMedium);
        none->setColor(QColor::fromRgba(theme.palette.muted));
        m_rowsBox->addWidget(none);
    }
    // The loop index is both the row's and its line's, which the handlers rely on. addLine() can
    // make a line's controls at once and so call wireLine() from inside this loop, which is why
    // m_rowsBox is already set. It starts the line at 0 g; rowChanged() then gives it the real
    // portion.
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const IntakeRow& row = m_rows[size_t(i)];
        m_rowsBox->addLine(t(row.name), row.section.isEmpty() ? QString() : t(row.section), row.on);
        rowChanged(i);
    }
    eaten->setChild(m_rowsBox);

    const std::shared_ptr<const VexoFoods> table = foods();
    // Made when it comes near the view: below a long day it is out of the first frame.
    m_totals = new NutrientTotals(table ? intakeTotals(m_rows, *table) : NutrientAmounts(), m_answer->target, false);

    m_record = new ElidedButton(t("Record this day"));
    m_record->setObjectName(QStringLiteral("record"));
    m_record->setIcon(icon(QStringLiteral("check"), QColor::fromRgba(theme.palette.onAccent), 20));
    connect(m_record, &QPushButton::clicked, this, &IntakeScreen::record);
    auto* recordRow = new QWidget;
    auto* recordLayout = new QHBoxLayout(recordRow);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    recordLayout->addWidget(m_record, 0, Qt::AlignLeft);
    recordLayout->addStretch(1);
    recordChanged();

    m_list->setChildren({planLine, eaten, m_totals, recordRow});
    // The callback keeps its own copy of the pointer, so after a rebuild it does not act on the
    // newer totals.
    m_list->defer(m_totals, [totals = m_totals] {
        if (totals)
            totals->build();
    });
}

// Called once a line's controls exist. Their tick is already set by then, so connecting here
// raises no toggled signal. The handlers capture the index and not the row, as adding a food can
// move the rows in memory.
void IntakeScreen::wireLine(int index, IntakeLine* line)
{
    // A column replaced by a rebuild may still make a line before it goes; its rows are no longer these.
    if (!m_rowsBox || line->parentWidget() != m_rowsBox || index < 0 || size_t(index) >= m_rows.size())
        return;
    const QString name = t(m_rows[size_t(index)].name);
    line->check()->setAccessibleName(name);
    connect(line->check(), &QCheckBox::toggled, this, [this, index](bool on) { setOn(index, on); });
    line->minus()->setAccessibleName(tf("Less {name}", {{QStringLiteral("name"), name}}));
    connect(line->minus(), &QToolButton::clicked, this, [this, index] { stepDown(index); });
    line->plus()->setAccessibleName(tf("More {name}", {{QStringLiteral("name"), name}}));
    connect(line->plus(), &QToolButton::clicked, this, [this, index] { stepUp(index); });
}

void IntakeScreen::rowChanged(int index)
{
    if (!m_rowsBox || index < 0 || index >= m_rowsBox->lines().size())
        return;
    const IntakeRow& row = m_rows[size_t(index)];
    m_rowsBox->lines()[index]->setState(row.on, row.grams, canStepDownIntake(row.grams));
}

void IntakeScreen::totalsChanged()
{
    const std::shared_ptr<const VexoFoods> table = foods();
    if (m_totals && m_answer)
        m_totals->setData(table ? intakeTotals(m_rows, *table) : NutrientAmounts(), m_answer->target);
    recordChanged();
}

// At least one ticked row is needed to record: no rows, or two rows both unticked, leave the
// button disabled.
void IntakeScreen::recordChanged()
{
    if (m_record) {
        bool any = false;
        for (const IntakeRow& r : m_rows)
            any = any || r.on;
        m_record->setEnabled(any);
    }
}

void IntakeScreen::setOn(int row, bool on)
{
    if (row < 0 || size_t(row) >= m_rows.size() || m_rows[size_t(row)].on == on)
        return;
    // Stored before rowChanged(), which sets the check box and may raise toggled again. That
    // second call finds the value already equal and returns, so the loop ends there.
    m_rows[size_t(row)].on = on;
    rowChanged(row);
    totalsChanged();
}

void IntakeScreen::stepDown(int row)
{
    // The limit is tested here as well as by the disabled button, so a direct call cannot step
    // below it either.
    if (row < 0 || size_t(row) >= m_rows.size() || !canStepDownIntake(m_rows[size_t(row)].grams))
        return;
    m_rows[size_t(row)].grams = stepDownIntake(m_rows[size_t(row)].grams);
    rowChanged(row);
    totalsChanged();
}

void IntakeScreen::stepUp(int row)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    // The leading :: picks the free function; without it the name would resolve to this method.
    m_rows[size_t(row)].grams = ::stepUp(m_rows[size_t(row)].grams);
    rowChanged(row);
    totalsChanged();
}

void IntakeScreen::addFood()
{
    const std::shared_ptr<const VexoFoods> table = foods();
    if (!table)
        return;
    pickFood(this, table, [this](std::optional<PickedFood> picked) {
        // The choice arrives later through this callback, so a cancelled pick or a page already
        // closing is ignored.
        if (picked && !isClosing())
            addPicked(*picked);
    });
}

void IntakeScreen::addPicked(const PickedFood& picked)
{
    const auto id = json::integer(picked.food, "id");
    if (!id)
        return;
    // The row starts ticked and has no meal, so its line shows the name alone. Picking the same
    // food twice gives two rows.
    m_rows.push_back({*id, json::text(picked.food, "name"), QString(), picked.grams, true});
    fillBody();
    a11y::announce(this, tf("Added: {name}", {{QStringLiteral("name"), t(m_rows.back().name)}}));
}

void IntakeScreen::pickDay()
{
    const QDate shown = QDate::fromString(day(), Qt::ISODate);
    const QDate now = QDate::fromString(today(), Qt::ISODate);
    pickDate(this, shown, QDate(2020, 1, 1), now, [this](std::optional<QDate> picked) {
        // An ISO date such as 2024-05-01 is ten characters, the same form day() is parsed from, so
        // picking the shown day again compares equal in setDay() and changes nothing.
        if (picked && !isClosing())
            setDay(picked->toString(Qt::ISODate).left(10));
    });
}

void IntakeScreen::record()
{
    // Null until a body has been built, so there is nothing to record before the first answer.
    if (!m_ctl)
        return;
    RecordsStore& records = *m_ctx.records;
    m_ctl->run(records.svc().actPairs(kSavePath, intakeSavePairs(records.subject(), day(), m_rows)));
}
