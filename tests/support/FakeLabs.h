#pragma once

#include "utils/Json.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class FakeAccounts;
class FakeSite;
struct FakeResponse;
struct RecordedRequest;

// The lab and family pages of the records service over a FakeSite. The family board of each account comes
// from labs/family_<user>.json in the fake site's data folder. The lab reports come from labs/labs_<user>.json
// (the parameters, and each subject's reports oldest first) and live in memory for the run: a saved report, a
// booked re-check and an auto-plan change what the next "labs" answer says. "labs/extract" reads "name: value
// unit" lines from the pasted text or from the text layer of an uploaded PDF (uncompressed text operators only;
// no OCR). 401 without a session.
class FakeLabs final
{
public:
    FakeLabs(FakeSite& site, FakeAccounts& accounts);

    // The day the page is read against; the wall clock's unless set (tests and tools fix it).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // The family answer the site would send a user (an empty board when the user has no fixture).
    Json familyFor(const QString& user) const;
    // The labs answer the site would send a user for a subject now.
    Json labsFor(const QString& user, const QString& subject);

    // The text lines of a PDF's uncompressed content streams, one per text line drawn.
    static QStringList pdfTextLines(const QByteArray& pdf);
    // The "name: value unit" lines of a text matched to the parameters (by key, label or alias).
    static Json readValues(const QStringList& lines, const Json& params);

private:
    struct Subject
    {
        Json reports = Json::array();
        std::optional<QDate> recheck;
        bool planned = false;
    };
    struct Account
    {
        Json params = Json::array();
        Json activities = Json::array();
        QHash<QString, Subject> subjects;
    };

    FakeResponse family(const RecordedRequest& r) const;
    FakeResponse labs(const RecordedRequest& r);
    FakeResponse post(const RecordedRequest& r, const QString& what);
    FakeResponse extract(const RecordedRequest& r);
    Account& account(const QString& user);
    QDate today() const;

    FakeAccounts& m_accounts;
    QHash<QString, Account> m_labs;
    std::function<QDate()> m_today;
};
