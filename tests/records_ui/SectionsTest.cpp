// How the members of the summary reach each section of the records page: one table per section, with
// missing lists, nulls and wrong types among the cases, and what the section's own buttons ask of the page.

#include "RecordsUi.h"
#include "screens/records/ActivitySection.h"
#include "screens/records/DocumentsSection.h"
#include "screens/records/GoalsSection.h"
#include "screens/records/InsightsSection.h"
#include "screens/records/LinkCards.h"
#include "screens/records/ProfileCard.h"
#include "screens/records/RemindersSection.h"
#include "screens/records/SymptomsSection.h"
#include "screens/records/VitalsSection.h"
#include "widgets/Access.h"
#include "widgets/BottomSheet.h"
#include "widgets/DecoratedBox.h"
#include "widgets/ProgressRow.h"
#include "widgets/SectionCard.h"
#include "widgets/Sparkline.h"
#include "widgets/StatCard.h"

#include <QAccessible>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace recordstest;

namespace {

// Written as opaque ARGB values, alpha 0xFF, so that they compare directly with what
// QColor::rgba() returns.
constexpr quint32 kRed = 0xFFFF4D6D, kAmber = 0xFFFFB23F, kGreen = 0xFF2BF0A0, kTeal = 0xFF34D399;

// Each test builds one section after another into built and reads back what it shows. What the
// section's buttons ask for lands in page.acts, where the tests look at the last entry. The loops
// leave the section of their final case in place, and the clicks that follow a loop act on that
// one.
class SectionsTest : public ::testing::Test
{
protected:
    // The fakes are put into the page's context before a section is built with the page. One
    // desktop object stands behind both the clipboard and the opened addresses, so a test can
    // check the two in one place.
    void SetUp() override
    {
        page.ctx.clipboard = &desktop;
        page.ctx.urls = &desktop;
        page.ctx.pages = &host;
    }

    // Builds a section from a summary and answers the texts of its body.
    template <typename T> QStringList body(const char* summary)
    {
        // The new section is constructed before reset() deletes the previous one. Widget pointers
        // taken from the earlier section dangle after this line, so look them up again after each
        // build.
        built.reset(new T(Json::parse(summary), page));
        // Reading starts at the card's child, so the expected lists hold the body's texts and
        // leave out the header.
        return shownTexts(built->card()->child());
    }
    // The cast is unchecked: T has to be the type that was built last, whether by body() or by a
    // direct reset(), or the result is undefined.
    template <typename T> T* last() const { return static_cast<T*>(built.get()); }

    FakePage page;
    FakeDesktop desktop;
    PageHost host;
    // Declared last and therefore destroyed first, while the page, desktop and host it was built
    // against still exist.
    std::unique_ptr<recordsui::RecordsSection> built;
};

// Decodes the literals as UTF-8, since many expected texts hold emoji, arrows, middle dots or
// degree signs.
QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

} // namespace

TEST_F(SectionsTest, Insights)
{
    // Stands as the whole body when there is neither a coach text nor an insight to show.
    const QString hint = u"Log a few vitals and a day or two of steps / sleep to see insights here."_s;
    // A coach or insight list of the wrong type counts as missing. In the last case the unknown
    // level "odd" falls back to teal, its missing icon still leaves the leading blank, the number
    // 5 is shown as an icon text, a null text becomes empty and the bare "x" is skipped. That
    // gives five texts but four colors, as the coach's line is not an insight box.
    const struct
    {
        const char* summary;
        QStringList texts;
        QList<quint32> colors;
    } cases[] = {
        {"{}", {hint}, {}},
        {R"({"coach":{"text":""},"insights":[]})", {hint}, {}},
        {R"({"coach":"text","insights":{"text":"x"}})", {hint}, {}},
        {R"({"coach":{"text":"Walk after dinner."},"insights":[{"level":"alert","icon":"❤","text":"BP high"},
            {"level":"odd","text":"Sleep ok"},{"level":"good","icon":"🚶","text":"Steps met"},"x",
            {"level":"warn","icon":5,"text":null}]})",
         list({"Walk after dinner.", "❤ BP high", " Sleep ok", "🚶 Steps met", "5 "}),
         {kRed, kTeal, kGreen, kAmber}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(body<InsightsSection>(c.summary), c.texts);
        QList<quint32> colors;
        for (auto* box : built->findChildren<DecoratedBox*>(u"insight"_s)) {
            QColor fill = box->decoration().fill;
            // The tolerance allows for the rounding of a stored alpha; 0.10 kept in eight bits is
            // 26/255, about 0.102.
            EXPECT_NEAR(fill.alphaF(), 0.10, 0.01);
            // Made opaque again so that the tint can be compared with the constants, which have
            // full alpha.
            fill.setAlphaF(1);
            colors << fill.rgba();
        }
        EXPECT_EQ(colors, c.colors);
    }
    // The size check also shows that building the four sections asked nothing of the page: this
    // click is the first request.
    last<InsightsSection>()->headerAction()->click();
    ASSERT_EQ(page.acts.size(), 1);
    EXPECT_EQ(page.acts[0], (QPair<QString, Pairs>(u"/lms/health/insights/summary"_s, {})));
}

TEST_F(SectionsTest, Vitals)
{
    const QString hint = u"No readings yet — tap + to log weight, BP, sugar, pulse, SpO₂ or temperature."_s;
    // The hint stays below the BMI card as long as there are no vitals, and a null BMI counts as
    // none. Labels come out in capitals and 72.0 as "72". The trend line takes the last four
    // readings: of 36.1, 36.5, 37, 36.9, x and 36.84 it shows the four from 37 on, with the
    // unreadable one as it stands. A vital without a date keeps the separator with nothing before
    // it, and the stray 7 in the list is skipped.
    const struct
    {
        const char* summary;
        QStringList texts;
        std::optional<quint32> bmiColor;
    } cases[] = {
        {"{}", {hint}, std::nullopt},
        {R"({"vitals":"none","bmi":null})", {hint}, std::nullopt},
        {R"({"bmi":24.0,"bmi_note":"Normal","vitals":[]})", list({"BMI", "24", "Normal", hint.toUtf8().constData()}),
         kGreen},
        {R"({"bmi":31.27,"bmi_note":"Obese"})", list({"BMI", "31.27", "Obese", hint.toUtf8().constData()}), kAmber},
        {R"({"bmi":"?"})", list({"BMI", "?", hint.toUtf8().constData()}), kAmber},
        {R"({"vitals":[{"label":"Pulse","latest":72.0,"unit":"bpm","at":"2026-03-05T08:00:00",
            "logs":[{"value":72.0}]}]})",
         list({"PULSE", "72 bpm", "5 Mar · 72"}), std::nullopt},
        {R"({"vitals":[{"label":"Temperature","latest":36.84,"unit":"°C","logs":[{"value":36.1},{"value":36.5},
            {"value":37},{"value":36.9},{"value":"x"},{"value":36.84}]}, 7]})",
         list({"TEMPERATURE", "36.84 °C", " · 37 → 36.9 → x → 36.84"}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(body<VitalsSection>(c.summary), c.texts);
        auto* bmi = built->findChild<StatCard*>(u"bmi"_s);
        EXPECT_EQ(bool(bmi), bool(c.bmiColor));
    }

    // The form offers the kinds with their units; an empty list leaves the choice empty and still posts it.
    body<VitalsSection>(R"({"vital_kinds":[{"kind":"weight","label":"Weight","unit":"kg"},{"label":"No key"}]})");
    // Of the two kinds in the summary, the one without a "kind" key is left out of the choice, as
    // there would be nothing to post for it. Hence the count of one below.
    last<VitalsSection>()->headerAction()->click();
    FormDialog* form = openForm(page.anchor());
    ASSERT_NE(form, nullptr);
    auto* kinds = qobject_cast<QComboBox*>(form->editorFor(u"kind"_s));
    ASSERT_EQ(kinds->count(), 1);
    EXPECT_EQ(kinds->itemText(0), u"Weight (kg)"_s);
    // A refused save leaves the form open with an error on the field, so the same form can be
    // corrected and saved further down.
    EXPECT_FALSE(form->save()) << "a value is required";
    EXPECT_EQ(form->errorFor(u"value"_s), u"Required"_s);
    fill(form, u"value"_s, u"abc"_s);
    EXPECT_FALSE(form->save());
    EXPECT_EQ(form->errorFor(u"value"_s), u"Enter a number"_s);
    fill(form, u"value"_s, u"61.5"_s);
    ASSERT_TRUE(form->save());
    EXPECT_EQ(page.acts.last().first, u"/lms/health/vital/add"_s);
    // The order of the pairs matters in this comparison: the choice comes after the typed fields.
    EXPECT_EQ(page.acts.last().second,
              (Pairs{{u"value"_s, u"61.5"_s}, {u"notes"_s, QString()}, {u"kind"_s, u"weight"_s}}));
    // openForm() is given just the anchor and cannot be told which form is meant, so the saved one
    // is settled before the next is opened.
    settle();
    body<VitalsSection>("{}");
    last<VitalsSection>()->headerAction()->click();
    ASSERT_TRUE(openForm(page.anchor()));
    fill(openForm(page.anchor()), u"value"_s, u"1"_s);
    ASSERT_TRUE(openForm(page.anchor())->save());
    EXPECT_EQ(page.acts.last().second, (Pairs{{u"value"_s, u"1"_s}, {u"notes"_s, QString()}, {u"kind"_s, QString()}}));
}

TEST_F(SectionsTest, VitalHistory)
{
    host.resize(800, 600);
    host.show();
    // One reading gives no chart. In the second case "n/a" is no number, so three readings give
    // two points, yet it keeps its row. Values are rounded to one decimal here: 36.84 becomes
    // 36.8, and the tie 37.25 goes up to 37.3. The ids 1 and 2 get a delete button, while the text
    // "3" does not. Logs of the wrong type still open a sheet, with no rows.
    const struct
    {
        const char* vital;
        qsizetype sparkPoints; // 0: no chart
        QStringList rows;      // titles and lines, the last reading first
        int deletes;           // readings with an id that can go into a path
    } cases[] = {
        {R"({"label":"Pulse","unit":"bpm","logs":[{"id":1,"value":72.0,"at":"2026-03-05T08:00:00"}]})", 0,
         list({"72 bpm", "5 Mar, 08:00"}), 1},
        {R"({"label":"Temp","unit":"°C","logs":[{"id":1,"value":36.84,"at":"2026-03-05T08:00:00","notes":"tired"},
            {"id":2,"value":"n/a","notes":""},{"id":"3","value":37.25}]})",
         2, list({"37.3 °C", "n/a °C", "36.8 °C", "5 Mar, 08:00 · tired"}), 2},
        {R"({"label":"Weight","logs":"none"})", 0, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vital);
        BottomSheet* sheet = showVitalHistory(page, Json::parse(c.vital));
        ASSERT_NE(sheet, nullptr);
        auto* spark = sheet->findChild<Sparkline*>();
        // A missing chart counts as zero points, so one number in the table covers both whether it
        // exists and its size.
        EXPECT_EQ(spark ? spark->values().size() : 0, c.sparkPoints);
        QStringList rows;
        for (auto* row : sheet->findChildren<recordsui::RecordRow*>()) {
            rows << row->title();
            // A reading with neither a date nor notes has an empty second line; it adds just its
            // title to the list.
            if (!row->sub().isEmpty())
                rows << row->sub();
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(sheet->findChildren<QToolButton*>(u"deleteReading"_s).size(), c.deletes);
        // The sheet is closed and settled before the next case opens its own; the pointer is not
        // used after this.
        sheet->finish({});
        settle();
    }
}

TEST_F(SectionsTest, MedicinesAndAppointments)
{
    // The percentage is green at 90, amber at 89.5 and still at 70, and red at 69. One that
    // arrives as text, such as "95", is not shown. An active flag of null or none at all counts as
    // active; false turns "Pause" into "Resume". A chip count of 0 means that the row exists but
    // is empty, as for an entry without slots, and -1 that there is no entry at all.
    const struct
    {
        const char* summary;
        QStringList texts;
        QStringList menu;
        bool faded;
        std::optional<quint32> pctColor;
        int chips; // -1: no chip row
    } cases[] = {
        {"{}", {u"No medicines or appointments yet."_s}, {}, false, std::nullopt, -1},
        {R"({"reminders":{"a":1}})", {u"No medicines or appointments yet."_s}, {}, false, std::nullopt, -1},
        {R"({"reminders":[{"id":1,"name":"Metformin","dosage":"500 mg","doses":{"adherence":{"pct":90},
            "slots":[{"slot":"08:00","taken":true},{"slot":"Night & day"}]},"due":{"label":"Next dose at 20:00"}}]})",
         list({"Metformin · 500 mg", "90%", "Next dose at 20:00", "08:00", "Night & day"}), list({"Pause", "Delete"}),
         false, kGreen, 2},
        {R"({"reminders":[{"id":2,"name":"Iron","active":false,"doses":{"adherence":{"pct":89.5}}}]})",
         list({"Iron", "89.5%"}), list({"Resume", "Delete"}), true, kAmber, 0},
        {R"({"reminders":[{"id":3,"name":"D3","dosage":"","active":null,"doses":{"adherence":{"pct":70}}}]})",
         list({"D3", "70%"}), list({"Pause", "Delete"}), false, kAmber, 0},
        {R"({"reminders":[{"id":4,"name":"B12","doses":{"adherence":{"pct":69}}}]})", list({"B12", "69%"}),
         list({"Pause", "Delete"}), false, kRed, 0},
        {R"({"reminders":[{"id":5,"kind":"appointment","name":"Dentist","doses":{"adherence":{}}}]})",
         list({"Dentist"}), list({"Pause", "Delete"}), false, std::nullopt, 0},
        {R"({"reminders":[{"id":6,"name":"Zinc","doses":{"adherence":{"pct":"95"}}},"junk"]})", list({"Zinc"}),
         list({"Pause", "Delete"}), false, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(body<RemindersSection>(c.summary), c.texts);
        // Null in the empty state, which is why each use below guards against it; menuLabels()
        // then gets a null button and is expected to answer an empty list.
        auto* block = built->findChild<QWidget*>(u"reminder"_s);
        EXPECT_EQ(menuLabels(block ? block->findChild<QToolButton*>(u"rowMenu"_s) : nullptr), c.menu);
        EXPECT_EQ(block && block->property("paused").toBool(), c.faded);
        EXPECT_FALSE(block && block->graphicsEffect()) << "a paused entry keeps its texts opaque";
        auto* pct = built->findChild<TextLabel*>(u"adherence"_s);
        // A missing label becomes nullopt, so a percentage that should not be there fails the same
        // comparison as one in the wrong color.
        EXPECT_EQ(pct ? std::optional<quint32>(pct->color().rgba()) : std::nullopt, c.pctColor);
        auto* chips = built->findChild<QWidget*>(u"doses"_s);
        EXPECT_EQ(chips ? int(chips->findChildren<recordsui::PaintedChip*>().size()) : -1, c.chips);
    }

    // The add form: the appointment's first blank becomes "T"; every field is sent for either kind.
    last<RemindersSection>()->headerAction()->click();
    FormDialog* form = openForm(page.anchor());
    fill(form, u"name"_s, u"Calcium"_s);
    // The blanks around the text are trimmed before the inner one is replaced, giving
    // "2025-03-01T09:30"; otherwise the leading blank would be the one turned into a "T".
    fill(form, u"appt_at"_s, u" 2025-03-01 09:30 "_s);
    ASSERT_TRUE(form->save());
    // The kind was not touched in the form, so this also pins down its starting choice, medicine.
    EXPECT_EQ(page.acts.last(),
              (QPair<QString, Pairs>(u"/lms/health/reminder/add"_s, {{u"name"_s, u"Calcium"_s},
                                                                     {u"dosage"_s, QString()},
                                                                     {u"times_csv"_s, QString()},
                                                                     {u"appt_at"_s, u"2025-03-01T09:30"_s},
                                                                     {u"kind"_s, u"medicine"_s}})));
    // The section is still that of the last case, whose single valid entry has the id 6; this is
    // where the number in the path comes from.
    menuEntry(built->findChild<QToolButton*>(u"rowMenu"_s), u"delete"_s)->trigger();
    EXPECT_EQ(page.acts.last(), (QPair<QString, Pairs>(u"/lms/health/reminder/6/delete"_s, {})));
}

TEST_F(SectionsTest, ActivityAndSleep)
{
    // The bar is steps divided by goal and may pass 1: 9500 / 8000 is 1.1875. A goal of 0 gives 0
    // instead of a division by zero, and missing or wrongly typed members fall back to 0 steps and
    // a goal of 10000. Steps are printed as they arrive, so 9500.0 keeps its decimal, while sleep
    // of 7.0 hours reads "7". A day with a bad date and no figures keeps its row with gaps, but
    // "junk" gets none.
    const struct
    {
        const char* summary;
        QStringList texts;
        double bar;
    } cases[] = {
        {"{}", list({"🚶 Steps today: 0 / 10000", "Goal"}), 0},
        {R"({"today":"x","steps_goal":"many","daily":[]})", list({"🚶 Steps today: 0 / 10000", "Goal"}), 0},
        {R"({"today":{"steps":8000},"steps_goal":8000})", list({"🚶 Steps today: 8000 / 8000", "Goal"}), 1},
        {R"({"today":{"steps":9500.0},"steps_goal":8000})", list({"🚶 Steps today: 9500.0 / 8000", "Goal"}), 1.1875},
        {R"({"today":{"steps":300},"steps_goal":0})", list({"🚶 Steps today: 300 / 0", "Goal"}), 0},
        {R"({"today":{"steps":2000},"daily":{"avg_steps":7422,"avg_sleep":7.25,
            "rows":[{"id":1,"log_date":"2026-03-14","steps":2000,"sleep_hours":7.0},{"id":2,"log_date":"bad"},
            "junk",{"id":3,"log_date":"2026-03-12","steps":8000,"sleep_hours":6.5}]}})",
         list({"🚶 Steps today: 2000 / 10000", "Goal", "Average steps: 7422", "Average sleep: 7.25 h",
               "14 Mar: 2000 steps · 7 h sleep", ": — steps ·  h sleep", "12 Mar: 8000 steps · 6.5 h sleep"}),
         0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(body<ActivitySection>(c.summary), c.texts);
        auto* bar = built->findChild<ProgressRow*>(u"stepsBar"_s);
        EXPECT_DOUBLE_EQ(bar->value(), c.bar);
        // The value keeps the true ratio and share() limits it to the range 0 to 1, so 1.1875 is
        // drawn as a full bar.
        EXPECT_EQ(ProgressRow::share(bar->value()), std::clamp(c.bar, 0.0, 1.0));
    }

    // Ten days: the first seven.
    Json ten = Json::object();
    // The first push_back turns the missing member into an array. The days share one date, so the
    // id is what tells them apart when one is deleted below.
    for (int i = 0; i < 10; ++i)
        ten["daily"]["rows"].push_back(Json{{"id", i}, {"log_date", "2026-03-01"}, {"steps", i}});
    built.reset(new ActivitySection(ten, page));
    EXPECT_EQ(built->findChildren<QWidget*>(u"dayRow"_s).size(), 7);
    // Ids start at 0 and the rows keep the summary's order, so the row at index 2 has to post the
    // id 2.
    built->findChildren<QWidget*>(u"dayRow"_s)[2]->findChild<QToolButton*>()->click();
    EXPECT_EQ(page.acts.last(), (QPair<QString, Pairs>(u"/lms/health/daily/2/delete"_s, {})));

    // The goal form starts from the summary; one it lacks starts from what the section shows.
    const struct
    {
        const char* summary;
        QString goal, discount;
    } goals[] = {{R"({"steps_goal":7500.0,"steps_discount":12.25})", u"7500"_s, u"12.3"_s},
                 {"{}", u"10000"_s, QString()}};
    for (const auto& g : goals) {
        editStepsGoal(page, Json::parse(g.summary));
        FormDialog* form = openForm(page.anchor());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(editorText(form, u"goal"_s), g.goal);
        EXPECT_EQ(editorText(form, u"discount"_s), g.discount);
        ASSERT_TRUE(form->save());
        EXPECT_EQ(page.acts.last(), (QPair<QString, Pairs>(u"/lms/health/steps-goal"_s,
                                                           {{u"goal"_s, g.goal}, {u"discount"_s, g.discount}})));
        // Lets the saved form go before the next round opens another on the same anchor.
        settle();
    }
}

TEST_F(SectionsTest, Symptoms)
{
    const QString none = u"No symptoms logged."_s;
    // The dots are red for severity 3, amber for 2 and green for 1, and also green for "3" as
    // text, which is not read as a number. A missing status counts as active. An empty body part
    // drops its separator from the title, whereas a missing start date leaves the one before the
    // status.
    const struct
    {
        const char* summary;
        QStringList texts;
        QList<quint32> dots;
        QStringList firstMenu;
    } cases[] = {
        {"{}", {none}, {}, {}},
        {R"({"symptoms":null})", {none}, {}, {}},
        {R"({"symptoms":[{"id":1,"symptom":"Headache","body_part":"Forehead","severity":3,"started_at":"2026-03-12",
            "status":"active"},{"id":2,"symptom":"Acidity","body_part":"","severity":2,"status":"resolved"},
            {"id":3,"symptom":"Cough","severity":"3"}]})",
         list({"Headache · Forehead", "12 Mar · Active", "Acidity", " · Resolved", "Cough", " · Active"}),
         {kRed, kAmber, kGreen},
         list({"Resolved", "Delete"})},
        {R"({"symptoms":[{"id":2,"symptom":"Acidity","status":"resolved","severity":1}]})",
         list({"Acidity", " · Resolved"}),
         {kGreen},
         list({"Active again", "Delete"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(body<SymptomsSection>(c.summary), c.texts);
        QList<quint32> dots;
        for (auto* dot : built->findChildren<recordsui::Dot*>())
            dots << dot->color().rgba();
        EXPECT_EQ(dots, c.dots);
        // findChild() answers the first match, so it is the menu of the first symptom that is
        // compared.
        EXPECT_EQ(menuLabels(built->findChild<QToolButton*>(u"rowMenu"_s)), c.firstMenu);
    }
    // In the last case the symptom is already resolved and this entry reads "Active again". It
    // keeps the key "resolve" and posts to the same path, so one request serves both directions.
    menuEntry(built->findChild<QToolButton*>(u"rowMenu"_s), u"resolve"_s)->trigger();
    EXPECT_EQ(page.acts.last(), (QPair<QString, Pairs>(u"/lms/health/symptom/2/resolve"_s, {})));

    Json thirteen = Json::object();
    // One more than the section shows, so the count of twelve below proves the limit. The entries
    // have no severity, status or date, which must not cost them their row.
    for (int i = 0; i < 13; ++i)
        thirteen["symptoms"].push_back(Json{{"id", i}, {"symptom", "S"}});
    built.reset(new SymptomsSection(thirteen, page));
    EXPECT_EQ(built->findChildren<recordsui::RecordRow*>().size(), 12);
}

TEST_F(SectionsTest, Goals)
{
    // The bar's value is pct / 100 and is not cut at 1, so 130 gives 1.3; the text "100" gives no
    // bar. The line with the arrow needs both current and target, which is why BP, with a current
    // value alone, has none. The flag "achieved" decides about the trophy: the third goal has the
    // status "done" but not the flag, so it still offers to be marked, which makes two buttons and
    // one trophy.
    const struct
    {
        const char* summary;
        QStringList texts;
        QList<double> bars;
        int markDone;
        int trophies;
    } cases[] = {
        {"{}", {u"No goals yet."_s}, {}, 0, 0},
        {R"({"goals":"x"})", {u"No goals yet."_s}, {}, 0, 0},
        {R"({"goals":[{"id":1,"title":"Reach 60 kg","current":62.2,"target":60.0,"pct":45},
            {"id":2,"title":"BP","achieved":true,"pct":130,"current":118},
            {"id":3,"title":"Walk","status":"done","pct":"100"}]})",
         list({"Reach 60 kg", "62.2 → 60", "BP", "Walk"}),
         {0.45, 1.3},
         2,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(body<GoalsSection>(c.summary), c.texts);
        QList<double> bars;
        for (auto* bar : built->findChildren<ProgressRow*>())
            bars << bar->value();
        // Exact comparison of doubles works here because 45 / 100 and 130 / 100 round to the same
        // values as the literals 0.45 and 1.3. Computing the share in another way, such as
        // multiplying by 0.01, could break it by the last bit.
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(built->findChildren<QToolButton*>(u"markDone"_s).size(), c.markDone);
        EXPECT_EQ(built->findChildren<QWidget*>(u"achieved"_s).size(), c.trophies);
    }
    // Index 2 is the third goal in the summary's order, the one with the id 3.
    built->findChildren<QToolButton*>(u"deleteGoal"_s)[2]->click();
    EXPECT_EQ(page.acts.last(), (QPair<QString, Pairs>(u"/lms/health/goal/3/delete"_s, {})));

    // The add form: no reading first, the kinds by label, the direction down.
    body<GoalsSection>(R"({"vital_kinds":[{"kind":"weight","label":"Weight","unit":"kg"}]})");
    last<GoalsSection>()->headerAction()->click();
    FormDialog* form = openForm(page.anchor());
    auto* kinds = qobject_cast<QComboBox*>(form->editorFor(u"vital_kind"_s));
    // One kind in the summary gives two entries because of the dash in front. Unlike in the form
    // for a reading, the label stands here without its unit.
    ASSERT_EQ(kinds->count(), 2);
    EXPECT_EQ(kinds->itemText(0), u"—"_s);
    EXPECT_EQ(kinds->itemText(1), u"Weight"_s);
}

TEST_F(SectionsTest, Documents)
{
    const QString none =
        u"No documents yet — add lab reports, prescriptions and scans (PDF or photo, kept encrypted)."_s;
    // The second line is the kind's label, a blank and the date, and the blank stays when a part
    // is missing. "rx" is not among the kinds, so its line is " 22 Feb", and a record with neither
    // part has a single blank. The title 7 is shown as text. A type that starts with "image", even
    // without a subtype, gets the picture mark; a PDF or a null type gets the file mark.
    const struct
    {
        const char* summary;
        QStringList texts;
        QStringList marks;
    } cases[] = {
        {"{}", {none}, {}},
        {R"({"records":{},"record_kinds":"x"})", {none}, {}},
        {R"({"record_kinds":[{"kind":"lab","label":"Lab report"}],
            "records":[{"id":1,"title":"CBC","kind":"lab","mime":"application/pdf","report_date":"2026-02-21"},
            {"id":2,"title":"Rx","kind":"rx","mime":"image/png","report_date":"2026-02-22"},
            {"id":3,"mime":null},{"id":4,"title":7,"kind":"lab","mime":"image"}]})",
         list({"CBC", "Lab report 21 Feb", "Rx", " 22 Feb", "", " ", "7", "Lab report "}),
         list({"file", "picture", "file", "picture"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        QStringList texts;
        built.reset(new DocumentsSection(Json::parse(c.summary), page));
        for (auto* row : built->findChildren<recordsui::RecordRow*>())
            texts << row->title() << row->sub();
        // Without rows there is just the empty state to read, so its text is taken from the card
        // instead.
        if (texts.isEmpty())
            texts = shownTexts(built->card()->child());
        EXPECT_EQ(texts, c.texts);
        QStringList marks;
        for (auto* row : built->findChildren<recordsui::RecordRow*>())
            for (QWidget* w : row->findChildren<QWidget*>())
                if (w->objectName() == u"file"_s || w->objectName() == u"picture"_s)
                    marks << w->objectName();
        EXPECT_EQ(marks, c.marks);
    }
    Json many = Json::object();
    // Five more than the limit of thirty. The ids start at 0, so the delete below also shows that
    // 0 is accepted as an id and that the first record comes first.
    for (int i = 0; i < 35; ++i)
        many["records"].push_back(Json{{"id", i}, {"title", "D"}});
    built.reset(new DocumentsSection(many, page));
    EXPECT_EQ(built->findChildren<recordsui::RecordRow*>(u"document"_s).size(), 30);
    menuEntry(built->findChild<QToolButton*>(u"rowMenu"_s), u"delete"_s)->trigger();
    EXPECT_EQ(page.acts.last(), (QPair<QString, Pairs>(u"/lms/health/record/0/delete"_s, {})));
}

TEST_F(SectionsTest, Profile)
{
    // Has to happen before the loop asks QAccessible for the items' interfaces, whose role and
    // name are checked there.
    a11y::install();
    const QString hint =
        u"Add your date of birth, height, conditions and allergies — the menus and targets use them."_s;
    // Blank, null or wrongly typed fields count as missing, and when none is left the hint
    // appears. The height is rounded to one decimal in the card and in the form: 172.46 becomes
    // 172.5. An unreadable date of birth is blank in the card, but the form keeps "someday", so
    // the user can see and correct it. Markup in a value is shown as plain characters. A spoken
    // name is the label, a line break and the value, or the label alone when the value is empty.
    const struct
    {
        const char* summary;
        QStringList texts;
        QString formHeight, formDob;
        // What a screen reader reads of each item: the painted name and value, as it read their labels.
        QStringList spoken;
    } cases[] = {
        {"{}", {hint}, QString(), QString(), {}},
        {R"({"profile":"x"})", {hint}, QString(), QString(), {}},
        {R"({"profile":{"blood_group":"","dob":null,"notes":[1],"insurer":{}}})", {hint}, QString(), QString(), {}},
        {R"({"profile":{"height_cm":172.0,"dob":"1990-05-17"}})",
         list({"Date of birth: ", "17 May 1990", "Height: ", "172 cm"}), u"172"_s, u"1990-05-17"_s,
         {u"Date of birth: \n17 May 1990"_s, u"Height: \n172 cm"_s}},
        {R"({"profile":{"height_cm":172.46,"dob":"someday","allergies":"<i>dust</i>"}})",
         list({"Date of birth: ", "", "Height: ", "172.5 cm", "Allergies: ", "<i>dust</i>"}), u"172.5"_s, u"someday"_s,
         {u"Date of birth: "_s, u"Height: \n172.5 cm"_s, u"Allergies: \n<i>dust</i>"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(body<ProfileCard>(c.summary), c.texts);
        QStringList spoken;
        for (QWidget* item : built->findChildren<QWidget*>(u"profileItem"_s)) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
            // ASSERT rather than EXPECT, since the next lines use the pointer.
            ASSERT_NE(iface, nullptr);
            EXPECT_EQ(iface->role(), QAccessible::StaticText);
            EXPECT_EQ(item->focusPolicy(), Qt::NoFocus) << "a text, not a tab stop";
            spoken << iface->text(QAccessible::Name);
        }
        EXPECT_EQ(spoken, c.spoken);
        last<ProfileCard>()->headerAction()->click();
        FormDialog* form = openForm(page.anchor());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(editorText(form, u"height_cm"_s), c.formHeight);
        EXPECT_EQ(editorText(form, u"dob"_s), c.formDob);
        fill(form, u"blood_group"_s, u"O+"_s);
        ASSERT_TRUE(form->save());
        // A reference into the recorded requests; it holds as long as no further request is
        // recorded, so read it before triggering anything else.
        const Pairs& sent = page.acts.last().second;
        ASSERT_EQ(sent.size(), 13) << "all thirteen fields, empty ones too";
        EXPECT_EQ(sent[0], (QPair<QString, QString>(u"blood_group"_s, u"O+"_s)));
        EXPECT_EQ(sent[12].first, u"notes"_s);
        settle();
    }
}

TEST_F(SectionsTest, SyncAndShareLinks)
{
    const QString syncText =
        u"Give a watch, phone automation or app this private link — it sends date, steps, sleep_hours, "
        "active_min and resting_hr. Keep it secret; rotate it if shared by mistake."_s;
    // An object in place of the list counts as no keys, which leaves the explanation alone in the
    // body. The share card treats null in the same way.
    EXPECT_EQ(body<SyncCard>(R"({"sync_keys":{"a":1}})"), QStringList{syncText});
    EXPECT_EQ(
        body<ShareCard>(R"({"shares":null})"),
        QStringList{u"Make a private, expiring link to show your records to a doctor — no sign-in needed for them."_s});

    const struct
    {
        const char* url;
        bool valid;
    } urls[] = {
        {"https://vexo.example/share/abc", true},
        {"http://127.0.0.1:8765/api/v1/health/sync/k", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://vexo.example/x", false},
        {"https://", false},
        {"", false},
        {"not a link", false},
    };
    for (const auto& u : urls) {
        SCOPED_TRACE(u.url);
        const QString url = QString::fromUtf8(u.url);
        // The address is pasted into the JSON without escaping, so a new case must not contain
        // quotes or backslashes. The array needs a name of its own because body() reads it through
        // constData().
        const QByteArray shares =
            R"({"shares":[{"id":9,"scope":"summary","expires_at":"2026-03-19","url":")" + QByteArray(u.url) + "\"}]}";
        const QStringList texts = body<ShareCard>(shares.constData());
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts[0], u"Share link · Summary"_s);
        EXPECT_EQ(texts[1],
                  u.valid ? u"Valid until 19 Mar 2026"_s : u"Valid until 19 Mar 2026 · This link is not valid."_s);
        QToolButton* menu = built->findChild<QToolButton*>(u"rowMenu"_s);
        EXPECT_EQ(menuEntry(menu, u"copy"_s)->isEnabled(), u.valid);
        EXPECT_EQ(menuEntry(menu, u"open"_s)->isEnabled(), u.valid);
        // The desktop and page are shared by the rounds of this loop; without clearing them, a
        // link copied by an earlier case would be counted again.
        desktop.clipboard.clear();
        desktop.openedUrls.clear();
        page.toasts.clear();
        // Both entries are triggered even when disabled. For an invalid link nothing may reach the
        // clipboard, no toast may appear and no address may be opened.
        menuEntry(menu, u"copy"_s)->trigger();
        menuEntry(menu, u"open"_s)->trigger();
        EXPECT_EQ(desktop.clipboard, u.valid ? QStringList{url} : QStringList{});
        EXPECT_EQ(page.toasts, u.valid ? QStringList{u"Link copied"_s} : QStringList{});
        EXPECT_EQ(desktop.openedUrls.size(), u.valid ? 1 : 0);
    }
    // The last case has an invalid link, so this shows that such a share can still be revoked.
    menuEntry(built->findChild<QToolButton*>(u"rowMenu"_s), u"revoke"_s)->trigger();
    EXPECT_EQ(page.acts.last(), (QPair<QString, Pairs>(u"/lms/health/share/9/revoke"_s, {})));

    // A key without a provider is called "Auto", and one without a last sync reads "Not used yet".
    // The explanation stays above the keys, and the note on an invalid link follows the sync time.
    const QStringList sync = body<SyncCard>(R"({"sync_keys":[{"id":4,"url":"https://vexo.example/s/1"},
        {"id":5,"provider":"Band <5>","last_sync":"2026-03-14T06:10:00","url":"javascript:x"}]})");
    EXPECT_EQ(sync, (QStringList{syncText, u"Auto"_s, u"Not used yet"_s, u"Band <5>"_s,
                                 u"Last sync: 14 Mar, 06:10 · This link is not valid."_s}));
    // The button for adding a link is named "syncMenu", so it is not among these; the menus follow
    // the order of the keys.
    QList<QToolButton*> menus = built->findChildren<QToolButton*>(u"rowMenu"_s);
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menuLabels(menus[0]), list({"Copy link", "New link (stop the old one)", "Remove"}));
    EXPECT_TRUE(menuEntry(menus[0], u"copy"_s)->isEnabled());
    EXPECT_FALSE(menuEntry(menus[1], u"copy"_s)->isEnabled());
    desktop.clipboard.clear();
    menuEntry(menus[1], u"copy"_s)->trigger();
    EXPECT_TRUE(desktop.clipboard.isEmpty());
    // An invalid link can still be replaced. Using the second menu here and the first one below
    // shows that each menu posts the id of its own key, 5 and then 4.
    menuEntry(menus[1], u"rotate"_s)->trigger();
    EXPECT_EQ(page.acts.last(), (QPair<QString, Pairs>(u"/lms/health/sync/5/rotate"_s, {})));
    menuEntry(menus[0], u"revoke"_s)->trigger();
    EXPECT_EQ(page.acts.last(), (QPair<QString, Pairs>(u"/lms/health/sync/4/revoke"_s, {})));
    EXPECT_EQ(menuLabels(built->findChild<QToolButton*>(u"syncMenu"_s)), list({"New sync link", "Import days"}));
}
