/*
 * Builds the snapshot scenes of the lab reports page and the lab entry opened from it. The scenes
 * share one account, signed in on first use against a fake site in this process, with the site's
 * fakes and the screens' clock held at the same moment. Each scene goes through the loaded labs
 * page; the entry scenes press its floating button and work on the page that opens.
 */
#include "SceneAccount.h"
#include "Scenes.h"
#include "context/AppContext.h"
#include "platform/CredentialStore.h"
#include "platform/Preferences.h"
#include "screens/records/LabEntryScreen.h"
#include "screens/records/LabsScreen.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/FakeAccounts.h"
#include "support/FakeClock.h"
#include "support/FakeDocumentPicker.h"
#include "support/FakeLabs.h"
#include "support/FakeRecords.h"
#include "support/FakeSite.h"
#include "widgets/HudBackground.h"
#include "widgets/PageHost.h"
#include "widgets/Pickers.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// The account asha on a fake site in process, on a fixed day so every run draws the same pages.
struct LabsAccount : scenesite::Account
{
    // The fakes are built on the site and accounts of the base class, which exist before these
    // members do.
    FakeRecords records{site, accounts};
    FakeLabs labs{site, accounts};
    FakeDocumentPicker picker;
    FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(10, 30))};

    LabsAccount()
    {
        // These two and the clock member must name the same day, or the site and the screens would
        // disagree about what today is. They are set before signIn(), so that its requests already
        // meet the fixed day.
        records.setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(10, 30)); });
        labs.setToday([] { return QDate(2026, 3, 14); });
        signIn();
        // Set after signIn(), so that nothing it does to the context can replace them.
        ctx.documents = &picker;
        ctx.clock = &clock;
    }
};

LabsAccount& account()
{
    static LabsAccount a;
    return a;
}

// Pumps events until the condition holds, for at most eight seconds, and does not tell the caller
// which of the two ended it.
void spin(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(8000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The common start of the scenes. The home is a bare background, since the page pushed over it is
// what matters here.
LabsScreen* labsPage(PageHost& host)
{
    LabsAccount& a = account();
    a.ctx.pages = &host;
    host.setHome(new HudBackground(new QWidget));
    auto* page = new LabsScreen(a.ctx);
    host.push(page);
    spin([page] { return page->state() != RemotePage::State::Loading && !page->loading(); });
    return page;
}

// The lab entry, opened from the labs page's floating button.
LabEntryScreen* labEntry(PageHost& host)
{
    LabsScreen* page = labsPage(host);
    // Without a floating button of this type nothing is clicked, the labs page stays on top, and
    // the cast below gives null.
    if (auto* fab = qobject_cast<QPushButton*>(page->floatingButton()))
        fab->click();
    return qobject_cast<LabEntryScreen*>(host.top());
}

} // namespace

std::vector<Scene> labsScenes()
{
    return {
        {QStringLiteral("labs-page"), QStringLiteral("asha's lab reports page, three findings out of range"),
         [](PageHost& host) -> QWidget* {
             labsPage(host);
             return nullptr;
         }},
        {QStringLiteral("labs-entry-date"), QStringLiteral("the lab entry with the report date's picker open"),
         [](PageHost& host) -> QWidget* {
             LabEntryScreen* entry = labEntry(host);
             if (!entry)
                 return nullptr;
             // The button is found by its object name. The scene relies on the click returning
             // while the dialog is still open, because the dialog is looked up right after it.
             if (auto* date = entry->findChild<QPushButton*>(QStringLiteral("reportDate")))
                 date->click();
             // Null if the entry has no picker open.
             return entry->findChild<DatePickerDialog*>();
         }},
        {QStringLiteral("labs-entry-pasted"), QStringLiteral("the lab entry with values read from pasted text"),
         [](PageHost& host) -> QWidget* {
             LabEntryScreen* entry = labEntry(host);
             if (!entry)
                 return nullptr;
             bool done = false;
             // Connected before the reading starts, so an answer that comes during the call itself
             // is not missed.
             QObject::connect(entry, &LabEntryScreen::answered, entry, [&done] { done = true; });
             // Only text is given, no document. The lines differ on purpose in form: WBC carries
             // no unit while the others do.
             entry->readValues(std::nullopt, QStringLiteral("Haemoglobin: 12.9 g/dL\nWBC: 6.2\nLDL: 104 mg/dL\n"
                                                            "HbA1c: 5.6 %\nTSH: 2.9 mIU/L\nVitamin D: 28.4 ng/mL"));
             spin([&done] { return done; });
             // Filled in after the answer, so that taking over the values read cannot overwrite
             // it.
             entry->labName()->setText(QStringLiteral("Metro Diagnostics"));
             return nullptr;
         }},
    };
}
