/*
 * Checks how breath patterns, pose routines and meditations are laid out as flat lists of timed
 * steps, the form a practice is played from. The breath tests build small patterns by hand, so
 * each row isolates one rule on rounds, pace or limits. The routine tests change the installed
 * document, because routine items only name their poses and the sides and rests come from the
 * document.
 */
#include "YogaFixture.h"
#include "engine/yoga/PracticeSteps.h"

namespace {

Json pattern(std::initializer_list<Json> phases)
{
    // Starts from an explicit array, so a pattern without phases carries an empty list and not
    // null.
    Json list = Json::array();
    for (const Json& p : phases)
        list.push_back(p);
    return Json{{"key", "p"}, {"name", "P"}, {"phases", list}};
}

Json ph(int secs)
{
    return Json{{"do", "Inhale"}, {"secs", secs}};
}

// Gives the lengths of at most the first steps asked for; a shorter list is returned whole.
QList<int> lengths(const QList<PracticeStep>& steps, int first = 1000)
{
    QList<int> out;
    for (const auto& s : steps.mid(0, first))
        out << s.secs;
    return out;
}

} // namespace

TEST(BreathTimeline, RoundsAndStepLengths)
{
    struct Case
    {
        const char* what;
        Json breath;
        double minutes;
        double pace;
        qsizetype steps;
        qint64 total;
        QList<int> firstLengths;
    };
    // The rounds come from the cycle before its phases are rounded. At pace 0.75 a 6 s phase is
    // 4.5 s, and 60 / 4.5 = 13.3 gives 13 rounds; each then plays 5 s, so the total is 65 s and
    // not the minute asked for. In the first row 300 / 17.5 = 17.1 gives 17 rounds of 5 + 5 + 8 =
    // 18 s, 306 s in all.
    const Case cases[] = {
        {"4/4/6 at pace 1.25 for 5 min: 17 rounds of 5/5/8 s",
         pattern({ph(4), ph(4), ph(6)}),
         5,
         1.25,
         51,
         306,
         {5, 5, 8}},
        {"0 minutes give one round", pattern({ph(4), ph(4), ph(6)}), 0, 1.0, 3, 14, {4, 4, 6}},
        {"a 20 s cycle for 10 min gives 30 rounds", pattern({ph(10), ph(10)}), 10, 1.0, 60, 600, {10, 10}},
        {"2.5 rounds round up to 3", pattern({ph(12)}), 0.5, 1.0, 3, 36, {12}},
        {"pace 0.75 x 6 s is 5 s (4.5 rounds away from zero)", pattern({ph(6)}), 1, 0.75, 13, 65, {5}},
        {"pace 0.75 x 4 s is 3 s", pattern({ph(4)}), 1, 0.75, 20, 60, {3}},
        {"pace 1.5 x 4 s is 6 s", pattern({ph(4)}), 1, 1.5, 10, 60, {6}},
        {"a zero-second phase plays for one second", pattern({ph(0), ph(4)}), 0, 1.0, 2, 5, {1, 4}},
        {"a phase over an hour is cut to an hour", pattern({ph(5000)}), 60, 1.0, 1, 3600, {3600}},
        {"no more than 10000 rounds", pattern({ph(1)}), 100000, 1.0, 10000, 10000, {1}},
        {"negative minutes are none", pattern({ph(4)}), -5, 1.0, 1, 4, {4}},
        // A cycle that is not longer than zero gives one round, each step held for the one second minimum.
        {"only zero-second phases: one round", pattern({ph(0), ph(0)}), 5, 1.0, 2, 2, {1, 1}},
        {"a pace of 0: one round", pattern({ph(4), ph(6)}), 5, 0, 2, 2, {1, 1}},
        {"a pace below 0: one round", pattern({ph(4), ph(6)}), 5, -1.5, 2, 2, {1, 1}},
    };
    for (const auto& c : cases) {
        const auto steps = breathTimeline(c.breath, c.minutes, c.pace);
        EXPECT_EQ(steps.size(), c.steps) << c.what;
        EXPECT_EQ(totalSecs(steps), c.total) << c.what;
        EXPECT_EQ(lengths(steps, int(c.firstLengths.size())), c.firstLengths) << c.what;
    }
}

TEST(BreathTimeline, PatternsWithoutPlayableStepsGiveNone)
{
    // One phase that cannot be read leaves the whole pattern without steps. A caller must
    // therefore be ready for an empty list.
    EXPECT_TRUE(breathTimeline(pattern({}), 5).isEmpty()) << "no phases";
    EXPECT_TRUE(breathTimeline(pattern({ph(4)}), 5, std::nan("")).isEmpty()) << "a pace that is no number";
    EXPECT_TRUE(breathTimeline(pattern({Json{{"do", "Inhale"}, {"secs", "4"}}}), 5).isEmpty()) << "seconds as text";
    EXPECT_TRUE(breathTimeline(pattern({Json("Inhale")}), 5).isEmpty()) << "a phase that is no object";
    EXPECT_TRUE(breathTimeline(Json{{"phases", "x"}}, 5).isEmpty());
    // An endless length falls back to a single round and does not run up to the limit of 10000.
    EXPECT_EQ(breathTimeline(pattern({ph(4)}), std::numeric_limits<double>::infinity()).size(), 1);
}

TEST(BreathTimeline, StepsCarryThePhase)
{
    const Json breath = pattern({Json{{"do", "Inhale"}, {"secs", 4}, {"side", "left"}},
                                 Json{{"do", "Pump"}, {"secs", 30}, {"pulse", 30}},
                                 Json{{"do", "Rest"}, {"secs", 60}, {"style", "still"}},
                                 Json{{"do", "Exhale"}, {"secs", 4}, {"style", "Still"}}});
    // 0 minutes still give one round, so each of the four phases appears once and in order.
    const auto steps = breathTimeline(breath, 0);
    ASSERT_EQ(steps.size(), 4);
    EXPECT_EQ(steps[0].label, QStringLiteral("Inhale"));
    EXPECT_EQ(steps[0].side, QStringLiteral("left"));
    EXPECT_EQ(steps[0].pulse, 0);
    EXPECT_EQ(steps[1].pulse, 30);
    EXPECT_FALSE(steps[1].hasSide());
    EXPECT_TRUE(steps[2].still);
    EXPECT_FALSE(steps[3].still) << "the style is compared exactly";
    for (const auto& s : steps)
        EXPECT_FALSE(s.rest || s.pose);
}

TEST(RoutineSteps, SidesRestsAndUnknownPoses)
{
    Json doc = installedYogaJson();
    doc["rest_between"] = 10;
    const auto data = yogaFrom(doc);
    // The routine below plays as tree right 30, rest 10, tree left 30, rest 10, mountain 20, which
    // is 100 s. Each side gets the full 30 s, the change of side has its own rest, and the unknown
    // pose adds neither time nor a rest.
    ASSERT_TRUE(data);
    // Tree is sided, mountain is not.
    const Json routine = {
        {"key", "r"},
        {"items", Json::array({Json{{"pose", "missing"}, {"secs", 50}}, Json{{"pose", "tree"}, {"secs", 30}},
                               Json{{"pose", "mountain"}, {"secs", 20}}})}};
    const auto steps = routineSteps(*data, routine);
    ASSERT_EQ(steps.size(), 5);
    EXPECT_EQ(totalSecs(steps), 100);
    EXPECT_EQ(steps[0].label, QStringLiteral("Tree pose"));
    EXPECT_EQ(steps[0].side, QStringLiteral("right"));
    EXPECT_FALSE(steps[0].rest) << "no rest before the first pose, also when an unknown pose came first";
    EXPECT_TRUE(steps[1].rest);
    EXPECT_EQ(steps[1].label, QStringLiteral("Change pose"));
    EXPECT_EQ(steps[1].secs, 10);
    EXPECT_EQ(steps[2].side, QStringLiteral("left"));
    EXPECT_EQ(steps[4].label, QStringLiteral("Mountain pose"));
    EXPECT_FALSE(steps[4].hasSide());
    ASSERT_TRUE(steps[4].pose);
    EXPECT_EQ(json::str(*steps[4].pose, "key"), QStringLiteral("mountain"));

    EXPECT_TRUE(routineSteps(*data, Json{{"items", Json::array({Json{{"pose", "missing"}, {"secs", 50}}})}}).isEmpty());
    EXPECT_TRUE(routineSteps(*data, Json{{"items", "tree"}}).isEmpty());
    // A pose of 0 seconds and a rest of 0 seconds each give their step; the runner passes them at once.
    const auto zero = routineSteps(
        *data,
        Json{{"items", Json::array({Json{{"pose", "mountain"}, {"secs", 20}}, Json{{"pose", "chair"}, {"secs", 0}}})}});
    // The 10 s rest stands before the 0 s pose even though that pose takes no time.
    EXPECT_EQ(lengths(zero), (QList<int>{20, 10, 0}));
    EXPECT_FALSE(zero[2].rest);

    doc["rest_between"] = 0;
    // The document is a temporary that this statement alone holds, so afterwards only the lengths
    // and the rest flags are read and no pose is followed.
    const auto noRest = routineSteps(*yogaFrom(doc), routine);
    // The rests stay in the list with 0 s, so the step positions are the same as with a rest of 10
    // s.
    EXPECT_EQ(lengths(noRest), (QList<int>{30, 0, 30, 0, 20}));
    EXPECT_TRUE(noRest[1].rest && noRest[3].rest);
}

TEST(MeditationSteps, BellCutsTheLength)
{
    // 15 minutes hold seven spans of 2 minutes and one of 60 s, so the last span is shortened and
    // the sum stays 900 s.
    EXPECT_EQ(lengths(meditationSteps(15, 2)), (QList<int>{120, 120, 120, 120, 120, 120, 120, 60}));
    EXPECT_EQ(lengths(meditationSteps(10, 5)), (QList<int>{300, 300}));
    // A bell interval of 0 means no division: one step for the whole time.
    EXPECT_EQ(lengths(meditationSteps(10, 0)), (QList<int>{600}));
    EXPECT_TRUE(meditationSteps(0, 2).isEmpty());
    const auto steps = meditationSteps(5, 0);
    EXPECT_EQ(steps[0].label, QStringLiteral("Meditate"));
    EXPECT_TRUE(steps[0].still);
}
