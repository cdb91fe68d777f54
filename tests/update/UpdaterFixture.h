#pragma once

#include "link/VexoRegistry.h"
#include "link/VexoSignature.h"
#include "link/VexoUpdateScript.h"
#include "link/VexoUpdater.h"
#include "support/Await.h"
#include "support/FakeProcessLauncher.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// An updater over a real fake site and preferences file, an update folder of its own and a launcher that
// records what it was asked to start; archives are signed with the test key.
class UpdaterFixture : public ::testing::Test
{
protected:
    UpdaterFixture()
    {
        updater.setUpdateFolder(folder.path() + QStringLiteral("/vexo_updates"));
        // Limits a loaded machine never reaches while the site answers; the cases of a silent site set short ones.
        updater.setTimeouts(20'000, 10'000);
        updater.setPendingDelay(10);
        // Made as the application makes it, for its owner only, whatever the test's umask.
        EXPECT_TRUE(updater.folder().ok()) << updater.folder().reason().toStdString();
    }

    QString updates() const { return folder.path() + QStringLiteral("/vexo_updates"); }
    QString inUpdates(const QString& name) const { return updates() + QLatin1Char('/') + name; }
    static QByteArray sha(const QByteArray& bytes)
    {
        VexoSha256 h;
        h.add(bytes);
        return h.hexDigest();
    }

    // An offer for `bytes` served at /static/updates/<name>, signed over `build` and the size.
    VexoUpdate offerFor(const QByteArray& bytes, qint64 build = 429600,
                        const QString& name = QStringLiteral("health-429600.zip"), bool withSize = true)
    {
        VexoUpdate offer;
        offer.app = builtInOwnApp();
        offer.build = build;
        offer.size = withSize ? bytes.size() : 0;
        offer.zip = site.baseUrl() + QStringLiteral("/static/updates/") + name;
        offer.sha256 = sha(bytes);
        offer.sig = vexoSign(pem, vexoSignedText(offer.app.id, offer.build, offer.size, offer.sha256));
        return offer;
    }
    void serve(const QByteArray& bytes, const QString& name = QStringLiteral("health-429600.zip"))
    {
        site.route("GET", QStringLiteral("/static/updates/") + name, FakeResponse::bytes(bytes, "application/zip"));
    }
    static void put(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    QStringList filesInUpdates() const
    {
        return QDir(updates()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // The registry list the fake site publishes: two apps, this one with `block` as its Windows block.
    void publish(const Json& block)
    {
        Json own = Json::object();
        own["id"] = "health";
        own["name"] = "Health";
        own["emoji"] = "❤️";
        if (!block.is_null())
            own["windows"] = block;
        Json hub = Json::object();
        hub["id"] = "hub";
        hub["name"] = "VEXO Hub";
        Json doc = Json::object();
        doc["apps"] = Json::array({hub, own});
        site.route("GET", QStringLiteral("/static/vexo-apps.json"), FakeResponse::json(json::dumpBytes(doc)));
    }
    static Json blockOf(const VexoUpdate& offer)
    {
        Json b = Json::object();
        b["build"] = offer.build;
        b["zip"] = json::fromString(offer.zip);
        b["size"] = offer.size;
        b["sha256"] = json::fromString(QString::fromLatin1(offer.sha256));
        b["sig"] = json::fromString(QString::fromLatin1(offer.sig.toBase64()));
        return b;
    }

    static QByteArray goodZip() { return makeZip({{"health/", {}}, {"health/health.exe", "new build"}}); }

    static QByteArray readKey()
    {
        QFile key(QStringLiteral(HEALTH_TEST_DATA "/update/update-test-key.pem"));
        return key.open(QIODevice::ReadOnly) ? key.readAll() : QByteArray();
    }

    QByteArray pem = readKey();
    QTemporaryDir folder;
    FakeSite site;
    TempPrefs prefs;
    VexoRegistry registry{*prefs, nullptr, site.baseUrl()};
    FakeProcessLauncher process;
    VexoWindowsInstallStep windows;
    VexoUpdater updater{*prefs, registry, process, windows, {vexoPublicKeyOf(pem)}};
};
