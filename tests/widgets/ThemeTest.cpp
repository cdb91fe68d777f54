#include "widgets/Theme.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <gtest/gtest.h>

TEST(HudTheme, BothBrightnessesAndTheirFixedColours)
{
    const HudTheme dark = buildHudTheme(Brightness::Dark);
    const HudTheme light = buildHudTheme(Brightness::Light);
    EXPECT_EQ(dark, buildHudTheme(Brightness::Dark));
    EXPECT_EQ(light, buildHudTheme(Brightness::Light));
    EXPECT_FALSE(dark == light);

    EXPECT_EQ(dark.palette.accent, 0xFF34D399u);
    // The accent moved 0.45 of the way toward black, channel by channel, rounded.
    EXPECT_EQ(light.palette.accent, 0xFF1D7454u);
    EXPECT_EQ(dark.palette.secondary, 0xFFF472B6u);
    EXPECT_EQ(light.palette.secondary, 0xFFF472B6u);
    EXPECT_EQ(dark.palette.snackText, 0xFFE7ECFAu);
    EXPECT_EQ(light.palette.snackText, 0xFFE7ECFAu);
    EXPECT_EQ(light.palette.surface, 0xFFFFFFFFu);
    EXPECT_EQ(dark.palette.scaffold, 0xFF070A12u);

    EXPECT_EQ(dark.text.titleLarge.weight, 800);
    EXPECT_DOUBLE_EQ(dark.text.labelMedium.letterSpacing, 1.1);
    EXPECT_EQ(dark.text.labelMedium.color, dark.palette.muted);
    EXPECT_TRUE(dark.fontFamilies.contains(QStringLiteral("Noto Sans Devanagari")));
    EXPECT_TRUE(dark.fontFamilies.contains(QStringLiteral("Noto Sans Tamil")));
}

TEST(HudTheme, ApplyingGivesThePaletteAndOneSheet)
{
    auto* app = static_cast<QApplication*>(QCoreApplication::instance());
    const HudTheme theme = buildHudTheme(Brightness::Dark);
    applyHudTheme(*app, theme);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), theme.palette.scaffold);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).rgba(), theme.palette.accent);
    // The disabled group is dark too, not the toolkit's light default.
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Base).rgba(), theme.palette.fieldFill);
    EXPECT_EQ(app->styleSheet(), hudStyleSheet(theme));
    EXPECT_EQ(&hudTheme(), &hudTheme());
    EXPECT_EQ(hudTheme(), theme);
}

TEST(HudTheme, LetterSpacingIsDroppedForIndicScripts)
{
    QFont spaced;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    EXPECT_NEAR(fontForText(spaced, QStringLiteral("WEIGHT")).letterSpacing(), 1.1, 0.01);
    EXPECT_DOUBLE_EQ(fontForText(spaced, QStringLiteral("वज़न")).letterSpacing(), 0);
    EXPECT_DOUBLE_EQ(fontForText(spaced, QStringLiteral("kcal · தமிழ்")).letterSpacing(), 0);
}

// A role given to a new button takes effect when the button is first polished, and a role given to a button
// already on screen takes effect at once: both look and measure the same, and not like a button without one.
TEST(HudTheme, RoleLooksTheSameWhenGivenBeforeOrAfterPolish)
{
    auto* app = static_cast<QApplication*>(QCoreApplication::instance());
    applyHudTheme(*app, buildHudTheme(Brightness::Dark));
    for (const HudRole role : {HudRole::Chip, HudRole::Outlined, HudRole::Danger}) {
        SCOPED_TRACE(int(role));
        QWidget host;
        auto* early = new QPushButton(QStringLiteral("Morning"), &host);
        setHudRole(early, role);
        auto* late = new QPushButton(QStringLiteral("Morning"), &host);
        late->ensurePolished();
        ASSERT_TRUE(late->testAttribute(Qt::WA_WState_Polished));
        setHudRole(late, role);
        auto* plain = new QPushButton(QStringLiteral("Morning"), &host);
        EXPECT_EQ(early->sizeHint(), late->sizeHint());
        for (QPushButton* b : {early, late, plain})
            b->resize(early->sizeHint());
        const QImage a = early->grab().toImage(), b = late->grab().toImage(), c = plain->grab().toImage();
        EXPECT_EQ(a, b);
        EXPECT_NE(a, c);
    }
}
