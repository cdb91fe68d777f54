#include "widgets/FontWarmup.h"

#include "widgets/Theme.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

const QStringList kSamples = {
    QStringLiteral("Your health records"),
    QStringLiteral("आपके स्वास्थ्य रिकॉर्ड"),
    QStringLiteral("உங்கள் உடல்நலப் பதிவுகள்"),
    QStringLiteral("🛟 Help"),
};

std::vector<int> widths(const QStringList& families)
{
    std::vector<int> out;
    for (int size : {11, 14, 22}) {
        QFont font;
        font.setFamilies(families);
        font.setPixelSize(size);
        const QFontMetrics fm(font);
        for (const QString& text : kSamples)
            out.push_back(fm.horizontalAdvance(text));
    }
    return out;
}

} // namespace

// The warm-up shares the font database with the UI thread while that thread goes on measuring: nothing
// deadlocks, and every measurement comes out as it does with no warm-up beside it.
TEST(FontWarmup, RunsBesideTextMeasuredOnTheUiThread)
{
    const QStringList families = hudTheme().fontFamilies;
    const std::vector<int> alone = widths(families);
    for (int round = 0; round < 3; ++round) {
        FontWarmup warmup(families, 14 + round);
        warmup.applicationReady();
        EXPECT_EQ(widths(families), alone);
        warmup.wait();
        EXPECT_EQ(widths(families), alone);
    }
}

// Ended before it is told the application exists (start-up failed early), it leaves without touching the font
// database and without waiting on anything.
TEST(FontWarmup, EndedBeforeTheApplicationIsReadyLeavesAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    {
        FontWarmup warmup(hudTheme().fontFamilies, 14);
    }
    EXPECT_LT(clock.elapsed(), 20'000) << "it waited for something";
}

#if defined(HEALTH_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#include <set>
#include <utility>

namespace {

using Face = std::pair<std::string, int>; // file and index in it

std::string stringOf(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch ? reinterpret_cast<char*>(value)
                                                                           : std::string();
}

// Every face of a configuration; with usedCutsOnly, those of normal width and of a book weight or heavier (a
// variable font's ranges count as both).
std::set<Face> faces(FcConfig* config, bool usedCutsOnly)
{
    std::set<Face> out;
    FcFontSet* set = FcConfigGetFonts(config, FcSetSystem);
    for (int i = 0; set && i < set->nfont; ++i) {
        int width = FC_WIDTH_NORMAL;
        int weight = FC_WEIGHT_REGULAR;
        const bool hasWidth = FcPatternGetInteger(set->fonts[i], FC_WIDTH, 0, &width) == FcResultMatch;
        const bool hasWeight = FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight) == FcResultMatch;
        if (usedCutsOnly && ((hasWidth && width != FC_WIDTH_NORMAL) || (hasWeight && weight < FC_WEIGHT_BOOK)))
            continue;
        int index = 0;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        out.emplace(stringOf(set->fonts[i], FC_FILE), index);
    }
    return out;
}

std::string match(FcConfig* config, const QString& family, int weight, int slant)
{
    FcPattern* pattern = FcPatternCreate();
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    const std::string file = found ? stringOf(found, FC_FILE) : std::string();
    if (found)
        FcPatternDestroy(found);
    FcPatternDestroy(pattern);
    return file;
}

} // namespace

// The configuration the warm-up makes current holds every face of normal width and a book weight or heavier
// that the system has and no other, and each of the theme's families, in every weight the theme uses, upright
// and italic, finds the same face in it as in the system's own configuration.
TEST(FontWarmup, LoadsTheSystemsFacesWithoutTheCutsNeverAskedFor)
{
    {
        FontWarmup warmup(hudTheme().fontFamilies, 14);
    }
    FcConfig* narrowed = FcConfigReference(nullptr);
    FcConfig* system = FcInitLoadConfigAndFonts();
    ASSERT_NE(narrowed, nullptr);
    ASSERT_NE(system, nullptr);

    EXPECT_EQ(faces(narrowed, false), faces(system, true));
    EXPECT_FALSE(faces(narrowed, false).empty());

    for (const QString& family : hudTheme().fontFamilies) {
        for (int weight :
             {FC_WEIGHT_REGULAR, FC_WEIGHT_MEDIUM, FC_WEIGHT_SEMIBOLD, FC_WEIGHT_BOLD, FC_WEIGHT_EXTRABOLD}) {
            for (int slant : {FC_SLANT_ROMAN, FC_SLANT_ITALIC})
                EXPECT_EQ(match(narrowed, family, weight, slant), match(system, family, weight, slant))
                    << family.toStdString() << " weight " << weight << " slant " << slant;
        }
    }
    FcConfigDestroy(system);
    FcConfigDestroy(narrowed);
}
#endif
