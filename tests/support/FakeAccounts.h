#pragma once

#include "utils/Json.h"

#include <QHash>
#include <QString>

class FakeSite;
struct RecordedRequest;
struct FakeResponse;

// The site's account and summary routes over a FakeSite, answered from fixture files: accounts.json (user
// name, password, optional second-step code, summary file) and one summary file per account holding a
// summary per subject. The files are read at each request, so they can be edited while it runs.
class FakeAccounts final
{
public:
    FakeAccounts(FakeSite& site, QString dataDir);

    const QString& dataDir() const { return m_dataDir; }
    // The user name whose session cookie the request carries; empty when it carries none that is signed in.
    QString userOf(const RecordedRequest& r) const;

private:
    Json accounts() const;
    FakeResponse login(const RecordedRequest& r);
    FakeResponse verify(const RecordedRequest& r);
    FakeResponse me(const RecordedRequest& r) const;
    FakeResponse logout(const RecordedRequest& r);
    FakeResponse summary(const RecordedRequest& r) const;
    FakeResponse signedIn(const QString& username);
    static QString tokenOf(const RecordedRequest& r);

    QString m_dataDir;
    QHash<QString, QString> m_sessions; // token -> user name
    QHash<QString, QString> m_pending;  // two-step token -> user name
};
