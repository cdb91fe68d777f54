#pragma once

#include "api/Api.h"

#include <optional>

// The answer of a form action: success and the text to show (possibly empty).
struct ActResult
{
    bool ok = true;
    QString message;
};

// The health records service's endpoints, named once over the Api. ApiException, connection failures and an
// unreadable upload file reach the caller; an action answered by anything but a JSON object is a failed ActResult.
class HealthService final
{
public:
    explicit HealthService(Api& api)
        : m_api(api)
    {}

    Api& api() const { return m_api; }

    // A page or the summary answered by anything but a JSON object raises ApiException (status 0) with
    // unreadableText().
    QCoro::Task<Json> page(QString name, Fields query = {});
    QCoro::Task<Json> summary(QString subject);
    QCoro::Task<ActResult> act(QString path, Fields fields);
    QCoro::Task<ActResult> actPairs(QString path, FormPairs pairs);
    // maxBytes: the caller's own size limit for this one download, in place of the client's.
    QCoro::Task<FetchedBytes> document(qint64 recordId, std::optional<qint64> maxBytes = std::nullopt);
    QCoro::Task<ActResult> addDocument(Fields fields, UploadFile file);
    // An answer that is not a JSON object raises BadAnswer: read as an empty one, it would say no values were
    // found in a report the site could not read.
    QCoro::Task<Json> readLabValues(std::optional<UploadFile> file, QString pasted);

    // ok is false only for "ok": false; the message is "message" on success, "error" on failure.
    static ActResult result(const Json& answer);
    // What a page shows for an answer it cannot read.
    static QString unreadableText() { return QStringLiteral("The server's answer could not be read."); }

private:
    Api& m_api;
};
