/*
 * Checks the way from form texts to calculator numbers and back to storage. The form holds texts,
 * which are parsed only when the calculator input is built, so what was typed can be saved and
 * restored unchanged. A health summary can fill age, height and weight. The later tests run
 * NutritionInputs over a temporary preference store, where the saved entry is applied before a
 * summary, and a summary's values are written only once an edit follows. They reopen the store to
 * see what was really saved.
 */
#include "store/NutritionInputs.h"

#include "engine/nutrition/NutritionForm.h"
#include "platform/Preferences.h"
#include "support/TempPrefs.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The parse result is unwrapped without a check, so the text passed must be valid JSON; "{}"
// stands for a summary that holds nothing.
Json summaryJson(const char* text)
{
    return json::parse(QByteArray(text)).value();
}

} // namespace

TEST(NutritionForm, TypedNumbers)
{
    // An empty optional means the text is no usable number. Blanks around a number are accepted,
    // but units, hexadecimal, a decimal comma and the names of special values are not. The range
    // matters as well as the syntax: 1000000 still passes, while 1e7 and -1000001 are refused.
    struct Case
    {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"41", 41},
        {" 41.5 ", 41.5},
        {"-3", -3},
        {"+7", 7},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"1000000", 1e6},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12kg", std::nullopt},
        {"NaN", std::nullopt},
        {"Infinity", std::nullopt},
        {"1e7", std::nullopt},
        {"-1000001", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseInputNumber(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';

    // A text that does not parse falls back to the default of its own field: the empty age gives
    // 30 and "heavy" gives 65, while the padded height is still read as 172.5.
    NutritionForm form;
    form.age = QString();
    form.weight = QStringLiteral("heavy");
    form.height = QStringLiteral(" 172.5 ");
    const NutritionInput in = calculatorInput(form);
    EXPECT_EQ(in.age, 30);
    EXPECT_EQ(in.weight, 65);
    EXPECT_EQ(in.height, 172.5);
}

TEST(NutritionForm, SavedEntryRoundTrip)
{
    // The entry keeps texts, not numbers: the cleared age is saved as "" instead of 30, and
    // "70.50" keeps its last zero. Choosing "pcos" a second time adds no duplicate, and the
    // conditions stay in the order they were chosen.
    NutritionForm form;
    form.gender = QStringLiteral("m");
    form.age = QString();
    form.weight = QStringLiteral("70.50");
    form.choose(QStringLiteral("pcos"), true);
    form.choose(QStringLiteral("anaemia"), true);
    form.choose(QStringLiteral("pcos"), true);
    EXPECT_EQ(json::dump(savedInputsJson(form)),
              QStringLiteral(R"({"gender":"m","activity":"moderate","goal":"maintain","stage":"none",)"
                             R"("environment":"moderate","stress":"low","age":"","weight":"70.50","height":"160",)"
                             R"("conds":["pcos","anaemia"]})"));
    // The target starts with the default age "30", so equality also proves that a saved empty text
    // overwrites a default.
    NutritionForm back;
    applySavedInputs(json::dump(savedInputsJson(form)), back);
    EXPECT_EQ(back, form);
}

TEST(NutritionForm, RestoreTakesWhatIsThereAndPassesOverTheRest)
{
    // Each field is judged by itself, so one bad value does not discard its neighbours. In the
    // third case the number 5 and the object are passed over, "light" is taken, and the list of
    // conditions loses only its 3. A number is accepted for a text field: 41 becomes "41".
    struct Case
    {
        const char* saved;
        const char* gender;
        const char* age;
        const char* activity;
        QStringList conds;
    } cases[] = {
        {R"({"gender":"m","age":41})", "m", "41", "moderate", {}},
        {R"({"gender":null,"age":null,"activity":"very"})", "f", "30", "very", {}},
        {R"({"gender":5,"age":{"x":1},"activity":"light","conds":["thyroid",3,"acidity"]})",
         "f",
         "30",
         "light",
         {QStringLiteral("thyroid"), QStringLiteral("acidity")}},
        {R"({"conds":"thyroid","age":"29.5"})", "f", "29.5", "moderate", {}},
        {R"(["m"])", "f", "30", "moderate", {}},
        {"not json", "f", "30", "moderate", {}},
        {"", "f", "30", "moderate", {}},
    };
    for (const Case& c : cases) {
        // A fresh form for each case makes the expected values the defaults wherever the saved
        // text gives nothing usable. No case supplies a height, so it must stay "160".
        NutritionForm form;
        applySavedInputs(QString::fromUtf8(c.saved), form);
        EXPECT_EQ(form.gender, QString::fromUtf8(c.gender)) << c.saved;
        EXPECT_EQ(form.age, QString::fromUtf8(c.age)) << c.saved;
        EXPECT_EQ(form.activity, QString::fromUtf8(c.activity)) << c.saved;
        EXPECT_EQ(form.conds, c.conds) << c.saved;
        EXPECT_EQ(form.height, QStringLiteral("160")) << c.saved;
    }
}

TEST(NutritionForm, PrefillFromASummary)
{
    // The two days lie on either side of a birthday: someone born on 1990-06-15 is 35 on the first
    // and 36 on the second.
    const QDate before(2026, 6, 14), birthday(2026, 6, 15);
    struct Case
    {
        const char* summary;
        QDate today;
        std::optional<QString> age, height, weight;
    } cases[] = {
        {R"({"profile":{"dob":"1990-06-15","height_cm":168},"vitals":[{"kind":"bp","latest":"120/80"},)"
         R"({"kind":"weight","latest":71.5},{"kind":"weight","latest":90}]})",
         before, QStringLiteral("35"), QStringLiteral("168"), QStringLiteral("71.5")},
        {R"({"profile":{"dob":"1990-06-15T00:00:00"}})", birthday, QStringLiteral("36"), std::nullopt, std::nullopt},
        {R"({"profile":{"dob":"1990-06-15 08:30:00"}})", birthday, QStringLiteral("36"), std::nullopt, std::nullopt},
        // A zone names an instant: 02:00 on the 16th at +05:30 is the 15th in UTC, 08:00 is the 16th.
        {R"({"profile":{"dob":"1990-06-16T02:00:00+05:30"}})", birthday, QStringLiteral("36"), std::nullopt,
         std::nullopt},
        {R"({"profile":{"dob":"1990-06-16T08:00:00+05:30"}})", birthday, QStringLiteral("35"), std::nullopt,
         std::nullopt},
        // Absent, null, blank or unusable values fill nothing; the first weight reading is the one used.
        {R"({"profile":{"dob":null,"height_cm":null},"vitals":[{"kind":"weight","latest":null},{"kind":"weight","latest":80}]})",
         before, std::nullopt, std::nullopt, std::nullopt},
        {R"({"profile":{"dob":"someday","height_cm":" "},"vitals":[{"kind":"weight"}]})", before, std::nullopt,
         std::nullopt, std::nullopt},
        {R"({"profile":{"dob":19900615,"height_cm":{"v":1}},"vitals":{"kind":"weight","latest":70}})", before,
         std::nullopt, std::nullopt, std::nullopt},
        {R"({"profile":"none","vitals":[{"kind":"weight","latest":"72"}]})", before, std::nullopt, std::nullopt,
         QStringLiteral("72")},
        {R"({})", before, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Today is passed in rather than read from the clock, so the expected ages do not change
        // with the day the test runs.
        const RecordsPrefill p = prefillFromSummary(summaryJson(c.summary), c.today);
        EXPECT_EQ(p.age, c.age) << c.summary;
        EXPECT_EQ(p.height, c.height) << c.summary;
        EXPECT_EQ(p.weight, c.weight) << c.summary;
    }

    // Nothing found: the texts stay and the note goes.
    NutritionForm form;
    form.age = QStringLiteral("44");
    EXPECT_FALSE(applyPrefill(prefillFromSummary(summaryJson("{}"), before), form));
    EXPECT_EQ(form.age, QStringLiteral("44"));
}

TEST(NutritionInputs, RestoreComesFirstAndFilledValuesWaitForAnEdit)
{
    // NutritionInputs gets a pointer to this store, so the store is declared first and is
    // destroyed last.
    TempPrefs prefs;
    prefs->commit(PrefBatch().setString(
        NutritionInputs::prefKey(), QStringLiteral(R"({"gender":"m","age":"41","weight":"80","conds":["thyroid"]})")));
    const QDate today(2026, 6, 15);
    const Json summary = summaryJson(R"({"profile":{"dob":"1990-06-15","height_cm":181}})");
    {
        NutritionInputs inputs(&*prefs);
        QSignalSpy changed(&inputs, &NutritionInputs::changed);
        // A summary published before the saved entry was read waits for it, then wins over it.
        inputs.offerSummary(summary, 1, today);
        EXPECT_EQ(changed.count(), 0);
        // Blocks until the coroutine has finished. The saved entry goes in first and the waiting
        // summary over it: age 41 becomes 36, while the weight of 80, which the summary lacks,
        // stays. Listeners hear of both steps in a single signal.
        QCoro::waitFor(inputs.restore());
        EXPECT_EQ(inputs.form().gender, QStringLiteral("m"));
        EXPECT_EQ(inputs.form().age, QStringLiteral("36"));
        EXPECT_EQ(inputs.form().height, QStringLiteral("181"));
        EXPECT_EQ(inputs.form().weight, QStringLiteral("80"));
        EXPECT_EQ(inputs.form().conds, QStringList{QStringLiteral("thyroid")});
        EXPECT_TRUE(inputs.filledFromRecords());
        EXPECT_EQ(changed.count(), 1);
        // The same publication again changes nothing.
        inputs.offerSummary(summary, 1, today);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(inputs.calculatorInput().age, 36);
    }
    // The filled values were not saved.
    EXPECT_EQ(json::parse(*prefs.reopen().string(NutritionInputs::prefKey())).value()["age"], "41");
    {
        // A new object starts again from the saved age of 41 and has seen no publication, so the
        // same summary, now numbered 7, fills the form once more.
        NutritionInputs inputs(&*prefs);
        QCoro::waitFor(inputs.restore());
        inputs.offerSummary(summary, 7, today);
        // An edit to an unrelated field is enough to save the filled age and height.
        inputs.set(NutritionInputs::Field::Stress, QStringLiteral("high"));
        // A later summary without any of the three clears the note and leaves the texts.
        inputs.offerSummary(summaryJson(R"({"profile":{}})"), 8, today);
        EXPECT_FALSE(inputs.filledFromRecords());
        EXPECT_EQ(inputs.form().age, QStringLiteral("36"));
    }
    // The edit saved the whole entry, the filled values with it.
    const Json saved = json::parse(*prefs.reopen().string(NutritionInputs::prefKey())).value();
    EXPECT_EQ(saved["stress"], "high");
    EXPECT_EQ(saved["age"], "36");
    EXPECT_EQ(saved["height"], "181");
    EXPECT_EQ(saved["gender"], "m");
}

TEST(NutritionInputs, AnEditBeforeTheRestoreKeepsTheSavedEntry)
{
    TempPrefs prefs;
    prefs->commit(PrefBatch().setString(NutritionInputs::prefKey(), QStringLiteral(R"({"gender":"m","age":"52"})")));
    NutritionInputs inputs(&*prefs);
    // The edit reads the saved entry first, so neither the edit nor the saved values are lost.
    inputs.set(NutritionInputs::Field::Weight, QStringLiteral("77"));
    // Restoring after the edit must not put the saved entry over the new weight.
    QCoro::waitFor(inputs.restore());
    EXPECT_EQ(inputs.form().weight, QStringLiteral("77"));
    EXPECT_EQ(inputs.form().age, QStringLiteral("52"));
    inputs.choose(QStringLiteral("acidity"), true);
    // Gender and age were never edited here, so finding them in the store shows that the edits did
    // not replace the old entry with defaults.
    const Json saved = json::parse(*prefs.reopen().string(NutritionInputs::prefKey())).value();
    EXPECT_EQ(saved["gender"], "m");
    EXPECT_EQ(saved["age"], "52");
    EXPECT_EQ(saved["weight"], "77");
    EXPECT_EQ(saved["conds"].dump(), R"(["acidity"])");
}
