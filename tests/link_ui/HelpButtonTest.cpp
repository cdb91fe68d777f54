#include "context/AppContext.h"
#include "screens/link/VexoAppsButton.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QToolButton>
#include <gtest/gtest.h>

// The help sign is taken from the colour emoji face at once, and the button looks exactly as it did when the
// sign was set in the theme's face and found through its fallbacks: same size, same pixels.
TEST(HelpButton, FindsItsSignInTheEmojiFaceAndLooksAsBefore)
{
    applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
    AppContext ctx{};
    QWidget host;
    auto* help = new VexoHelpButton(ctx, &host);
    auto* before = new QToolButton(&host);
    before->setAutoRaise(true);
    before->setText(QStringLiteral("🛟"));
    QFont themeFont = before->font();
    themeFont.setPixelSize(20);
    before->setFont(themeFont);

    EXPECT_EQ(help->text(), QStringLiteral("🛟"));
    EXPECT_EQ(QFontInfo(help->font()).family(), QStringLiteral("Noto Color Emoji"));
    EXPECT_TRUE(QFontMetrics(help->font()).inFontUcs4(0x1F6DF));
    EXPECT_EQ(help->font().pixelSize(), 20);
    EXPECT_EQ(help->sizeHint(), before->sizeHint());
    // As laid out in the app bar: its own size, and the taller row of the bar.
    for (const QSize size : {before->sizeHint(), QSize(before->sizeHint().width(), 44)}) {
        help->resize(size);
        before->resize(size);
        EXPECT_EQ(help->grab().toImage(), before->grab().toImage()) << size.width() << "x" << size.height();
    }
}
