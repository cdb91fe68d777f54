// How the client book holds together: pick-lists as tall as their rows, tabs in reach of a narrow window in a
// long language, drop-downs that show their items, a floating button that covers nothing.
#include "ClientsUi.h"
#include "i18n/I18n.h"
#include "screens/clients/ChipFlow.h"
#include "screens/clients/PlanTab.h"
#include "screens/clients/SessionsTab.h"
#include "support/LayoutChecks.h"
#include "widgets/Chip.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/SubTabBar.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QFile>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class ClientLayout : public ClientsUi
{
protected:
    void SetUp() override
    {
        applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
        ClientsUi::SetUp();
    }
    void TearDown() override
    {
        ClientsUi::TearDown();
        AppLang::instance().set(u"en"_s);
        loadCatalogue(QString());
    }
    void useLanguage(const char* lang)
    {
        QFile doc(u":/assets/i18n.json"_s);
        ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
        loadCatalogue(QString::fromUtf8(doc.readAll()));
        AppLang::instance().set(QString::fromLatin1(lang));
        settle();
    }
    // The plan tab of a client's page, opened.
    PlanTab* openPlan(const QString& id)
    {
        ClientScreen* page = openClient(id);
        if (!page)
            return nullptr;
        page->setCurrentTab(ClientScreen::Plan);
        settle();
        return page->plan();
    }
};

} // namespace

TEST_F(ClientLayout, ThePlansPickListsShowAllTheirRowsUpToTheWindow)
{
    PlanTab* tab = openPlan(addClient(u"Asha"_s).id);
    ASSERT_TRUE(tab);
    const struct
    {
        const char* name;
        std::function<ChoiceDialog*()> open;
    } lists[] = {
        {"Start from a routine", [tab] { return tab->addRoutine(); }},
        {"Add a breathing practice", [tab] { return tab->addBreath(); }},
        {"Add a habit", [tab] { return tab->addHabit(); }},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        ChoiceDialog* d = l.open();
        ASSERT_TRUE(d);
        settle();
        auto* scroll = d->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        const bool scrolls = scroll->verticalScrollBar()->maximum() > 0;
        if (scrolls) {
            EXPECT_GE(d->height(), host->height() - 48 - 2) << "only a list taller than the window scrolls";
        } else {
            for (QPushButton* option : d->options()) {
                const QRect at(option->mapTo(scroll->viewport(), QPoint(0, 0)), option->size());
                EXPECT_TRUE(scroll->viewport()->rect().contains(at)) << option->text().toStdString();
            }
        }
        EXPECT_GT(d->height(), 240) << "never two rows tall";
        d->reject();
        settle();
    }
}

TEST_F(ClientLayout, InANarrowWindowInMalayalamEveryTabAndChoiceIsInReach)
{
    useLanguage("ml");
    host->resize(360, 560);
    settle();
    const Client asha = addClient(u"Asha"_s);
    EXPECT_EQ(layout::coveredByFloatingButton(list).join(QLatin1Char('\n')).toStdString(), "");
    ClientScreen* page = openClient(asha.id);
    ASSERT_TRUE(page);
    ASSERT_EQ(host->width(), 360) << "nothing makes the window wider";
    SubTabBar* bar = page->tabBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(layout::subTabsOutOfReach(bar).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(layout::pastTheEdge(page).join(QLatin1Char('\n')).toStdString(), "");

    // The kinds of a session, "Consultation" the last of four, all show.
    page->setCurrentTab(ClientScreen::Sessions);
    settle();
    SessionDialog* d = page->sessions()->addSession();
    ASSERT_TRUE(d);
    settle();
    EXPECT_EQ(layout::cutDropDowns(d).join(QLatin1Char('\n')).toStdString(), "");
    d->reject();
    settle();
}

// A pose's long name wraps between its words and keeps them all; the card's buttons make room under it.
TEST_F(ClientLayout, InANarrowWindowAPosesLongNameKeepsEveryWord)
{
    useLanguage("ml");
    host->resize(360, 560);
    settle();
    PlanTab* tab = openPlan(addClient(u"Asha"_s).id);
    ASSERT_TRUE(tab);
    tab->addPose();
    auto* choice = dialog<ChoiceDialog>();
    ASSERT_TRUE(choice);
    click(choice->option(u"cat_cow"_s));
    settle();
    ASSERT_EQ(tab->poseTitles().size(), 1);
    const QString name = tab->poseTitles().first();
    TextLabel* title = nullptr;
    for (auto* label : tab->findChildren<TextLabel*>())
        if (label->text() == name)
            title = label;
    ASSERT_TRUE(title);
    EXPECT_EQ(title->linesFor(title->width()).join(QString()).remove(QLatin1Char(' ')).toStdString(),
              QString(name).remove(QLatin1Char(' ')).toStdString())
        << "every letter shows, on lines broken between words";
    EXPECT_GE(title->height(), title->heightForWidth(title->width()));
}

// A long book at every window size: "Add a client" floats over the list and never over a client's controls.
TEST_F(ClientLayout, TheFloatingButtonCoversNoClientAtAnySize)
{
    for (int i = 1; i <= 12; ++i)
        addClient(u"Client %1"_s.arg(i));
    for (const QSize size : {QSize(1280, 800), QSize(700, 900), QSize(360, 560)}) {
        host->resize(size);
        settle();
        ASSERT_TRUE(list->floatingButton() && list->floatingButton()->isVisible());
        EXPECT_EQ(layout::coveredByFloatingButton(list).join(QLatin1Char('\n')).toStdString(), "") << size.width();
    }
}

// A due chip stands at the size it was measured at until it is made; made, it stands where a flow of all the chips
// made at once puts it, in a wide window and in one narrower than the longest chip.
TEST_F(ClientLayout, EveryDueChipStandsWhereAFlowOfThemAllPutsIt)
{
    restartWithBook(dueBook(240, [](int i) { return i % 3 == 0; }));
    auto* flow = list->findChild<ChipFlow*>();
    auto* scroll = list->findChild<QScrollArea*>();
    ASSERT_TRUE(flow && scroll);
    for (const int width : {1000, 360}) {
        host->resize(width, 800);
        ASSERT_TRUE(waitUntil([flow] {
            return flow->isMeasured() && flow->height() == flow->heightForWidth(flow->width());
        })) << width;
        // Every chip made, as the view passes over the flow.
        QScrollBar* bar = scroll->verticalScrollBar();
        for (int y = 0; !flow->chip(flow->count() - 1); y += scroll->viewport()->height()) {
            ASSERT_LE(y, bar->maximum()) << width;
            bar->setValue(y);
            settle();
        }

        QWidget all(flow->parentWidget());
        auto* layout = new FlowLayout(&all, 8, 8);
        QList<QPushButton*> chips;
        for (qsizetype i = 0; i < flow->count(); ++i) {
            ASSERT_TRUE(flow->chip(i)) << width << " chip " << i;
            chips << makeChip(flow->chip(i)->text(), false);
            layout->addWidget(chips.last());
        }
        all.setGeometry(0, 0, flow->width(), layout->heightForWidth(flow->width()));
        all.show();
        layout->activate();
        EXPECT_EQ(flow->height(), all.height()) << width;
        for (qsizetype i = 0; i < flow->count(); ++i) {
            ASSERT_EQ(flow->chipRect(i), chips[i]->geometry()) << width << " chip " << i;
            if (flow->chip(i)->isVisible()) {
                EXPECT_EQ(flow->chip(i)->geometry(), chips[i]->geometry()) << width << " chip " << i;
            }
        }
        EXPECT_TRUE(flow->chip(2)->text().endsWith(u"…"_s)) << "a long name is cut short in its chip";
    }
}
