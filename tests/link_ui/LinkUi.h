#pragma once

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "link/VexoHelp.h"
#include "link/VexoProfile.h"
#include "link/VexoRegistry.h"
#include "support/FakeDesktop.h"
#include "support/FakeLink.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"
#include "widgets/PageHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

inline const QString kFakeSiteData = QStringLiteral(HEALTH_SOURCE_DIR "/tools/fake-site/data");

// The companion-app pages over a real fake site, a preferences file, a desktop that records opened
// addresses and a shared profile folder of their own (APPDATA). Transient messages go to a host of their own,
// so a test reads the first message after the action it made.
struct LinkUi
{
    LinkUi()
    {
        m_hadAppData = qEnvironmentVariableIsSet("APPDATA");
        m_appData = qgetenv("APPDATA");
        qputenv("APPDATA", appData.path().toUtf8());
        ctx.prefs = &*prefs;
        ctx.registry = &registry;
        ctx.help = &help;
        ctx.urls = &desktop;
        host.setHome(new QWidget);
        host.resize(900, 800);
        host.show();
        freshMessages();
    }
    ~LinkUi()
    {
        setVexoProfileHook({});
        AppLang::instance().set(QStringLiteral("en"));
        if (m_hadAppData)
            qputenv("APPDATA", m_appData);
        else
            qunsetenv("APPDATA");
    }

    // Messages from here on start in a new queue; messages() answers its first one.
    void freshMessages()
    {
        messageHost = std::make_unique<PageHost>();
        ctx.pages = messageHost.get();
    }
    QString message() const { return messageHost->currentMessage(); }

    template <typename P> P* open()
    {
        auto* page = new P(ctx);
        host.push(page);
        return page;
    }

    QString profileFile() const { return appData.path() + QStringLiteral("/VEXO/profile.json"); }
    void putProfile(const QByteArray& bytes) const
    {
        QDir().mkpath(appData.path() + QStringLiteral("/VEXO"));
        QFile f(profileFile());
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QByteArray profileBytes() const
    {
        QFile f(profileFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static bool waitFor(const std::function<bool()>& done, int ms = 20'000)
    {
        const QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }

    QTemporaryDir appData;
    FakeSite site;
    TempPrefs prefs;
    VexoRegistry registry{*prefs, nullptr, site.baseUrl()};
    VexoHelp help{*prefs, site.baseUrl()};
    FakeDesktop desktop;
    AppContext ctx;
    PageHost host;
    std::unique_ptr<PageHost> messageHost;

private:
    bool m_hadAppData = false;
    QByteArray m_appData;
};
