/*
 * Checks how the yoga screens and players look and lay themselves out: where a caution appears,
 * whether the breathing circle's texts fit, and whether bars and buttons hold their place. The
 * tests build real widgets and read positions, fonts, object names and visible regions from them
 * instead of comparing pictures. Several change the language or a size midway, so the fixture
 * loads the translations first and goes back to English afterwards.
 */
#include "YogaUiFixture.h"
#include "i18n/I18n.h"
#include "screens/yoga/MeditateTab.h"
#include "screens/yoga/PlayerWidgets.h"
#include "screens/yoga/YogaKit.h"
#include "widgets/Progress.h"
#include "widgets/TextLabel.h"

#include <QAbstractButton>
#include <QFile>
#include <QPushButton>
#include <QToolButton>

namespace {

class Look : public YogaUi
{
protected:
    void SetUp() override
    {
        YogaUi::SetUp();
        QFile f(u":/assets/i18n.json"_s);
        // A fatal failure here makes googletest skip the test body, yet TearDown still runs.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        loadCatalogue(QString::fromUtf8(f.readAll()));
    }
    void TearDown() override
    {
        // The language is a process-wide setting and some tests end in Tamil or Malayalam, which
        // would otherwise carry over into the next test.
        AppLang::instance().set(u"en"_s);
        loadCatalogue(QString());
        YogaUi::TearDown();
    }
};

// Must match the document's wording exactly. The caution test asserts that first, so a reworded
// document fails there and not in the widget searches.
const QString kCandleCaution = u"Leave this one out if you have epilepsy or an eye condition."_s;

// The labels under `root` that show `text`.
QList<TextLabel*> labelsShowing(QWidget* root, const QString& text)
{
    QList<TextLabel*> out;
    for (TextLabel* l : root->findChildren<TextLabel*>())
        if (l->text().contains(text))
            out << l;
    return out;
}

// The painted line lists under `root` with a line that shows `text`.
QList<yogakit::TextRows*> rowsShowing(QWidget* root, const QString& text)
{
    QList<yogakit::TextRows*> out;
    for (yogakit::TextRows* rows : root->findChildren<yogakit::TextRows*>())
        if (rows->lines().filter(text).size() > 0)
            out << rows;
    return out;
}

// Starts at the object itself and climbs through its parents, so the object's own name counts too;
// a null object gives false.
bool inside(const QObject* o, const char* name)
{
    for (; o; o = o->parent())
        if (o->objectName() == QLatin1String(name))
            return true;
    return false;
}

} // namespace

TEST_F(Look, AMeditationsCautionIsShownAsACautionNotAsAStep)
{
    const Json doc = installedYogaJson();
    // The same index picks the meditation in the document and its chip on the tab, so the chips
    // have to stand in document order.
    const int candle = indexOfKey(doc["meditations"], "candle");
    // Refers into doc, which therefore has to stay alive as long as m is used.
    const Json& m = doc["meditations"][size_t(candle)];
    ASSERT_EQ(json::text(m, "caution"), kCandleCaution);
    EXPECT_FALSE(json::stringList(m, "how").contains(kCandleCaution)) << "not one of the steps";

    YogaScreen* screen = openScreen();
    MeditateTab* tab = screen->meditate();
    tab->meditationChips()->chip(candle)->click();
    settle();
    const QList<yogakit::TextRows*> onTab = rowsShowing(tab, kCandleCaution);
    ASSERT_EQ(onTab.size(), 1);
    EXPECT_TRUE(inside(onTab[0], "caution")) << "an amber warning line, as the breathing patterns' cautions";

    auto* player = new MeditationPlayer(ctx, m, 10, 0);
    host.push(player);
    const QList<TextLabel*> onPlayer = labelsShowing(player, kCandleCaution);
    ASSERT_EQ(onPlayer.size(), 1);
    EXPECT_EQ(onPlayer[0]->objectName(), u"caution"_s);
    EXPECT_EQ(onPlayer[0]->color(), QColor(yogakit::Amber));

    // A meditation without a caution shows none.
    tab->meditationChips()->chip(0)->click();
    settle();
    // Searching by object name finds a caution whatever its words are.
    EXPECT_EQ(tab->findChildren<QWidget*>(u"caution"_s).size(), 0);
}

TEST_F(Look, EveryPhaseLabelFitsInsideTheBreathingCircle)
{
    // The player's circle at the three window sizes we look at.
    const QSize sizes[] = {{1280, 640}, {700, 740}, {360, 400}};
    QStringList labels;
    const Json yoga = installedYogaJson(); // kept: the loop reads from it
    for (const Json& b : yoga["breaths"])
        for (const Json& phase : json::array(b, "phases"))
            labels << json::text(phase, "do");
    labels.removeDuplicates();
    BreathCircle circle;
    for (const char* lang : {"en", "hi", "bn", "ta", "ml"}) {
        AppLang::instance().set(QString::fromLatin1(lang));
        for (const QSize& size : sizes) {
            circle.resize(size);
            const qreal d = circle.diameter();
            // The disc's bounding square, centred in the widget: at 700 by 740 its corner lies at
            // 350 - d / 2 and 370 - d / 2.
            const QRectF disc(circle.width() / 2.0 - d / 2, circle.height() / 2.0 - d / 2, d, d);
            for (const QString& label : labels) {
                // All three texts are set together, so that label, side and count compete for the
                // same room.
                circle.setTexts(t(label), t("Left nostril"), u"12 / 30"_s);
                const BreathCircle::Texts box = circle.texts();
                const QString at =
                    label + u" in "_s + QString::fromLatin1(lang) + u" at "_s + QString::number(size.width());
                // What drawText needs for the wrapped label, in the font it is drawn in.
                const QRect needed =
                    QFontMetrics(box.labelFont)
                        .boundingRect(box.label.toAlignedRect(), Qt::AlignCenter | Qt::TextWordWrap, t(label));
                // The box can have a fractional height while boundingRect works in whole pixels: a
                // box 40.3 high allows 41 + 1 = 42.
                EXPECT_LE(needed.height(), std::ceil(box.label.height()) + 1) << at.toStdString();
                // Label, side and count must stack in this order from top to bottom, with half a
                // pixel of overlap allowed for rounding.
                EXPECT_LE(box.label.bottom(), box.side.top() + 0.5) << at.toStdString();
                EXPECT_LE(box.side.bottom(), box.counter.top() + 0.5) << at.toStdString();
                EXPECT_TRUE(disc.contains(box.label.united(box.counter).center())) << at.toStdString();
                EXPECT_GE(box.label.top(), disc.top()) << at.toStdString();
                EXPECT_LE(box.counter.bottom(), disc.bottom()) << at.toStdString();
            }
        }
    }
}

TEST_F(Look, TheCirclesTextsFollowWhatItShowsAndTheRoomItHas)
{
    // The texts are laid out once for what the circle shows and the room it has; each of those changes must lay
    // them out again, as a circle built afresh in the same place lays them out.
    const auto placed = [](QWidget& body, const QString& label, const QString& side, const QString& counter) {
        // Owned by body, which deletes the circle along with itself.
        auto* circle = new BreathCircle(&body);
        circle->setGeometry(0, 0, 400, 400);
        circle->setTexts(label, side, counter);
        return circle;
    };
    const auto expectSame = [](const BreathCircle::Texts& a, const BreathCircle::Texts& b, const char* what) {
        EXPECT_EQ(a.label, b.label) << what;
        EXPECT_EQ(a.side, b.side) << what;
        EXPECT_EQ(a.counter, b.counter) << what;
        EXPECT_EQ(a.labelFont, b.labelFont) << what;
        EXPECT_EQ(a.labelLines, b.labelLines) << what;
    };
    QWidget body;
    body.resize(400, 900);
    BreathCircle* circle = placed(body, u"Inhale"_s, QString(), u"4"_s);
    // Reads the first layout before the body shrinks, so that there is an earlier one that could
    // wrongly be kept.
    const BreathCircle::Texts tall = circle->texts();
    body.resize(400, 500); // only the body's height: the diameter shrinks
    {
        QWidget fresh;
        fresh.resize(400, 500);
        expectSame(circle->texts(), placed(fresh, u"Inhale"_s, QString(), u"4"_s)->texts(), "a lower body");
        // Shows that the lower body really moved the count; otherwise an outdated layout would
        // equal the fresh one and the comparison above would prove nothing.
        EXPECT_NE(circle->texts().counter, tall.counter);
    }
    const struct
    {
        const char* what;
        QString label, side, counter;
    } shows[] = {
        {"a new count", u"Inhale"_s, QString(), u"3"_s},
        {"a side", u"Inhale"_s, u"Left nostril"_s, u"3"_s},
        {"a label of three lines", u"Exhale slowly through the mouth with a soft humming sound"_s, QString(), u"3"_s},
    };
    // One circle goes through the cases in turn, each changing what the last one left: the count
    // from 4 to 3, then a side added, then the side dropped for a long label.
    for (const auto& c : shows) {
        circle->setTexts(c.label, c.side, c.counter);
        QWidget fresh;
        fresh.resize(400, 500);
        expectSame(circle->texts(), placed(fresh, c.label, c.side, c.counter)->texts(), c.what);
    }
}

TEST_F(Look, TheBreathPlayersBarKeepsOneWidthInEveryLanguage)
{
    host.resize(700, 900);
    host.show();
    const Json box = installedYogaJson()["breaths"][0];
    auto* page = new BreathPlayer(ctx, box, breathTimeline(box, 5));
    host.push(page);
    settle();
    const int english = page->progress()->width();
    // A collapsed bar would also keep one width in every language, so the reference has to be a
    // plausible one.
    EXPECT_GT(english, 300);
    for (const QString& code : languageCodes()) {
        AppLang::instance().set(code);
        settle();
        EXPECT_EQ(page->progress()->width(), english) << code.toStdString();
    }
}

TEST_F(Look, TheCueSwitchShowsASoundWhereCuesAreOnlyHeard)
{
    const Json box = installedYogaJson()["breaths"][0];
    // Neither player is pushed onto the host, so the test deletes both itself.
    auto* felt = new BreathPlayer(ctx, box, breathTimeline(box, 1));
    EXPECT_EQ(felt->cueIcon(true), u"vibration"_s);
    delete felt;
    // Set before the second player is built, so that it holds from construction on.
    cues.heardOnly = true;
    auto* heard = new BreathPlayer(ctx, box, breathTimeline(box, 1));
    EXPECT_EQ(heard->cueIcon(true), u"volume_up"_s);
    EXPECT_EQ(heard->cueIcon(false), u"volume_off"_s);
    delete heard;
}

namespace {

// Where a player's controls stand in the window, and whether each shows whole there.
QStringList playerControlPlaces(PlayerPage* page)
{
    QStringList out;
    for (QAbstractButton* b : page->body()->findChildren<QAbstractButton*>()) {
        if (!b->isVisible())
            continue;
        // Window coordinates, so a shift of any parent shows up as well as a shift within the
        // layout.
        const QPoint at = b->mapTo(b->window(), QPoint(0, 0));
        // Whole means that no part of the button is clipped away and that its lower edge lies in
        // the window: a button at y 520 and 48 high ends at 568, which is cut in a window 560
        // high.
        const bool whole = b->visibleRegion() == QRegion(b->rect()) && at.y() + b->height() <= b->window()->height();
        out << u"%1 at %2,%3%4"_s.arg(b->accessibleName().isEmpty() ? b->text() : b->accessibleName())
                   .arg(at.x())
                   .arg(at.y())
                   .arg(whole ? QString() : u" (cut)"_s);
    }
    // Sorted, so that two lists compare equal whatever order the buttons are found in.
    out.sort();
    return out;
}

} // namespace

// A second click on Next must land on Next: whatever a step shows above them (the routine's note on the first
// step only, a rest's coming pose, instructions that wrap differently), the controls keep their place from the
// first step to the last, and show whole even in a small window in a long language.
TEST_F(Look, ThePlayersControlsKeepTheirPlaceFromTheFirstStepToTheLast)
{
    AppLang::instance().set(u"ta"_s);
    host.show();
    const YogaData::Ptr data = installedYoga();
    const Json& routine = data->routines()[0];
    const QString note = json::text(routine, "note");
    ASSERT_FALSE(note.isEmpty()) << "the first routine has a note for its first step";
    for (const QSize size : {QSize(360, 560), QSize(700, 900), QSize(1280, 800)}) {
        host.resize(size);
        auto* page = new YogaPlayer(ctx, routine, routineSteps(*data, routine), note);
        host.push(page);
        settle();
        // The reference for the later steps. It holds names as well as places, so a button that is
        // renamed, hidden or cut off fails the comparison just as one that moves.
        const QStringList first = playerControlPlaces(page);
        ASSERT_EQ(first.size(), 4) << "Previous, Pause, Next and Stop";
        EXPECT_FALSE(first.join(u' ').contains(u"(cut)"_s)) << first.join(u'\n').toStdString();
        const int steps = int(page->session().runner().steps().size());
        ASSERT_GT(steps, 3);
        // Step 0 gave the reference, so the clicks start at 1: with 12 steps Next is clicked 11
        // times and the loop ends on index 11, without a click past the last step.
        for (int i = 1; i < steps; ++i) {
            page->nextButton()->click();
            settle();
            // Fatal, because after a click that didn't advance by exactly one step the places
            // would be compared for the wrong step.
            ASSERT_EQ(page->session().runner().stepIndex(), i);
            EXPECT_EQ(playerControlPlaces(page), first) << size.width() << " step " << i + 1;
        }
        host.back();
        settle();

        auto* meditation = new MeditationPlayer(ctx, data->meditations()[0], 15, 5);
        host.push(meditation);
        settle();
        const QStringList places = playerControlPlaces(meditation);
        ASSERT_EQ(places.size(), 2) << "Pause and Stop";
        EXPECT_FALSE(places.join(u' ').contains(u"(cut)"_s))
            << size.width() << ": " << places.join(u'\n').toStdString();
        host.back();
        settle();
    }
}
