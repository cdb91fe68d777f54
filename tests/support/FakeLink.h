#pragma once

#include "utils/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class FakeSite;
struct RecordedRequest;
struct FakeResponse;

// The companion-app registry and the help service over a FakeSite, from the fixtures in <data>/link/:
// vexo-apps.json (the published registry), help_topics.json (the help service's topics for this app). The
// files are read at each request. Tickets are kept in memory for the run; from the sixth ticket within a
// minute the service answers 429. GET "/_fake/link?apps=normal|broken|empty&help=up|down" switches what the
// registry and the topics answer while it runs.
class FakeLink final
{
public:
    enum class Registry { Normal, Broken, Empty };

    FakeLink(FakeSite& site, QString dataDir);

    void setRegistry(Registry mode) { m_registry = mode; }
    // Replaces the Windows block of one app's row in the normal registry at each request (null: the fixture's);
    // a null Json from it removes the block.
    void setWindowsBlock(QString appId, std::function<Json()> block)
    {
        m_blockApp = std::move(appId);
        m_block = std::move(block);
    }
    void setHelpDown(bool down) { m_helpDown = down; }

    struct Ticket
    {
        QString number;
        QString name;
        QString contact;
        QString message;
    };
    const QList<Ticket>& tickets() const { return m_tickets; }

private:
    FakeResponse registry() const;
    FakeResponse topics() const;
    FakeResponse ask(const RecordedRequest& r) const;
    FakeResponse ticket(const RecordedRequest& r);
    FakeResponse control(const RecordedRequest& r);
    Json readFile(const QString& name) const;

    QString m_dataDir;
    Registry m_registry = Registry::Normal;
    bool m_helpDown = false;
    QString m_blockApp;
    std::function<Json()> m_block;
    QList<Ticket> m_tickets;
    QList<QDateTime> m_recent; // when the tickets of the last minute came in
};
