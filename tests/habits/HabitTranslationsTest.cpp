/*
 * Checks that the texts of the habits document are translated in each offered language and fit the
 * sentences built from them. The texts are gathered from the document and compared with each
 * catalogue, including their placeholders. Further tests set a language for a limited scope and
 * read the finished sentences, since the language in force when a sentence is built decides its
 * wording.
 */
#include "engine/habits/HabitData.h"
#include "engine/habits/HabitViews.h"
#include "habits/HabitFixtures.h"
#include "habits/HabitLang.h"
#include "i18n/I18n.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Every text of the habits document that a screen shows through t, and the texts the habit logic translates.
QStringList shownTexts(const HabitData& d)
{
    QStringList out = d.times() + d.areas() + d.loop() + d.slipSteps() + d.urgeSteps();
    for (const Json& tpl : d.templates())
        for (const char* key : {"name", "tiny", "cue", "note"})
            out << json::text(tpl, key);
    for (const Json& m : d.milestones())
        out << json::text(m, "text");
    for (const auto& laws : {d.lawsBuild(), d.lawsBreak()})
        for (const Json& law : laws)
            out << json::text(law, "law") << json::text(law, "how");
    out << d.neverMissTwice() << d.scorecardHelp() << d.disclaimer();
    // These patterns are not taken from the document, so they are listed by hand. A changed
    // pattern has to be changed here as well.
    out << QStringLiteral("When {cue}: {tiny}.") << QStringLiteral("After {cue}, I will {tiny}.")
        << QStringLiteral("{a} of {b} done") << QStringLiteral("Passed");
    // Empty fields need no translation, and a text used by several templates should be reported
    // once.
    out.removeAll(QString());
    out.removeDuplicates();
    return out;
}

// Sorted, because a translation may put {b} before {a}. Repeats stay in the list, so a placeholder
// used twice must also appear twice in the translation.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("\\{\\w+\\}"));
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    out.sort();
    return out;
}

} // namespace

TEST(HabitTranslations, EveryShownTextHasATranslationInEveryLanguage)
{
    habitfixtures::LangScope scope(QStringLiteral("en")); // the installed catalogue
    const QStringList texts = shownTexts(habitfixtures::installed());
    for (const QString& code : languageCodes()) {
        if (code == QLatin1String("en"))
            continue;
        const auto& catalogue = catalogueFor(code);
        QStringList missing;
        for (const QString& text : texts) {
            // A blank translation counts as missing, and so does one that loses, adds or misspells
            // a placeholder, as its value could not be filled in.
            const QString tr = catalogue.value(text);
            if (tr.trimmed().isEmpty() || placeholders(tr) != placeholders(text))
                missing << text;
        }
        EXPECT_TRUE(missing.isEmpty()) << code.toStdString()
                                       << " lacks: " << missing.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST(HabitTranslations, HindiTextsComeFromTheCatalogue)
{
    habitfixtures::LangScope hindi(QStringLiteral("hi"));
    const HabitData d = habitfixtures::installed();
    const Json tpl = d.templates().front();
    EXPECT_EQ(t(json::text(tpl, "name")), QStringLiteral("उठते ही पानी पीना"));
    const Habit h = Habit::fromTemplate(tpl, QStringLiteral("h1"), QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    EXPECT_EQ(stackLine(h), QStringLiteral("बिस्तर से उठने के बाद मुझे एक गिलास पानी पीना है।"));
    EXPECT_EQ(
        tf("{a} of {b} done", {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("1")}}),
        QStringLiteral("1 में से 1 पूरे"));
}

// The card joins a library habit's cue and 2-minute version into one sentence that the user says of themselves:
// "After I come home from work, I will put on my shoes ...", never "your shoes" or "After My ...".
TEST(HabitTranslations, LibrarySentencesReadInTheFirstPerson)
{
    habitfixtures::LangScope english(QStringLiteral("en"));
    const HabitData d = habitfixtures::installed();
    const QDateTime now(QDate(2024, 3, 5), QTime(8, 0));
    static const QRegularExpression secondPerson(QStringLiteral("\\b(you|your|yours|yourself)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression opening(QStringLiteral("^(After|When) (\\S+)"));
    // The habits hold the document's English texts, so the same list serves for each language
    // below; stackLine translates when it is called.
    std::vector<Habit> library;
    for (const Json& tpl : d.templates())
        library.push_back(Habit::fromTemplate(tpl, QStringLiteral("h1"), now));
    ASSERT_GE(library.size(), 10u);
    for (const Habit& h : library) {
        const QString line = stackLine(h);
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(secondPerson.match(line).hasMatch());
        const auto start = opening.match(line);
        ASSERT_TRUE(start.hasMatch());
        const QString word = start.captured(2);
        EXPECT_TRUE(word == u"I" || !word.front().isUpper());
    }

    // In every other language the sentence is whole: no English word left, no placeholder unfilled.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z{}]"));
    for (const QString& code : languageCodes()) {
        if (code == u"en")
            continue;
        // Replaces the English scope for one turn of the loop, so the sentences below are built in
        // this language.
        habitfixtures::LangScope lang(code);
        for (const Habit& h : library) {
            const QString line = stackLine(h);
            EXPECT_FALSE(latin.match(line).hasMatch()) << code.toStdString() << ": " << line.toStdString();
        }
    }
}
