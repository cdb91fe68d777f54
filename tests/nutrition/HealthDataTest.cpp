/*
 * Checks how the three nutrition documents become one HealthData, and that the installed ones keep
 * the rules the screens build on. The first tests parse fixtures or short broken texts, where the
 * aim is to tell entries that are skipped from faults that reject everything. The loading tests go
 * through coroutines, run to their end by blocking helpers, and a cache shared by the whole
 * process, which each of them clears before and after use. The remaining tests read the installed
 * documents and compare them with each other, with the converter's ceilings and with the
 * calculator's tables.
 */
#include "NutritionData.h"
#include "engine/nutrition/HealthData.h"

#include "engine/nutrition/Foods.h"
#include "engine/nutrition/Nutrition.h"
#include "platform/VexoContent.h"
#include "support/TempPrefs.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Reads an installed document from the resources built into the program. If it cannot be opened
// the failure is recorded here and the empty text goes on to the parser, which rejects it.
QString asset(const char* name)
{
    QFile f(QStringLiteral(":/assets/data/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

// Turns a text that is already there into the task a reader has to answer. The text is taken by
// value so that it lives in the coroutine's frame; a reference could outlive the caller's string.
QCoro::Task<QString> ready(QString text)
{
    co_return text;
}

// Answers the fixtures and records every read (content file name and asset path).
struct Reads
{
    std::vector<std::pair<QString, QString>> calls;
    // Held as a member so that a test can put in a broken text and later a sound one.
    QString conditions = fixture("conditions.json");

    // The returned function keeps a pointer to this object, so the object must outlive every load
    // that uses it. The conditions are looked up at the time of the call, so a changed text also
    // reaches a reader made earlier.
    HealthData::Reader reader()
    {
        return [this](QString name, QString assetPath) {
            // Recorded before the answer is made, so a read counts even when its document is then
            // rejected.
            calls.emplace_back(name, assetPath);
            if (name == u"conditions.json")
                return ready(conditions);
            return ready(fixture(name == u"foods.json" ? "foods.json" : "nutrients.json"));
        };
    }
};

// QCoro::waitFor needs a default-constructible answer; Result has none.
struct Loaded
{
    // Set on success, with `error` left empty; on failure it is null and `error` holds the reason.
    std::shared_ptr<const HealthData> data;
    QString error;
};

// Reduces the Result to a Loaded inside the coroutine, so the blocking wait gets a type it can
// construct. The reader is taken by value and moved on, which keeps it independent of the caller's
// variable.
QCoro::Task<Loaded> loadTask(const void* key, HealthData::Reader read)
{
    auto r = co_await HealthData::loadWith(key, std::move(read));
    co_return r.ok() ? Loaded{r.value(), {}} : Loaded{nullptr, r.error()};
}

// The same reduction for the entry point that reads through the content files instead of a reader
// given by the test.
QCoro::Task<Loaded> loadFromContent(ContentFiles* content)
{
    auto r = co_await HealthData::load(content);
    co_return r.ok() ? Loaded{r.value(), {}} : Loaded{nullptr, r.error()};
}

// Blocks until the load has ended, so a test can compare the recorded reads right after the call.
Loaded load(const void* key, HealthData::Reader read)
{
    return QCoro::waitFor(loadTask(key, std::move(read)));
}

} // namespace

TEST(HealthData, KeepsDocumentOrderAndSkipsWhatCannotBeShown)
{
    const Result<HealthData> r =
        HealthData::parse(fixture("foods.json"), fixture("nutrients.json"), fixture("conditions.json"));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    const HealthData& d = *r;

    // Foods without a name, without a category or with a "v" that is no object are left out.
    QStringList names;
    for (const Food& f : d.foods)
        names << f.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Wheat, whole"), QStringLiteral("Paneer"),
                                  QStringLiteral("Amaranth seed"), QStringLiteral("Ghee")}));
    // The comparison is with the dumped text, so it covers the order of the keys as well. "note"
    // with its text "n/a" is still there: parsing keeps it, and only the food sheet leaves it out.
    EXPECT_EQ(
        d.foods[1].values.dump(),
        R"({"protein_g":12.5,"kcal":258,"fat_g":2.0,"iron_mg":0.05,"vit_b12_ug":0.5,"chromium_ug":3,"note":"n/a"})");
    // This food has nothing to show on a sheet, yet its values are an object, so callers can look
    // up a key without testing the type first.
    EXPECT_TRUE(d.foods[3].values.is_object());
    // Each category is named once and in alphabetical order: "Dairy" comes first although the
    // first food in the document is a grain.
    EXPECT_EQ(d.foodCategories(), (QStringList{QStringLiteral("Dairy"), QStringLiteral("Grains")}));

    EXPECT_EQ(d.labels.front().first, QStringLiteral("zinc_mg"));
    EXPECT_EQ(d.labels.back().first, QStringLiteral("vit_b12_ug"));
    EXPECT_EQ(d.label(QStringLiteral("iron_mg")), QStringLiteral("Iron"));
    // A key without a label answers an empty text; the food sheet then falls back to the key
    // itself.
    EXPECT_TRUE(d.label(QStringLiteral("chromium_ug")).isEmpty());

    EXPECT_EQ(d.order.join(u','), QStringLiteral("zinc_mg,vit_b12_ug,iron_mg,sodium_mg"));
    EXPECT_EQ(d.groups.join(u','), QStringLiteral("Minerals,Vitamins,Essential fats"));
    // "iron_mg" has no object entry and "sodium_mg" none at all: the guide skips both.
    ASSERT_EQ(d.effects.size(), 2u);
    // `order` begins with zinc_mg but the first effect is that of vit_b12_ug, so a position in one
    // list must not be used in the other. Look effects up by key.
    EXPECT_EQ(d.effects[0].first, QStringLiteral("vit_b12_ug"));
    EXPECT_EQ(d.effect(QStringLiteral("vit_b12_ug"))->deficiency,
              (QStringList{QStringLiteral("Tiredness"), QStringLiteral("Numb feet")}));
    // An unknown or skipped key answers null, so a caller has to test the pointer before using it.
    EXPECT_EQ(d.effect(QStringLiteral("iron_mg")), nullptr);

    QStringList keys;
    for (const Condition& c : d.conditions)
        keys << c.key;
    EXPECT_EQ(keys, (QStringList{QStringLiteral("thyroid"), QStringLiteral("anaemia"), QStringLiteral("acidity")}));
    EXPECT_EQ(d.condition(QStringLiteral("thyroid"))->prefer,
              (QStringList{QStringLiteral("Iodised salt"), QStringLiteral("Milk")}));
    // With nothing to avoid, the condition is kept and its list is empty.
    EXPECT_TRUE(d.condition(QStringLiteral("anaemia"))->avoid.isEmpty());
    EXPECT_EQ(d.condition(QStringLiteral("draft")), nullptr);
}

// The counterpart of the skipping above: a food without a name is left out, but a food that is no
// object at all rejects the whole set. Each case breaks one document and passes the fixtures for
// the other two, so the error can only come from the broken one.
TEST(HealthData, DocumentsWithMissingMembersOrWrongTypesFailWhole)
{
    const QString foods = fixture("foods.json");
    const QString nutrients = fixture("nutrients.json");
    const QString conditions = fixture("conditions.json");
    struct Case
    {
        // Names the case in a failure message; it is not compared with anything.
        const char* what;
        QString foods, nutrients, conditions;
        // For a fault inside an entry the expected part can be the entry's key, such as zinc_mg,
        // so the message has to lead to the place and not only to the document.
        const char* error; // a part of the error text
    } cases[] = {
        {"empty foods", QString(), nutrients, conditions, "foods.json: not JSON"},
        {"foods a list", QStringLiteral("[]"), nutrients, conditions, "foods.json: not an object"},
        {"no foods list", QStringLiteral(R"({"labels":{}})"), nutrients, conditions, "\"foods\" is not a list"},
        {"foods an object", QStringLiteral(R"({"foods":{},"labels":{}})"), nutrients, conditions, "\"foods\""},
        {"a food a text", QStringLiteral(R"({"foods":["rice"],"labels":{}})"), nutrients, conditions,
         "a food is not an object"},
        {"no labels", QStringLiteral(R"({"foods":[]})"), nutrients, conditions, "\"labels\" is not an object"},
        {"label a number", QStringLiteral(R"({"foods":[],"labels":{"zinc_mg":5}})"), nutrients, conditions, "zinc_mg"},
        {"nutrients not JSON", foods, QStringLiteral("{\"order\":"), conditions, "nutrients.json: not JSON"},
        {"no order", foods, QStringLiteral(R"({"groups":[],"effects":{}})"), conditions, "\"order\" is missing"},
        {"order of numbers", foods, QStringLiteral(R"({"order":[1],"groups":[],"effects":{}})"), conditions,
         "\"order\" holds a value that is not a text"},
        {"groups a text", foods, QStringLiteral(R"({"order":[],"groups":"Vitamins","effects":{}})"), conditions,
         "\"groups\" is not a list"},
        {"effects a list", foods, QStringLiteral(R"({"order":[],"groups":[],"effects":[]})"), conditions,
         "\"effects\" is not an object"},
        {"effect without label", foods,
         QStringLiteral(R"({"order":[],"groups":[],"effects":{"zinc_mg":{"group":"Minerals"}}})"), conditions,
         "\"zinc_mg\": \"label\" is missing"},
        {"effect sources a text", foods,
         QStringLiteral(
             R"({"order":[],"groups":[],"effects":{"zinc_mg":{"group":"M","label":"Zinc","sources":"nuts"}}})"),
         conditions, "\"sources\" is not a list"},
        {"conditions a list", foods, nutrients, QStringLiteral(R"([{"label":"Diabetes"}])"),
         "conditions.json: not an object"},
        {"condition label a number", foods, nutrients, QStringLiteral(R"({"diabetes":{"label":1,"note":""}})"),
         "\"diabetes\": \"label\" is not a text"},
        {"condition avoid of numbers", foods, nutrients,
         QStringLiteral(R"({"diabetes":{"label":"Diabetes","note":"","avoid":[1]}})"), "\"avoid\""},
    };
    for (const Case& c : cases) {
        const Result<HealthData> r = HealthData::parse(c.foods, c.nutrients, c.conditions);
        // Stops the test here, because the line below reads the error text, which only a failed
        // result has.
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_TRUE(r.error().contains(QString::fromUtf8(c.error))) << c.what << ": " << r.error().toStdString();
    }
}

TEST(HealthData, LoadReadsOnceInOrderAndRetriesAfterAFailure)
{
    // The cache lives as long as the process, so what an earlier test left there could answer this
    // load without a single read.
    HealthData::resetCache();
    Reads reads;
    reads.conditions = QStringLiteral("[]");
    // Only the address matters: it tells one set of content files from another in the cache.
    int key = 0;

    const Loaded failed = load(&key, reads.reader());
    ASSERT_FALSE(failed.data);
    EXPECT_TRUE(failed.error.startsWith(u"conditions.json"));
    // All three documents are read although the last one is broken, and in a fixed order: foods,
    // nutrients, conditions.
    ASSERT_EQ(reads.calls.size(), 3u);
    EXPECT_EQ(reads.calls[0], (std::pair{QStringLiteral("foods.json"), QStringLiteral("assets/data/foods.json")}));
    EXPECT_EQ(reads.calls[1],
              (std::pair{QStringLiteral("nutrients.json"), QStringLiteral("assets/data/nutrients.json")}));
    EXPECT_EQ(reads.calls[2],
              (std::pair{QStringLiteral("conditions.json"), QStringLiteral("assets/data/conditions.json")}));

    // Nothing was kept: the next call reads again, and succeeds once the document is sound.
    reads.conditions = fixture("conditions.json");
    const Loaded first = load(&key, reads.reader());
    ASSERT_TRUE(first.data);
    // Three reads from the failed attempt and three from this one. A kept failure would have left
    // the count at 3.
    EXPECT_EQ(reads.calls.size(), 6u);
    const Loaded second = load(&key, reads.reader());
    // The same object is shared, not an equal copy, and the count below stays at 6 because the
    // cache answers without reading.
    EXPECT_EQ(second.data.get(), first.data.get());
    EXPECT_EQ(reads.calls.size(), 6u);

    // Another set of content files has its own reference.
    int otherKey = 0;
    // The second address has no entry yet, so the documents are parsed again into an object of
    // their own.
    const Loaded other = load(&otherKey, reads.reader());
    ASSERT_TRUE(other.data);
    EXPECT_NE(other.data.get(), first.data.get());
    // The cache is keyed by addresses of local variables. Once they are gone, a later test could
    // have a variable at the same address and be given this data, so the entries are dropped.
    HealthData::resetCache();
}

TEST(HealthData, LoadTakesANewerDownloadedDocumentOverTheAsset)
{
    HealthData::resetCache();
    TempPrefs prefs;
    ContentFiles content(*prefs, prefs.dir() + QStringLiteral("/vexo_content"), QStringLiteral("http://127.0.0.1:9"));
    // The folder must exist before the file is opened, as opening a file does not create its
    // folder.
    ASSERT_TRUE(QDir().mkpath(content.folder()));
    QFile f(content.filePath(QStringLiteral("conditions.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"gout":{"label":"Gout","note":"Drink water."}})");
    // Closing writes out what is still buffered; the load below opens the file again by its path.
    f.close();
    // One above the version installed with the application, which makes the document in the folder
    // the newer one.
    ASSERT_TRUE(content.saveVersions({{QStringLiteral("conditions.json"), contentBaseline + 1}}));

    const Loaded loaded = QCoro::waitFor(loadFromContent(&content));
    ASSERT_TRUE(loaded.data) << loaded.error.toStdString();
    // Exactly one condition, so the downloaded document replaces the installed one and is not
    // merged with it.
    ASSERT_EQ(loaded.data->conditions.size(), 1u);
    EXPECT_EQ(loaded.data->conditions[0].label, QStringLiteral("Gout"));
    // Foods were not downloaded, so they come from the installed document: the source is chosen
    // for each document on its own.
    EXPECT_EQ(loaded.data->foods.size(), 542u); // the installed foods
    // A second load through the same content files answers the same object.
    EXPECT_EQ(QCoro::waitFor(loadFromContent(&content)).data.get(), loaded.data.get());
    HealthData::resetCache();
}

// The documents installed with the application: sound, and in the shapes the screens rely on.
TEST(HealthData, InstalledDocuments)
{
    const Result<HealthData> r =
        HealthData::parse(asset("foods.json"), asset("nutrients.json"), asset("conditions.json"));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    const HealthData& d = *r;

    // The 28 keys of the guide in the order it shows them. The list is compared as a whole, so a
    // key added, removed or moved in the document has to be changed here too. It also decides
    // below which keys a food may carry.
    const QStringList micro{
        QStringLiteral("calcium_mg"),    QStringLiteral("iron_mg"),      QStringLiteral("magnesium_mg"),
        QStringLiteral("phosphorus_mg"), QStringLiteral("potassium_mg"), QStringLiteral("zinc_mg"),
        QStringLiteral("selenium_ug"),   QStringLiteral("copper_mg"),    QStringLiteral("manganese_mg"),
        QStringLiteral("iodine_ug"),     QStringLiteral("chromium_ug"),  QStringLiteral("molybdenum_ug"),
        QStringLiteral("vit_a_ug"),      QStringLiteral("vit_c_mg"),     QStringLiteral("vit_d_ug"),
        QStringLiteral("vit_e_mg"),      QStringLiteral("vit_k_ug"),     QStringLiteral("vit_b1_mg"),
        QStringLiteral("vit_b2_mg"),     QStringLiteral("vit_b3_mg"),    QStringLiteral("vit_b5_mg"),
        QStringLiteral("vit_b6_mg"),     QStringLiteral("vit_b7_ug"),    QStringLiteral("vit_b9_ug"),
        QStringLiteral("vit_b12_ug"),    QStringLiteral("omega3_g"),     QStringLiteral("omega6_g"),
        QStringLiteral("sodium_mg")};
    EXPECT_EQ(d.order, micro);
    EXPECT_EQ(d.groups,
              (QStringList{QStringLiteral("Vitamins"), QStringLiteral("Minerals"), QStringLiteral("Essential fats")}));
    for (const QString& key : micro) {
        const NutrientEffect* e = d.effect(key);
        // Has to stop the test, since the lines below read through the pointer.
        ASSERT_NE(e, nullptr) << key.toStdString();
        // Each effect must name one of the listed groups, or the guide would have no heading to
        // put it under.
        EXPECT_TRUE(d.groups.contains(e->group)) << key.toStdString();
        EXPECT_GE(e->deficiency.size(), 2);
        EXPECT_LE(e->deficiency.size(), 4);
        EXPECT_GE(e->excess.size(), 2);
        EXPECT_LE(e->excess.size(), 4);
        EXPECT_GE(e->sources.size(), 3);
        EXPECT_LE(e->sources.size(), 6);
    }
    EXPECT_GE(d.conditions.size(), 10u);
    EXPECT_LE(d.conditions.size(), 15u);
    for (const Condition& c : d.conditions) {
        EXPECT_FALSE(c.label.isEmpty());
        EXPECT_FALSE(c.note.isEmpty());
        EXPECT_FALSE(c.prefer.isEmpty());
        EXPECT_FALSE(c.avoid.isEmpty());
    }

    // Every food of the tables, each with its energy; a macronutrient is missing only where its whole table does
    // not give it (the animal foods' carbohydrate and fibre, the oils' protein), never for one food alone. Other
    // keys only from the 28, labelled.
    EXPECT_EQ(d.foods.size(), 542u);
    EXPECT_EQ(d.foodCategories().size(), 20);
    const char* macros[] = {"kcal", "protein_g", "carbs_g", "fat_g", "fibre_g"};
    // The first food sets the pattern for its category and every later one has to match it. If the
    // first has kcal, protein_g and fat_g, a later food that also has carbs_g fails, just as one
    // without fat_g does.
    QHash<QString, QSet<QString>> macrosOf; // category -> the macro keys its first food has
    for (const Food& f : d.foods) {
        QSet<QString> has;
        for (const char* m : macros)
            if (json::number(f.values, m))
                has.insert(QString::fromLatin1(m));
        if (!macrosOf.contains(f.category))
            macrosOf.insert(f.category, has);
        EXPECT_TRUE(macrosOf.value(f.category) == has) << f.name.toStdString();
        // A missing energy reads as 0 and fails here as well, which the pattern alone would not
        // notice if a whole category lacked it.
        EXPECT_GT(json::num(f.values, "kcal", 0), 0) << f.name.toStdString();
        for (const auto& [k, v] : f.values.items()) {
            const QString key = QString::fromStdString(k);
            // The macronutrients were covered above and are not among the 28, so they must be
            // passed over before the test against that list.
            if (std::any_of(std::begin(macros), std::end(macros), [&](const char* m) { return k == m; }))
                continue;
            EXPECT_TRUE(micro.contains(key)) << f.name.toStdString() << " " << k;
            EXPECT_FALSE(d.label(key).isEmpty()) << k;
            // The food sheet drops a value that is no number without a word, so such a mistake
            // would otherwise go unseen.
            EXPECT_TRUE(v.is_number()) << k;
        }
    }
}

// Every amount of the installed foods is within the highest credible amount of its nutrient that the converter
// checks (tools/foods/ceilings.json), so a value read in the wrong unit cannot reach the food sheet.
TEST(HealthData, InstalledFoodsAreWithinTheCeilings)
{
    // Read from the source tree and not from the resources: the ceilings belong to the converter,
    // so this test needs the sources at the path set when it was built.
    QFile file(QStringLiteral(HEALTH_SOURCE_DIR "/tools/foods/ceilings.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto doc = json::parse(file.readAll());
    ASSERT_TRUE(doc.ok());
    const Json& ceilings = json::object(*doc, "ceilings");
    ASSERT_FALSE(ceilings.empty());
    for (const auto& [key, c] : ceilings.items()) {
        // A missing "max" reads as 0 and fails, so each ceiling has to state a positive limit and,
        // below, where it comes from.
        EXPECT_GT(json::num(c, "max", 0), 0) << key;
        EXPECT_FALSE(json::str(c, "source").isEmpty()) << key;
    }

    // Lower ceilings for the foods of some groups (vitamin D of the plant foods), by the food's category.
    const Json& byGroup = json::array(*doc, "by_group");
    ASSERT_FALSE(byGroup.empty());
    // Starts from the general ceiling and takes the smaller value for each group entry that names
    // both the key and the category. With a general 100, a group entry of 5 gives 5, while one of
    // 200 leaves 100: a group can lower the limit but not raise it. Where several entries match,
    // the lowest counts, whatever their order.
    auto ceilingOf = [&](const QString& key, const QString& group) {
        double max = json::num(json::object(ceilings, key.toUtf8().constData()), "max", 0);
        for (const Json& c : byGroup) {
            if (json::str(c, "key") == key && json::stringList(c, "groups").contains(group))
                max = std::min(max, json::num(c, "max", max));
        }
        return max;
    };
    for (const Json& c : byGroup) {
        EXPECT_GT(json::num(c, "max", 0), 0) << json::str(c, "key").toStdString();
        EXPECT_FALSE(json::str(c, "source").isEmpty()) << json::str(c, "key").toStdString();
    }

    const Result<HealthData> r =
        HealthData::parse(asset("foods.json"), asset("nutrients.json"), asset("conditions.json"));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    int checked = 0;
    for (const Food& f : r->foods) {
        for (const auto& [key, value] : f.values.items()) {
            const Json* ceiling = json::member(ceilings, key.c_str());
            // A nutrient without a ceiling stops the test, so a key newly added to the foods needs
            // its ceiling at the same time.
            ASSERT_NE(ceiling, nullptr) << "no ceiling for " << key;
            const std::optional<double> amount = json::asNumber(value);
            // The amount is read through the optional from here on, so a value that is no number
            // has to end the test first.
            ASSERT_TRUE(amount.has_value()) << f.name.toStdString() << " " << key;
            EXPECT_GE(*amount, 0) << f.name.toStdString() << " " << key;
            EXPECT_LE(*amount, ceilingOf(QString::fromStdString(key), f.category))
                << f.name.toStdString() << " " << key;
            ++checked;
        }
    }
    // Guards against loops that had nearly nothing to compare. Over 542 foods, 10000 values are
    // about 18 for each food.
    EXPECT_GT(checked, 10000);
}

// A nutrient has one name and one unit on every screen: the food sheet (labels of foods.json and the unit of the
// key), the nutrient guide (labels of nutrients.json) and the Nutrition tab's targets (the calculator's tables).
TEST(HealthData, EveryNutrientHasOneNameAndOneUnit)
{
    const Result<HealthData> r =
        HealthData::parse(asset("foods.json"), asset("nutrients.json"), asset("conditions.json"));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    const HealthData& d = *r;

    // Leads from the name shown in the guide back to the key, because the calculator's rows carry
    // a name but no key. Two effects with the same label would leave only the later key here.
    QHash<QString, QString> keyOfName;
    for (const auto& [key, effect] : d.effects) {
        keyOfName.insert(effect.label, key);
        const QString sheet = d.label(key);
        // A nutrient may be in the guide without a label among the foods. Only where both
        // documents name it must the names agree.
        if (!sheet.isEmpty()) {
            EXPECT_EQ(sheet, effect.label) << key.toStdString();
        }
    }
    // The other direction: every label of the foods needs an entry in the guide.
    for (const auto& [key, label] : d.labels)
        EXPECT_NE(d.effect(key), nullptr) << key.toStdString() << " is on the food sheet but not in the guide";

    for (const auto* table : {&vitaminRdi(), &mineralRdi(), &fatRdi()}) {
        for (const RdiRow& row : *table) {
            // Stops the test on an unknown name, as the unit below would otherwise be worked out
            // from an empty key.
            ASSERT_TRUE(keyOfName.contains(row.name)) << row.name.toStdString() << " is named otherwise in the guide";
            // "µg RAE" and "µg DFE" are micrograms of the equivalents the foods are counted in. The calculator's
            // tables keep vitamin D in IU and copper in µg, as the intake reports give them; the foods carry the
            // unit of their key.
            if (row.name == QLatin1String("Vitamin D") || row.name == QLatin1String("Copper"))
                continue;
            // Keeps the part before the first blank: "µg RAE" becomes "µg", and a unit without a
            // blank stays whole.
            const QString unit = row.rdi.unit.section(QLatin1Char(' '), 0, 0);
            EXPECT_EQ(unit, nutrientUnit(keyOfName.value(row.name))) << row.name.toStdString();
        }
    }
}
