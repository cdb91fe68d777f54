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
    EXPECT_LT(clock.elapsed(), 5000);
}
