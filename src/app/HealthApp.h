#pragma once

#include "context/AppContext.h"
#include "platform/Clock.h"
#include "platform/CredentialStore.h"
#include "platform/Preferences.h"
#include "platform/ProcessLauncher.h"
#include "platform/ReminderScheduler.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>

class QWidget;
class MainWindow;

// The root of the application: creates the app-wide stores and services once, loads the translations before
// the first frame, shows the main window and, once its first frame is on screen, starts the stores' loading
// without waiting for it.
class HealthApp final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HealthApp)

public:
    struct Options
    {
        QString prefsPath;                            // empty: the per-user default
        Preferences::Options prefsOptions;            // how long opening waits for another program's lock
        QString contentFolder;                        // empty: the per-user default
        QString contentRoot;                          // empty: the site's content address
        QString siteUrl;                              // empty: the configured site address
        std::unique_ptr<CredentialStore> credentials; // null: the desktop keyring
        std::unique_ptr<Clock> clock;                 // null: the system clock
        std::unique_ptr<ReminderScheduler> scheduler; // null: the desktop's notifications
        std::unique_ptr<ProcessLauncher> process;     // null: this process
        QString updateFolder;                         // empty: the per-user cache folder's "updates"
    };

    explicit HealthApp(Options options = {}, QObject* parent = nullptr);
    ~HealthApp() override;

    AppContext& context() { return m_ctx; }

    // The catalogue and the saved language; awaited before anything is shown.
    QCoro::Task<> loadTranslations();
    // Builds the window on first use; the first show starts the start-up tasks after the first frame.
    MainWindow* window();
    void show();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startUp();
    // Once every local store has loaded, hands the memory its loading left free back to the system.
    void returnMemoryOnceLoaded();

    struct Owned;
    std::unique_ptr<Owned> m_owned;
    AppContext m_ctx;
    MainWindow* m_window = nullptr;
    bool m_started = false;
    bool m_memoryReturned = false;
};
