#include "app/HealthApp.h"

#include "api/SiteConfig.h"
#include "app/MainWindow.h"
#include "engine/ayurveda/Ayurveda.h"
#include "i18n/I18n.h"
#include "link/VexoHelp.h"
#include "link/VexoRegistry.h"
#include "link/VexoSignature.h"
#include "link/VexoUpdateScript.h"
#include "link/VexoUpdater.h"
#include "platform/Clock.h"
#include "platform/DesktopReminderScheduler.h"
#include "platform/FreedMemory.h"
#include "platform/KeychainCredentialStore.h"
#include "platform/Preferences.h"
#include "platform/ProcessLauncher.h"
#include "platform/Reminders.h"
#include "platform/VexoContent.h"
#include "platform/gui/DesktopDocumentPicker.h"
#include "platform/gui/DesktopPracticeCues.h"
#include "platform/gui/DesktopServices.h"
#include "platform/gui/TrayNotifier.h"
#include "store/AyurStore.h"
#include "store/ClientStore.h"
#include "store/HabitStore.h"
#include "store/PracticeStore.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "store/VexoHookUp.h"

#include <QCloseEvent>
#include <QPointer>
#include <QThreadPool>

struct HealthApp::Owned
{
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ContentFiles> content;
    std::unique_ptr<VexoRegistry> registry;
    std::unique_ptr<VexoHelp> help;
    std::unique_ptr<ProcessLauncher> process;
    std::unique_ptr<VexoUpdater> updater;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<CredentialStore> credentials;
    std::unique_ptr<TrayNotifier> tray;
    std::unique_ptr<ReminderScheduler> scheduler;
    std::unique_ptr<DinaReminders> reminders;
    std::unique_ptr<DesktopDocumentPicker> documents;
    std::unique_ptr<DesktopPracticeCues> cues;
    std::unique_ptr<DesktopServices> desktop;
    std::unique_ptr<PracticeStore> practice;
    std::unique_ptr<HabitStore> habits;
    std::unique_ptr<AyurStore> ayur;
    std::unique_ptr<ClientStore> clients;
    std::unique_ptr<Session> session;
    std::unique_ptr<RecordsStore> records;
};

namespace {

QCoro::Task<> startSession(Session* session, RecordsStore* records)
{
    co_await session->init();
    co_await records->refresh();
}

// With the routine's reminders switched on, they are scheduled anew for the next days from the document of
// the current language; a document that cannot be loaded leaves the earlier schedule as it was.
QCoro::Task<> startAyurveda(AyurStore* ayur, ContentFiles* content, DinaReminders* reminders)
{
    co_await ayur->init();
    if (!ayur->remindersOn())
        co_return;
    const Ayurveda::Loaded doc = co_await Ayurveda::load(*content);
    if (doc.ok())
        co_await reminders->apply(dinaReminders(*doc.data, *ayur), true);
}

} // namespace

HealthApp::HealthApp(Options options, QObject* parent)
    : QObject(parent)
    , m_owned(std::make_unique<Owned>())
{
    auto& o = *m_owned;
    o.prefs = std::make_unique<Preferences>(
        options.prefsPath.isEmpty() ? Preferences::defaultPath() : options.prefsPath, options.prefsOptions);
    const QString site = options.siteUrl.isEmpty() ? siteBaseUrl() : options.siteUrl;
    // The content folder lies on the site the application was pointed at, unless it is given apart.
    o.content = std::make_unique<ContentFiles>(
        *o.prefs, options.contentFolder.isEmpty() ? ContentFiles::defaultFolder() : options.contentFolder,
        options.contentRoot.isEmpty() ? ContentFiles::rootFor(site) : options.contentRoot);
    o.registry = std::make_unique<VexoRegistry>(*o.prefs, o.content.get(), site);
    o.help = std::make_unique<VexoHelp>(*o.prefs, site);
    o.process = options.process ? std::move(options.process) : std::make_unique<SystemProcessLauncher>();
    o.updater =
        std::make_unique<VexoUpdater>(*o.prefs, *o.registry, *o.process, vexoPlatformInstallStep(), vexoReleaseKeys());
    if (!options.updateFolder.isEmpty())
        o.updater->setUpdateFolder(options.updateFolder);
    o.clock = options.clock ? std::move(options.clock) : std::make_unique<SystemClock>();
    o.credentials = options.credentials ? std::move(options.credentials) : std::make_unique<KeychainCredentialStore>();

    // Reminders are shown while the application runs; the tray icon is made only when one falls due.
    Owned* owned = m_owned.get();
    if (options.scheduler)
        o.scheduler = std::move(options.scheduler);
    else
        o.scheduler = std::make_unique<DesktopReminderScheduler>(
            *o.prefs, *o.clock, [owned](const QString& title, const QString& body) {
                if (!owned->tray)
                    owned->tray = std::make_unique<TrayNotifier>(QStringLiteral("Health"));
                owned->tray->show(title, body);
            });
    o.reminders = std::make_unique<DinaReminders>(*o.scheduler, *o.clock);
    o.documents = std::make_unique<DesktopDocumentPicker>();
    o.cues = std::make_unique<DesktopPracticeCues>();
    o.desktop = std::make_unique<DesktopServices>();

    // The local stores, in their order; each is empty until its init completes.
    o.practice = std::make_unique<PracticeStore>(*o.clock);
    o.habits = std::make_unique<HabitStore>(*o.prefs, *o.clock);
    o.ayur = std::make_unique<AyurStore>(*o.prefs);
    o.clients = std::make_unique<ClientStore>(*o.prefs, *o.clock);
    o.session = std::make_unique<Session>(*o.prefs, *o.credentials,
                                          options.siteUrl.isEmpty() ? siteBaseUrl() : options.siteUrl);
    o.records = std::make_unique<RecordsStore>(*o.session);

    m_ctx.prefs = o.prefs.get();
    m_ctx.content = o.content.get();
    m_ctx.registry = o.registry.get();
    m_ctx.help = o.help.get();
    m_ctx.updater = o.updater.get();
    m_ctx.clock = o.clock.get();
    m_ctx.session = o.session.get();
    m_ctx.records = o.records.get();
    m_ctx.practice = o.practice.get();
    m_ctx.habits = o.habits.get();
    m_ctx.ayur = o.ayur.get();
    m_ctx.reminders = o.reminders.get();
    m_ctx.clients = o.clients.get();
    m_ctx.documents = o.documents.get();
    m_ctx.cues = o.cues.get();
    m_ctx.clipboard = o.desktop.get();
    m_ctx.share = o.desktop.get();
    m_ctx.files = o.desktop.get();
    m_ctx.urls = o.desktop.get();
}

HealthApp::~HealthApp()
{
    // Every save asked for is written, and every load and save answered, while all that awaits them still lives.
    m_owned->prefs->finish();
    delete m_window;
    m_owned->prefs->finish();
}

QCoro::Task<> HealthApp::loadTranslations()
{
    co_await initI18n(*m_owned->prefs, *m_owned->content);
}

MainWindow* HealthApp::window()
{
    if (!m_window) {
        m_window = new MainWindow(m_ctx);
        m_window->installEventFilter(this);
    }
    return m_window;
}

void HealthApp::show()
{
    MainWindow* w = window();
    if (!m_started) {
        m_started = true;
        hookUpVexo(*m_owned->records);
        // The stores read and decode their values on worker threads, but take them in on this one; they start
        // once the first frame is on screen, and the screens wait for them.
        connect(w, &MainWindow::firstFrame, this, &HealthApp::startUp, Qt::SingleShotConnection);
    }
    w->show();
}

bool HealthApp::eventFilter(QObject* watched, QEvent* event)
{
    // A downloaded update is installed on the way out: the window stays until its install script has been
    // started, then closes for good.
    if (watched == m_window && event->type() == QEvent::Close && m_owned->updater->hasExitListener()) {
        event->ignore();
        QPointer<MainWindow> window(m_window);
        QCoro::connect(m_owned->updater->runExitListener(), this, [window] {
            if (window)
                window->close();
        });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void HealthApp::startUp()
{
    auto& o = *m_owned;
    // Started in this order and awaited by nobody.
    startSession(o.session.get(), o.records.get());
    o.practice->init(o.prefs.get());
    o.habits->init();
    o.clients->init();
    startAyurveda(o.ayur.get(), o.content.get(), o.reminders.get());
    returnMemoryOnceLoaded();
}

void HealthApp::returnMemoryOnceLoaded()
{
    // Each store reads and parses its stored text on a worker and keeps what it made of it; the texts and the
    // parse's scraps are free once the last store has its data, and are handed back then, off this thread.
    auto& o = *m_owned;
    const auto check = [this] {
        const auto& owned = *m_owned;
        if (m_memoryReturned || !owned.practice->isLoaded() || !owned.habits->isLoaded() ||
            !owned.clients->isLoaded() || !owned.ayur->isLoaded())
            return;
        m_memoryReturned = true;
        QThreadPool::globalInstance()->start([] { returnFreedMemory(); });
    };
    connect(o.practice.get(), &PracticeStore::changed, this, check);
    connect(o.habits.get(), &HabitStore::changed, this, check);
    connect(o.clients.get(), &ClientStore::changed, this, check);
    connect(o.ayur.get(), &AyurStore::changed, this, check);
    check(); // a store without a file may have loaded already
}
