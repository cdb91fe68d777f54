/*
 * Checks the rules that turn a client into something to hand out: the payload for the PDF, the
 * plain text, the file name, the cautions, and the search and initial of a client list. The plan
 * tests share fullClient(), which mixes known and unknown poses and practices with private
 * details, so one client shows both what must appear and what must be left out. Poses and
 * practices are looked up in the installed yoga data, and wording goes through t(), so the
 * language in force during the call decides the expected text.
 */
#include "engine/clients/Plan.h"

#include "habits/HabitLang.h"
#include "yoga/YogaFixture.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The day is put after a fixed zero, so it must be from 1 to 9. Even days are consultations and
// odd days yoga classes, which lets a test tell neighbouring sessions apart by their kind.
Json session(int day)
{
    const QString date = u"2024-05-0"_s + QString::number(day);
    return Json{{"date", date.toStdString()},
                {"kind", day % 2 ? "Yoga class" : "Consultation"},
                {"minutes", 45},
                {"feel", 4},
                {"notes", "n"},
                {"homework", "h"},
                {"next", ""}};
}

// A client with a bit of everything, a pose and a practice the document does not have, and eight sessions.
Client fullClient()
{
    Client c;
    c.id = u"1715300000000000123"_s;
    c.name = u"Asha Rao"_s;
    c.phone = u"98450 12345"_s;
    c.age = u"42"_s;
    c.goal = u"Better sleep"_s;
    c.notes = u"Prefers mornings"_s;
    c.next = u"2024-05-20"_s;
    c.cautions = {u"Diabetes"_s, u"High blood pressure"_s};
    c.planName = u"Gentle mornings"_s;
    // "flying" stands between two known poses, so dropping it must also close the gap and keep the
    // order of the others.
    c.yoga = Json::array({Json{{"pose", "tree"}, {"secs", 40}}, Json{{"pose", "flying"}, {"secs", 10}},
                          Json{{"pose", "mountain"}, {"secs", 30}}});
    c.breath = Json::array({Json{{"key", "long_exhale"}, {"minutes", 6}}, Json{{"key", "gone"}, {"minutes", 2}}});
    // One habit is filled in and one has just a name, to show how empty members are treated.
    c.habits = Json::array(
        {Json{{"name", "Walk after dinner"}, {"cue", "I finish dinner"}, {"tiny", "To the gate"}, {"reward", "Tea"}},
         Json{{"name", "Water first"}, {"cue", ""}, {"tiny", ""}, {"reward", ""}}});
    Json sessions = Json::array();
    // Newest first, from the 8th down to the 1st.
    for (int day = 8; day >= 1; --day)
        sessions.push_back(session(day));
    c.sessions = SessionList(sessions);
    c.created = u"2024-05-01"_s;
    return c;
}

// The names of an object's members in the order they are stored, so comparing the list checks
// order as well as presence.
QStringList keysOf(const Json& o)
{
    QStringList out;
    for (auto it = o.begin(); it != o.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

} // namespace

TEST(PlanPayload, CarriesTheKnownContentTranslatedAndTheSixNewestSessionsButNoIdentifiers)
{
    // Has to be in force before planPayload and the t() calls below, so that both sides of each
    // comparison are in Hindi.
    const habitfixtures::LangScope hindi(u"hi"_s);
    const auto yoga = installedYoga();
    const QDateTime evening(QDate(2024, 5, 10), QTime(19, 0), Qt::UTC); // already the 11th in India
    const Json p = planPayload(fullClient(), *yoga, u"Meera"_s, evening);

    EXPECT_EQ(keysOf(p), (QStringList{u"lang"_s, u"coach"_s, u"date"_s, u"next"_s, u"client"_s, u"yoga"_s, u"breath"_s,
                                      u"habits"_s, u"sessions"_s}));
    EXPECT_EQ(json::text(p, "lang"), u"hi"_s);
    EXPECT_EQ(json::text(p, "coach"), u"Meera"_s);
    // 19:00 UTC is 00:30 on the next day at India's offset of five and a half hours, so the plan
    // carries the 11th.
    EXPECT_EQ(json::text(p, "date"), u"2024-05-11"_s);
    EXPECT_EQ(json::text(p, "next"), u"2024-05-20"_s);
    EXPECT_EQ(json::dump(p["client"]), uR"({"name":"Asha Rao","age":"42","goal":"Better sleep",)"_s
                                       uR"("notes":"Prefers mornings","cautions":[")"_s +
                                           t("Diabetes") + u"\",\""_s + t("High blood pressure") + u"\"]}"_s);
    // Without this, the comparison above would also pass if t() simply handed back the English
    // text.
    EXPECT_NE(t("Diabetes"), u"Diabetes"_s) << "the cautions go in the language of the app";

    const Json& items = p["yoga"]["items"];
    EXPECT_EQ(json::text(p["yoga"], "name"), u"Gentle mornings"_s);
    // Three poses went in; the unknown one is gone and 40 seconds still belongs to the first.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(keysOf(items[0]), (QStringList{u"name"_s, u"secs"_s, u"caution"_s}));
    EXPECT_EQ(json::text(items[0], "name"), t("Tree pose"));
    EXPECT_EQ(json::text(items[0], "secs"), u"40"_s);
    EXPECT_EQ(json::text(items[0], "caution"), t("Stand near a wall if your balance is unsteady."));
    EXPECT_EQ(json::text(items[1], "caution"), QString()) << "mountain pose has no caution";
    ASSERT_EQ(p["breath"].size(), 1u);
    EXPECT_EQ(json::dump(p["breath"][0]), u"{\"name\":\""_s + t("Long exhale") + uR"(","minutes":6,"caution":""})"_s);
    // Habits are passed on unchanged, empty members included, and are not translated.
    EXPECT_EQ(p["habits"], fullClient().habits);

    const Json& sessions = p["sessions"];
    // Of the sessions from the 8th to the 1st, the 8th to the 3rd remain.
    ASSERT_EQ(sessions.size(), 6u);
    EXPECT_EQ(json::text(sessions[0], "date"), u"2024-05-08"_s);
    EXPECT_EQ(json::text(sessions[5], "date"), u"2024-05-03"_s);
    EXPECT_EQ(keysOf(sessions[0]),
              (QStringList{u"date"_s, u"kind"_s, u"minutes"_s, u"feel"_s, u"notes"_s, u"homework"_s, u"next"_s}));
    // Day 8 is even and so a consultation, day 7 a yoga class. The Hindi words are written out
    // here, which checks the translation itself and not just that t() was called.
    EXPECT_EQ(json::text(sessions[0], "kind"), u"परामर्श"_s);
    EXPECT_EQ(json::text(sessions[1], "kind"), u"योग कक्षा"_s);

    const QString text = json::dump(p);
    // The id, the start of the phone number, the creation date and the two unknown keys. The date
    // is also that of the oldest session, so the check would catch that one slipping through as
    // well.
    for (const char* absent : {"1715300000000000123", "98450", "2024-05-01", "flying", "gone"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(absent))) << absent;
}

// No language is set here, and the expected text is English. Parts are separated by one blank
// line, and a part with nothing to show loses its heading too. Of a habit the name and cue appear,
// but not the tiny step or the reward; age and notes stay out as well.
TEST(PlanText, ListsWhatThePlanHoldsAndNothingPrivate)
{
    const auto yoga = installedYoga();
    EXPECT_EQ(planText(fullClient(), *yoga), u"Practice plan — Asha Rao\n"
                                             "Goal: Better sleep\n"
                                             "⚠ Health cautions: Diabetes, High blood pressure\n"
                                             "\n"
                                             "🧘 Yoga practice — Gentle mornings\n"
                                             "• Tree pose — 40 s\n"
                                             "• Mountain pose — 30 s\n"
                                             "\n"
                                             "🌬️ Breathing practice\n"
                                             "• Long exhale — 6 min\n"
                                             "\n"
                                             "🎯 Habit plan\n"
                                             "• Walk after dinner — When: I finish dinner\n"
                                             "• Water first\n"
                                             "\n"
                                             "📅 Next session: 2024-05-20"_s);

    // Each change starts from a new fullClient(); these replace it with an empty client and set
    // just what the row needs.
    struct Case
    {
        const char* what;
        std::function<void(Client&)> change;
        const char* text;
    } cases[] = {
        {"an empty client", [](Client& c) { c = Client(); }, "Practice plan — "},
        {"no plan name",
         [](Client& c) {
             c = Client();
             c.name = u"Ravi"_s;
             c.yoga = Json::array({Json{{"pose", "tree"}, {"secs", 30}}});
         },
         "Practice plan — Ravi\n\n🧘 Yoga practice\n• Tree pose — 30 s"},
        {"no known pose",
         [](Client& c) {
             c = Client();
             c.name = u"Ravi"_s;
             c.planName = u"Evening"_s;
             c.yoga = Json::array({Json{{"pose", "flying"}, {"secs", 30}}});
         },
         "Practice plan — Ravi"},
    };
    for (const auto& c : cases) {
        Client client = fullClient();
        c.change(client);
        EXPECT_EQ(planText(client, *yoga), QString::fromUtf8(c.text)) << c.what;
    }
    // The text drops the yoga part when no pose is known, but the payload keeps the plan name with
    // an empty list, so a reader of the payload must expect no items.
    Client unknownOnly;
    unknownOnly.planName = u"Evening"_s;
    unknownOnly.yoga = Json::array({Json{{"pose", "flying"}, {"secs", 30}}});
    const Json p = planPayload(unknownOnly, *yoga, QString());
    EXPECT_EQ(json::dump(p["yoga"]), uR"({"name":"Evening","items":[]})"_s);
}

// Each run of characters other than ASCII letters and digits becomes one hyphen, between "plan-"
// and the hyphen before the date. A name wholly in Devanagari is thus a single hyphen, three in a
// row with its neighbours, while an empty name becomes "client". Slashes and dots go the same way,
// so a name cannot lead to another folder.
TEST(PlanFileName, KeepsOnlyLettersAndDigitsOfTheNameAndStaysWritable)
{
    struct Case
    {
        QString name;
        const char* file;
    } cases[] = {
        {u"Asha Rao"_s, "plan-Asha-Rao-2024-05-10.pdf"},
        {QString(), "plan-client-2024-05-10.pdf"},
        {u"आशा"_s, "plan---2024-05-10.pdf"},
        {u"  Dr. K.  Mehta!! "_s, "plan--Dr-K-Mehta--2024-05-10.pdf"},
        {u"Ravi 👋🏽 2"_s, "plan-Ravi-2-2024-05-10.pdf"},
        {u"../../etc/passwd"_s, "plan--etc-passwd-2024-05-10.pdf"},
        {QString(10000, u'a'), nullptr},
    };
    for (const auto& c : cases) {
        const QString file = planFileName(c.name, u"2024-05-10"_s);
        if (c.file)
            EXPECT_EQ(file, QString::fromUtf8(c.file)) << c.name.left(40).toStdString();
        else
            EXPECT_EQ(file, u"plan-"_s + QString(planFileNameMaxNameChars, u'a') + u"-2024-05-10.pdf"_s);
        // Many file systems limit a name to 255 bytes, so the size is taken in UTF-8 and not in
        // characters.
        EXPECT_LE(file.toUtf8().size(), 255);
    }
}

TEST(PlanRules, GateCautionsAndTheCautionList)
{
    const auto yoga = installedYoga();
    Client c;
    c.cautions = {u"Diabetes"_s, u"Pregnancy"_s, u"Something older"_s};
    // Of the three cautions just one is a gate condition: "Diabetes" can be chosen but gates
    // nothing, and "Something older" is in neither list, yet it may still be stored with a client.
    EXPECT_EQ(gateCautions(c, *yoga), QStringList{u"Pregnancy"_s});
    c.cautions = {u"Diabetes"_s};
    EXPECT_TRUE(gateCautions(c, *yoga).isEmpty());

    const QStringList choices = cautionChoices(*yoga);
    // The gate conditions come first, in the order of the yoga data, and the general ones follow.
    // The split is taken from the size of that list, so a new gate condition does not upset the
    // test.
    EXPECT_EQ(choices.mid(0, yoga->gateConditions().size()), yoga->gateConditions());
    EXPECT_EQ(choices.mid(yoga->gateConditions().size()),
              (QStringList{u"Back or disc problem"_s, u"Neck injury"_s, u"Knee injury"_s, u"Glaucoma or eye pressure"_s,
                           u"Diabetes"_s, u"Anxiety or panic"_s, u"Other (see notes)"_s}));
    // Both keys must exist in the installed data, as the result of byKey is dereferenced straight
    // away.
    EXPECT_TRUE(isGated(*YogaData::byKey(yoga->breaths(), u"kumbhaka"_s)));
    EXPECT_FALSE(isGated(*YogaData::byKey(yoga->breaths(), u"box"_s)));
}

// An empty query matches, so an empty search box hides no one. The phone is compared with its
// spaces: "98450" is found, but "9845012345" is not, because the stored number has a space after
// the fifth digit.
TEST(ClientSearch, MatchesNameWithoutCaseAndPhoneAsStored)
{
    Client c;
    c.name = u"Meena Iyer"_s;
    c.phone = u"+91 98450 12345"_s;
    for (const char* q : {"", "meena", "MEENA", "iyer", "98450", "+91 9"})
        EXPECT_TRUE(clientMatches(c, QString::fromUtf8(q))) << q;
    for (const char* q : {"ravi", "9845012345"})
        EXPECT_FALSE(clientMatches(c, QString::fromUtf8(q))) << q;
    // Ignoring case has to work beyond ASCII too.
    c.name = u"ÉLISE"_s;
    EXPECT_TRUE(clientMatches(c, u"éli"_s));
}

// Taking the first QChar would not do: an accent can be a code point of its own after the letter,
// and the waving hand with its skin tone is two code points in four UTF-16 units. Both must stay
// whole, and an empty name gives a question mark.
TEST(ClientInitial, IsTheFirstUserPerceivedCharacterInCapitals)
{
    EXPECT_EQ(clientInitial(QString()), u"?"_s);
    EXPECT_EQ(clientInitial(u"asha"_s), u"A"_s);
    EXPECT_EQ(clientInitial(u"e\u0301lise"_s), u"E\u0301"_s);
    EXPECT_EQ(clientInitial(u"👋🏽 hi"_s), u"👋🏽"_s);
}
