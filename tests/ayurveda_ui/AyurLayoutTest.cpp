// How the Ayurveda tab holds together: a quiz page as tall as its content, sub-tabs in reach of a narrow window
// in a long language, an exam editor whose first finding moves nothing under the pointer.
#include "AyurUi.h"
#include "screens/ayurveda/AshtavidhaTab.h"
#include "screens/ayurveda/ExamEditor.h"
#include "screens/ayurveda/PrakritiTab.h"
#include "screens/ayurveda/VikritiTab.h"
#include "support/LayoutChecks.h"
#include "widgets/SubTabBar.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void useLanguage(const char* lang)
{
    QFile doc(QStringLiteral(":/assets/i18n.json"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    loadCatalogue(QString::fromUtf8(doc.readAll()));
    AppLang::instance().set(QString::fromLatin1(lang));
}

// How far down the shown widgets under the scroll area's content reach.
int contentBottom(QScrollArea* area)
{
    int bottom = 0;
    for (QWidget* w : area->widget()->findChildren<QWidget*>())
        if (w->isVisible())
            bottom = std::max(bottom, w->mapTo(area->widget(), QPoint(0, w->height())).y());
    return bottom;
}

} // namespace

TEST(AyurvedaLayout, ThePrakritiPageIsAsTallAsItsContent)
{
    applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
    useLanguage("ml");
    AyurUi ui;
    for (const QSize size : {QSize(360, 560), QSize(1280, 800)}) {
        ui.host->resize(size);
        AyurUi::settle();
        EXPECT_EQ(ui.host->size(), size) << "nothing makes the window wider";
        QScrollArea* area = ui.screen->prakritiTab()->page()->scroll();
        const int content = contentBottom(area);
        ASSERT_GT(content, 0);
        EXPECT_LE(area->widget()->height(), content + area->viewport()->height())
            << size.width() << ": the page is no taller than its content and a screen";
    }
    loadCatalogue(QString());
}

// Every sub-tab shows its label and icon in a long language, side by side in a wide window; in a narrow one the
// bar scrolls, and every tab is in reach by the arrow keys and by the pointer.
TEST(AyurvedaLayout, EverySubTabShowsItsLabelAndStaysInReachInALongLanguage)
{
    applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
    for (const char* lang : {"ta", "ml"}) {
        useLanguage(lang);
        AyurUi ui;
        SubTabBar* bar = ui.screen->tabBar();
        ASSERT_TRUE(bar);
        ASSERT_EQ(bar->count(), AyurvedaScreen::TabCount);
        ui.host->resize(1280, 800);
        AyurUi::settle();
        for (int i = 0; i < bar->count(); ++i)
            EXPECT_EQ(bar->tabText(i), bar->titles()[i]) << lang << " tab " << i << " at 1280";
        EXPECT_EQ(layout::subTabsOutOfReach(bar).join(QLatin1Char('\n')).toStdString(), "") << lang << " at 1280";
        ui.host->resize(360, 560);
        AyurUi::settle();
        ASSERT_EQ(ui.host->width(), 360) << "nothing makes the window wider";
        EXPECT_EQ(layout::subTabsOutOfReach(bar).join(QLatin1Char('\n')).toStdString(), "") << lang << " at 360";
    }
    loadCatalogue(QString());
}

TEST(AyurvedaLayout, TheFirstFindingOfAnExaminationMovesNothingBelowIt)
{
    applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
    AyurUi ui;
    ui.host->resize(700, 900);
    ui.screen->setCurrentTab(AyurvedaScreen::Exam);
    AyurUi::settle();
    ExamEditor* editor = ui.screen->ashtavidhaTab()->newExamination();
    ASSERT_TRUE(editor);
    AyurUi::settle();
    ASSERT_FALSE(editor->summaryPanel());
    const Json exam = ui.doc().ashtavidhaExams().at(0);
    const QString key = json::text(exam, "key");
    const QString dosha = json::text(json::array(exam, "opts").at(0), "dosha");
    const QList<QPoint> before = layout::controlSpots(editor->body());
    editor->choose(key, dosha);
    AyurUi::settle();
    ASSERT_TRUE(editor->summaryPanel()) << "the summary shows";
    EXPECT_EQ(layout::controlSpots(editor->body()), before) << "in the place kept for it";
}

// The imbalance result's figure and level read as one on their line ("25% · In balance"), in a narrow window in
// a long language too: the bar beside them gives way.
TEST(AyurvedaLayout, TheImbalanceFiguresStayOnOneLineInANarrowWindow)
{
    applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
    useLanguage("ml");
    AyurUi ui;
    ui.host->resize(360, 560);
    ui.screen->setCurrentTab(AyurvedaScreen::Vikriti);
    VikritiTab* tab = ui.screen->vikritiTab();
    tab->segments(0).at(1)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->resultView() != nullptr; }, 20'000));
    AyurUi::settle();
    int figures = 0;
    for (TextLabel* l : tab->resultView()->findChildren<TextLabel*>()) {
        if (!l->text().contains(QStringLiteral("% · ")))
            continue;
        ++figures;
        EXPECT_EQ(l->linesFor(l->width()).join(QLatin1Char('|')).toStdString(), l->text().toStdString());
    }
    EXPECT_EQ(figures, 3) << "one per dosha";
    loadCatalogue(QString());
}
