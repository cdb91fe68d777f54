#pragma once

#include "context/AppContext.h"
#include "engine/yoga/PracticeSessions.h"
#include "engine/yoga/YogaData.h"
#include "screens/yoga/Players.h"
#include "screens/yoga/YogaScreen.h"
#include "store/PracticeStore.h"
#include "support/Await.h"
#include "support/FakeClock.h"
#include "support/FakePracticeCues.h"
#include "support/TempPrefs.h"
#include "widgets/PageHost.h"
#include "yoga/YogaFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

inline QCoro::Task<YogaData::Loaded> answerWith(YogaData::Loaded loaded)
{
    co_return loaded;
}

// A screen over a real practice store (SQLite in a temporary folder), a clock the test moves and cues it
// can read back; pages and sheets open on an off-screen host.
class YogaUi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        await(store.init(&prefs.get()));
        ctx.prefs = &prefs.get();
        ctx.clock = &clock;
        ctx.practice = &store;
        ctx.cues = &cues;
        ctx.pages = &host;
        host.resize(1000, 800);
    }
    void TearDown() override
    {
        while (host.back()) {
        }
        settle();
    }

    // The screen over a document; without one, the installed document.
    YogaScreen* openScreen(const Json& doc = installedYogaJson())
    {
        const YogaData::Ptr data = yogaFrom(doc);
        auto* screen = new YogaScreen(ctx, nullptr, [data] { return answerWith({data, {}}); });
        waitUntil([screen] { return screen->state() != YogaScreen::State::Loading; });
        host.setHome(screen);
        return screen;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    template <typename F> static void waitUntil(F done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 20'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    template <typename P> P* top() const { return qobject_cast<P*>(host.top()); }

    // Real time passing in 50 ms ticks.
    void play(PlayerPage* page, qint64 ms)
    {
        for (; ms > 0; ms -= 50) {
            clock.advanceMs(std::min<qint64>(50, ms));
            page->session().runner().tick();
        }
    }

    // The log's entries as "kind key secs".
    QStringList logLines() const
    {
        QStringList out;
        for (const Json& e : store.log())
            out << json::text(e, "kind") + QLatin1Char(' ') + json::text(e, "key") + QLatin1Char(' ') +
                       json::text(e, "secs");
        return out;
    }

    // What the preferences file holds once every write asked for so far has landed, read through a second
    // connection.
    std::optional<QString> storedText(const QString& key) const
    {
        prefs.get().finish();
        Preferences other(prefs.file());
        return await(other.getString(key));
    }
    QStringList storedList(const QString& key) const
    {
        prefs.get().finish();
        Preferences other(prefs.file());
        return await(other.getStringList(key)).value_or(QStringList());
    }

    static int indexOfKey(const Json& list, const char* key)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (json::text(list[i], "key") == QLatin1String(key))
                return int(i);
        return -1;
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 12), QTime(8, 0))};
    FakePracticeCues cues;
    TempPrefs prefs;
    PracticeStore store{clock};
    PageHost host;
    AppContext ctx;
};
