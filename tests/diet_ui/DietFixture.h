#pragma once

#include "context/AppContext.h"
#include "engine/diet/VexoFoods.h"
#include "i18n/I18n.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/Await.h"
#include "support/FakeAccounts.h"
#include "support/FakeClock.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeDiet.h"
#include "support/FakePlans.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/RemotePage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The diet pages over the fake site as tools/fake-site serves it (its fixture accounts and diet data), with a
// window-sized page host, a fixed clock and a real preferences file.
class DietFixture : public ::testing::Test
{
protected:
    static constexpr const char* kDataDir = HEALTH_SOURCE_DIR "/tools/fake-site/data";

    void SetUp() override
    {
        VexoFoods::dropCache();
        diet.setToday(clock.now().date());
        plans.setToday(clock.now().date());
        host = std::make_unique<PageHost>(new QLabel(QStringLiteral("home")));
        host->resize(1000, 800);
        host->show();
        ctx.prefs = &*prefs;
        ctx.clock = &clock;
        ctx.session = &session;
        ctx.records = &records;
        ctx.pages = host.get();
    }

    void TearDown() override
    {
        // Dialogs and sheets parented to pages go with the host.
        host.reset();
        settle();
        // A page closed with its load in flight leaves that load waiting on the site's answer; let it end while
        // the site still stands, or the suspended request outlives the test and reads as a leak at exit.
        waitUntil([this] { return session.api().pending() == 0; });
        VexoFoods::dropCache();
        AppLang::instance().set(QStringLiteral("en"));
        loadCatalogue(QString());
    }

    void signIn(const QString& user = QStringLiteral("asha"), const QString& password = QStringLiteral("asha-demo-1"))
    {
        ASSERT_TRUE(await(session.login(user, password)).ok);
        await(records.refresh());
    }

    void useHindi()
    {
        QFile doc(QStringLiteral(":/assets/i18n.json"));
        ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
        loadCatalogue(QString::fromUtf8(doc.readAll()));
        AppLang::instance().set(QStringLiteral("hi"));
    }

    // Time-outs short enough for a test to wait for one.
    static Api::Limits shortLimits()
    {
        Api::Limits limits;
        limits.requestTimeout = std::chrono::milliseconds(300);
        limits.transferTimeout = std::chrono::milliseconds(300);
        return limits;
    }

    static bool waitUntil(const std::function<bool()>& done, int limitMs = 20'000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Pushes a new page of that type and waits until its first answer is drawn.
    template <class Screen> Screen* openRemote()
    {
        auto* page = new Screen(ctx);
        host->push(page);
        waitShown(page);
        return page;
    }

    static void waitShown(RemotePage* page)
    {
        EXPECT_TRUE(waitUntil([&] { return page->state() != RemotePage::State::Loading && !page->loading(); }));
        // The parts of a long page below its first screenful follow in the turns after it is drawn.
        EXPECT_TRUE(waitUntil([&] { return filled(page); }));
        settle();
    }

    static bool filled(const QWidget* page)
    {
        for (const PageList* list : page->findChildren<PageList*>())
            for (QWidget* part : list->items())
                if (list->isDeferred(part))
                    return false;
        return true;
    }

    // Runs an action on a page and waits for the reload of `path` that follows it.
    void actingOn(RemotePage* page, const QString& path, const std::function<void()>& act)
    {
        const qsizetype loads = requestsTo(path).size();
        act();
        ASSERT_TRUE(waitUntil([&] { return requestsTo(path).size() > loads && !page->loading(); }));
        settle();
    }

    // The requests the site received for a path.
    QList<RecordedRequest> requestsTo(const QString& path) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : site.requests())
            if (r.path == path)
                out << r;
        return out;
    }

    FakeSite site;
    FakeAccounts accounts{site, QString::fromUtf8(kDataDir)};
    FakeDiet diet{site, accounts};
    FakePlans plans{site, accounts, diet};
    TempPrefs prefs;
    FakeCredentialStore creds;
    FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0))};
    Session session{*prefs, creds, site.baseUrl()};
    RecordsStore records{session};
    std::unique_ptr<PageHost> host;
    AppContext ctx;
};
