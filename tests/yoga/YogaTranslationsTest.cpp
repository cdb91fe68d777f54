/*
 * Checks that the texts users see have a translation in the catalogue's languages other than
 * English. shownTexts gathers them from the installed yoga document and adds a few that the
 * players make; the test then looks each one up by its exact English wording, so rewording a text
 * in the document without the catalogue makes this test fail. The loaded catalogue is shared
 * state, so the test resets it at the end.
 */
#include "YogaFixture.h"
#include "i18n/I18n.h"

#include <QFile>

namespace {

// Every text of the document that the tabs and players show through t (the Sanskrit names and the yama/niyama
// names are shown as they stand), and the texts the players make themselves.
QStringList shownTexts(const YogaData& data)
{
    QStringList out{data.disclaimer()};
    out << data.breathGroups() << data.breathSafety() << data.gateConditions() << data.poseFamilies()
        << data.yogaSafety() << data.dailyPractices();
    const auto add = [&](const Json& obj, std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            out << json::str(obj, k);
    };
    for (const Json& b : data.breaths()) {
        add(b, {"name", "benefit", "caution"});
        out << json::stringList(b, "cues");
        for (const Json& p : json::array(b, "phases"))
            out << json::str(p, "do");
    }
    for (const Json& p : data.poses()) {
        add(p, {"name", "family", "benefit", "caution"});
        out << json::stringList(p, "steps");
    }
    for (const Json& r : data.routines())
        add(r, {"name", "about", "note"});
    for (const Json& m : data.meditations()) {
        add(m, {"name", "caution"});
        out << json::stringList(m, "how");
    }
    for (const Json& y : data.yamaNiyama())
        add(y, {"meaning", "kind", "prompt"});
    // These are not in the document, so they have to be kept in step with the players by hand.
    out << QStringLiteral("Change pose") << QStringLiteral("Meditate") << QStringLiteral("Left nostril")
        << QStringLiteral("Right nostril");
    // An empty text has nothing to translate and would be reported as missing; a repeated one
    // would inflate the counts.
    out.removeAll(QString());
    out.removeDuplicates();
    return out;
}

} // namespace

TEST(YogaTranslations, EveryShownTextIsTranslatedInEveryLanguage)
{
    const auto data = installedYoga();
    ASSERT_TRUE(data);
    QStringList texts = shownTexts(*data);
    for (const char* closing : {"Notice how you feel now. Sit quietly for a few breaths before you get up.",
                                "Rest for a moment, then get up slowly by rolling to one side.",
                                "Take a few slow breaths and open the eyes gently."})
        texts << QLatin1String(closing);
    // Guards against a document that loads nearly empty, for which the loop below would pass
    // without checking much.
    ASSERT_GT(texts.size(), 200);

    QFile doc(QStringLiteral(":/assets/i18n.json"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    loadCatalogue(QString::fromUtf8(doc.readAll()));
    for (const QString& code : languageCodes()) {
        if (code == QLatin1String("en"))
            continue;
        QStringList missing;
        // A translation of nothing but spaces counts as missing.
        for (const QString& text : texts)
            if (catalogueFor(code).value(text).trimmed().isEmpty())
                missing << text;
        EXPECT_TRUE(missing.isEmpty()) << code.toStdString() << " lacks " << missing.size() << ", first: \""
                                       << missing.value(0).toStdString() << '"';
    }
    loadCatalogue(QString());
}
