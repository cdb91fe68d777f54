/*
 * Starts the whole app over a preferences file written beforehand and checks what happens to the
 * daily routine's reminders. StartedApp seeds the file, builds the app on fakes for the site,
 * clock, credentials and notification service, and shows it; the tests then wait on the recorded
 * scheduler calls or on the store having loaded. A stored "on" must cancel and set the reminders
 * anew, while a stored "off" must leave the scheduler alone. Language and parsed document are
 * shared by the whole process, so both are reset between runs.
 */
#include "AyurFixture.h"
#include "app/HealthApp.h"
#include "i18n/I18n.h"
#include "platform/Preferences.h"
#include "platform/Reminders.h"
#include "support/FakeClock.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeReminderScheduler.h"
#include "support/FakeSite.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

struct StartedApp
{
    QTemporaryDir dir;
    FakeSite site;
    FakeReminderScheduler* scheduler = nullptr;
    std::unique_ptr<HealthApp> app;

    explicit StartedApp(const PrefBatch& seed)
    {
        const QString path = dir.path() + QStringLiteral("/preferences.sqlite");
        {
            // The seeding connection ends with this block, before the app opens the same file.
            Preferences prefs(path);
            EXPECT_TRUE(prefs.commit(seed));
        }
        HealthApp::Options o;
        o.prefsPath = path;
        o.contentFolder = dir.path() + QStringLiteral("/vexo_content");
        o.siteUrl = site.baseUrl();
        o.credentials = std::make_unique<FakeCredentialStore>();
        o.clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(3, 0), Qt::UTC));
        auto fake = std::make_unique<FakeReminderScheduler>();
        // The app owns the fake once it is moved, so this borrowed pointer is taken first and is
        // good only while app lives.
        scheduler = fake.get();
        o.scheduler = std::move(fake);
        app = std::make_unique<HealthApp>(std::move(o));
        QCoro::waitFor(app->loadTranslations());
        app->show();
    }
    ~StartedApp()
    {
        // The app goes first, while the folder and the site it was given still exist.
        app.reset();
        AppLang::instance().set(QStringLiteral("en"));
        Ayurveda::forgetCached();
    }
};

} // namespace

TEST(AyurvedaStartUp, WithTheSwitchOnTheRoutinesRemindersAreScheduledAnew)
{
    for (const char* lang : {"en", "hi"}) {
        SCOPED_TRACE(lang);
        Ayurveda::forgetCached();
        const auto doc = Ayurveda::parse(installedText(QString::fromLatin1(lang)), QString::fromLatin1(lang));
        ASSERT_TRUE(doc.ok());
        const std::vector<Json> slots = (*doc)->dinaSlots();
        ASSERT_FALSE(slots.empty());
        // Only this slot gets a time of its own; the others must fall back to the document's.
        const QString first = json::str(slots[0], "key");

        StartedApp f(PrefBatch()
                         .setString(QStringLiteral("app_lang"), QString::fromLatin1(lang))
                         .setString(QStringLiteral("ay.reminders"),
                                    QStringLiteral(R"({"on":true,"times":{"%1":"04:45"}})").arg(first)));
        // One call for a slot on a day: 3 slots over 14 days would make 42.
        const int expected = int(slots.size()) * DinaReminders::kDays;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return f.scheduler->count(FakeReminderScheduler::Call::Schedule) == expected; }, 20'000));

        const auto& calls = f.scheduler->calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0].kind, FakeReminderScheduler::Call::Initialize);
        EXPECT_EQ(calls[1].kind, FakeReminderScheduler::Call::CancelAll) << "the earlier schedule goes first";
        // The first slot at the user's time in Indian Standard Time: at 08:30 IST, 04:45 has passed, so the first
        // reminder is tomorrow's, 23:15 UTC.
        const auto& dawn = f.scheduler->pending().value(DinaReminders::notificationId(0, 0));
        EXPECT_EQ(dawn.at.toUTC(), QDateTime(QDate(2026, 3, 5), QTime(23, 15), Qt::UTC));
        EXPECT_EQ(dawn.title, t("Dinacharya") + QStringLiteral(" — ") + json::str(slots[0], "label"));
        // A slot holds indexes into the routine's list of steps, not the texts themselves.
        QStringList steps;
        for (const Json& i : slots[0].at("steps"))
            steps << (*doc)->dinacharya().at(i.get<int>());
        EXPECT_EQ(dawn.body, steps.join(QStringLiteral(" · ")));
        // The other slots at the document's times.
        const auto& last = f.scheduler->pending().value(DinaReminders::notificationId(int(slots.size()) - 1, 0));
        EXPECT_EQ(last.at.toTimeZone(QTimeZone("Asia/Kolkata")).time().toString(QStringLiteral("HH:mm")),
                  json::str(slots.back(), "time"));
    }
}

TEST(AyurvedaStartUp, WithTheSwitchOffNothingIsTouched)
{
    StartedApp f(PrefBatch().setString(QStringLiteral("ay.reminders"), QStringLiteral(R"({"on":false,"times":{}})")));
    // The switch is read with the routine's store; only after that could anything have been scheduled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app->context().ayur->isLoaded(); }, 20'000));
    // A call that must not come cannot be waited for, so a late one gets some time, and then the
    // pending preference work is finished before the check.
    QTest::qWait(200);
    f.app->context().prefs->finish();
    EXPECT_TRUE(f.scheduler->calls().empty());
    EXPECT_EQ(Ayurveda::cached(QStringLiteral("en")), nullptr) << "the document is not even loaded";
}
