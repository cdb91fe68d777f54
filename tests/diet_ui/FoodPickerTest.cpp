// The food picker: matching in English and the current language, the selection, the portion field and the
// dialog's result.

#include "widgets/FoodPicker.h"

#include "i18n/I18n.h"

#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the food picker on a small table parsed from JSON in memory, with no site and no sign-in.
// Each dialog gets a shared, read-only table, and listedNames reads the narrowed list back from
// the dialog's model. Language and catalogue belong to the whole process, so the tests set them
// before they build a dialog and the fixture's TearDown puts them back. The results are read from
// picked() or, for pickFood, from what its callback was given.
std::shared_ptr<const VexoFoods> table()
{
    // The numbers in "n" follow the order of "keys": Ragi has 320.7 kcal and 7.2 g of protein. The
    // fourth food has no name, and the lists expected below leave it out.
    Result<VexoFoods> read = VexoFoods::fromAnswer(Json::parse(R"({
        "keys": ["kcal", "protein_g"],
        "foods": [{"id": 1, "name": "Ragi", "category": "Cereals and Millets", "n": [320.7, 7.2]},
                  {"id": 2, "name": "Green gram, dal", "category": "Grain Legumes", "n": [334.5, 24]},
                  {"id": 3, "name": "Spinach", "category": "Green Leafy Vegetables", "n": [24, 2]},
                  {"id": 4, "category": "Grain Legumes", "n": [100, 1]}]})"));
    return std::make_shared<const VexoFoods>(std::move(read).value());
}

// Asks the model for each row's display text, so the answer holds only the rows the current query
// lets through, in their order.
QStringList listedNames(const FoodPickerDialog& d)
{
    QStringList out;
    for (int row = 0; row < d.list()->model()->rowCount(); ++row)
        out << d.list()->model()->index(row, 0).data().toString();
    return out;
}

class FoodPickerTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT as well, so no test leaves its language or catalogue to the next
    // one.
    void TearDown() override
    {
        AppLang::instance().set(u"en"_s);
        loadCatalogue(QString());
    }
};

} // namespace

TEST_F(FoodPickerTest, FindsFoodsByTheirNameInEitherLanguage)
{
    // "Green gram, dal" is left out of this catalogue on purpose: a name without a translation has
    // to be listed in English.
    loadCatalogue(uR"({"hi": {"Spinach": "पालक", "Ragi": "रागी", "Cereals and Millets": "अनाज"}})"_s);
    AppLang::instance().set(u"hi"_s);
    FoodPickerDialog d(table());
    EXPECT_EQ(listedNames(d), (QStringList{u"रागी"_s, u"Green gram, dal"_s, u"पालक"_s}))
        << "every named food, in the table's order, named in the current language";
    // This role carries the second line of a row: the translated category and the energy rounded
    // to a whole number, 320.7 to 321.
    EXPECT_EQ(d.list()->model()->index(0, 0).data(Qt::UserRole + 1).toString(), u"अनाज · 321 kcal / 100 g"_s);

    d.searchField()->setText(u"SPIN"_s);
    EXPECT_EQ(listedNames(d), QStringList{u"पालक"_s}) << "capitals find the English name";
    d.searchField()->setText(u"पाल"_s);
    EXPECT_EQ(listedNames(d), QStringList{u"पालक"_s}) << "the translated name is searched too";
    // In "Green gram, dal" a comma follows "gram", so the query with its space at the end matches
    // nothing.
    d.searchField()->setText(u"gram "_s);
    EXPECT_TRUE(listedNames(d).isEmpty()) << "the query is not trimmed";
    d.searchField()->setText(u"gram"_s);
    EXPECT_EQ(listedNames(d), QStringList{u"Green gram, dal"_s});
}

// With the installed catalogue: a part of the name in the language shown, or of the server's English name,
// finds the food.
TEST_F(FoodPickerTest, FindsFoodsByPartOfTheirNameInEveryScript)
{
    QFile doc(u":/assets/i18n.json"_s);
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    loadCatalogue(QString::fromUtf8(doc.readAll()));
    // Both queries of a case have to list the same single food, under its name in the language of
    // the case.
    struct Case
    {
        const char* lang;
        QString typed;
        QString english;
        QString listed;
    } cases[] = {
        {"ta", u"கேழ்வ"_s, u"RAGI"_s, u"கேழ்வரகு"_s},
        {"ml", u"ചെറുപയർ"_s, u"gram, d"_s, u"ചെറുപയർ പരിപ്പ്"_s},
        {"bn", u"পালং"_s, u"spin"_s, u"পালং শাক"_s},
        {"pa", u"ਮੂੰਗੀ"_s, u"Green"_s, u"ਮੂੰਗੀ ਦੀ ਦਾਲ"_s},
    };
    for (const Case& c : cases) {
        // Set before the dialog is built, and a new dialog is made for each language, so no case
        // relies on an open picker following a change of language.
        AppLang::instance().set(QString::fromLatin1(c.lang));
        FoodPickerDialog d(table());
        d.searchField()->setText(c.typed);
        EXPECT_EQ(listedNames(d), QStringList{c.listed}) << c.lang;
        d.searchField()->setText(c.english);
        EXPECT_EQ(listedNames(d), QStringList{c.listed}) << c.lang;
    }
}

TEST_F(FoodPickerTest, AddsOnlyASelectedFoodWithAPortionAboveZero)
{
    FoodPickerDialog d(table());
    // The dialog has to be on screen, or the later checks that it stays open or closes would mean
    // nothing.
    d.show();
    EXPECT_EQ(d.portionField()->text(), u"100"_s);
    // The portion already holds a good value, so only the missing selection can keep the button
    // off.
    EXPECT_FALSE(d.addButton()->isEnabled()) << "nothing selected";
    EXPECT_FALSE(d.add());

    d.searchField()->setText(u"ragi"_s);
    // Row 0 is counted in the narrowed list, where Ragi is the only row.
    d.selectRow(0);
    EXPECT_TRUE(d.addButton()->isEnabled());
    d.searchField()->setText(u"spinach"_s);
    EXPECT_EQ(d.selectedId(), 1) << "the selection stays while a query hides it";
    EXPECT_TRUE(d.addButton()->isEnabled());

    // A food is selected all the while, so the portion alone causes the refusal: empty, zero,
    // negative, no number, too large for a double, blank, or with a decimal comma.
    for (const char* bad : {"", "0", "-5", "abc", "1e400", " ", "12,5"}) {
        d.portionField()->setText(QString::fromLatin1(bad));
        QTest::mouseClick(d.addButton(), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible()) << '"' << bad << "\" leaves the picker open";
        EXPECT_FALSE(d.picked().has_value());
    }
    // Spaces around the portion are allowed, unlike those in the search.
    d.portionField()->setText(u" 150.5 "_s);
    QTest::mouseClick(d.addButton(), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_TRUE(d.picked());
    // The query still reads "spinach", yet the food handed back is the selected one and not the
    // one listed.
    EXPECT_EQ(json::str(d.picked()->food, "name"), u"Ragi"_s);
    EXPECT_EQ(d.picked()->grams, 150.5);
}

TEST_F(FoodPickerTest, CancellingOrClosingAnswersNothing)
{
    for (int way = 0; way < 2; ++way) {
        // Two optionals tell two things apart: the outer one is filled once the callback has run,
        // and the inner one only if a food was picked.
        std::optional<std::optional<PickedFood>> answered;
        QWidget parent;
        parent.resize(800, 600);
        parent.show();
        FoodPickerDialog* d = pickFood(&parent, table(), [&](std::optional<PickedFood> picked) { answered = picked; });
        // With a food selected and the portion untouched, the picker could be accepted, so an
        // empty answer can only come from the way it was closed.
        d->selectRow(0);
        if (way == 0)
            d->findChild<QPushButton*>(u"cancel"_s)->click();
        else
            QTest::keyClick(d, Qt::Key_Escape);
        ASSERT_TRUE(answered.has_value()) << way;
        EXPECT_FALSE(answered->has_value()) << way;
    }
}
