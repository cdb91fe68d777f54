#pragma once

#include "utils/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>

class FakeAccounts;
class FakeSite;
struct FakeResponse;
struct RecordedRequest;

// The records service over a FakeSite: the summary of every section of the records page, the form actions
// that change it, document uploads and downloads. Each account's records start from its fixture,
// records/<user>.json in the fake site's data folder (with the documents' files under records/files/), at the
// account's first request, and then live in memory for the run, per subject, so every action changes what
// the next summary says. Answers as the site does: {"ok": true, "message": ...} for a done action,
// {"ok": false, "error": ...} for one it refuses, 401 without a session, 404 for an id it does not know.
class FakeRecords final
{
public:
    FakeRecords(FakeSite& site, FakeAccounts& accounts);
    ~FakeRecords();

    // The moment the records are read against; the wall clock unless set (tests fix it).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // The summary the site would send for a user and subject now (for tests and tools).
    Json summaryFor(const QString& user, const QString& subject);

private:
    struct Person;
    struct Account;

    FakeResponse summary(const RecordedRequest& r);
    FakeResponse post(const RecordedRequest& r);
    FakeResponse view(const RecordedRequest& r);

    Account& account(const QString& user);
    Person* personFor(const QString& user, const RecordedRequest& r, QString* subject);
    QDateTime now() const;
    qint64 nextId() { return ++m_lastId; }

    FakeSite& m_site;
    FakeAccounts& m_accounts;
    QHash<QString, Account*> m_accountsByUser;
    qint64 m_lastId = 1000;
    std::function<QDateTime()> m_now;
};
