#pragma once

#include "ayurveda/AyurFixture.h"
#include "context/AppContext.h"
#include "engine/ayurveda/Ayurveda.h"
#include "i18n/I18n.h"
#include "platform/Reminders.h"
#include "platform/VexoContent.h"
#include "screens/ayurveda/AyurvedaScreen.h"
#include "store/AyurStore.h"
#include "support/Await.h"
#include "support/FakeClock.h"
#include "support/FakeDesktop.h"
#include "support/FakeReminderScheduler.h"
#include "support/TempPrefs.h"
#include "widgets/PageHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <functional>
#include <memory>

// The Ayurveda tab in a window of its own over a real preferences file, with a clock the test moves, a fake
// notification service and a fake desktop. The document comes from the installed assets unless a loader is
// given.
struct AyurUi
{
    TempPrefs prefs;
    // 08:30 in India on 5 March 2026.
    FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(3, 0), Qt::UTC)};
    FakeReminderScheduler scheduler;
    FakeDesktop desktop;
    std::unique_ptr<DinaReminders> reminders;
    std::unique_ptr<ContentFiles> content;
    std::unique_ptr<AyurStore> store;
    std::unique_ptr<PageHost> host;
    AppContext ctx;
    AyurvedaScreen* screen = nullptr;
    AyurvedaScreen::Loader loader;

    explicit AyurUi(AyurvedaScreen::Loader l = {}, bool startNow = true)
        : loader(std::move(l))
    {
        Ayurveda::forgetCached();
        if (startNow)
            start();
    }
    ~AyurUi()
    {
        stop();
        AppLang::instance().set(QStringLiteral("en"));
        Ayurveda::forgetCached();
    }
    AyurUi(const AyurUi&) = delete;
    AyurUi& operator=(const AyurUi&) = delete;

    void start()
    {
        content = std::make_unique<ContentFiles>(*prefs, prefs.dir() + QStringLiteral("/content"),
                                                 QStringLiteral("http://127.0.0.1:9"));
        reminders = std::make_unique<DinaReminders>(scheduler, clock);
        store = std::make_unique<AyurStore>(*prefs);
        await(store->init());
        host = std::make_unique<PageHost>();
        ctx = AppContext{};
        ctx.prefs = &*prefs;
        ctx.content = content.get();
        ctx.clock = &clock;
        ctx.ayur = store.get();
        ctx.reminders = reminders.get();
        ctx.clipboard = &desktop;
        ctx.share = &desktop;
        ctx.pages = host.get();
        screen = new AyurvedaScreen(ctx, nullptr, loader);
        host->setHome(screen);
        host->resize(1000, 800);
        host->show();
        waitReady();
    }

    void stop()
    {
        host.reset();
        settle();
        store.reset();
        reminders.reset();
        content.reset();
    }

    // A new run over the same preferences file.
    void restart()
    {
        stop();
        prefs.reopen();
        start();
    }

    bool waitReady() const
    {
        const bool ok = QTest::qWaitFor([this] { return screen->state() != AyurvedaScreen::State::Loading; }, 20'000);
        settle();
        return ok;
    }

    const Ayurveda& doc() const { return *screen->document(); }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Lets the stores' writes and the reminder service finish: every write and read asked for lands and is
    // answered, and what the answers start in turn (more writes, the screens' updates) runs too.
    void drain()
    {
        for (int i = 0; i < 3; ++i) {
            prefs->finish();
            settle();
        }
    }

    template <typename T> T* top() const { return qobject_cast<T*>(host->top()); }
};

// A loader that serves the test document, changed first when a change is given.
inline AyurvedaScreen::Loader fixtureLoader(std::function<void(Json&)> change = {})
{
    return [change](QString lang) -> QCoro::Task<Ayurveda::Loaded> {
        Json doc = fixtureJson();
        if (change)
            change(doc);
        co_return Ayurveda::Loaded{ayurFrom(doc, lang), {}};
    };
}
