#include "api/HealthService.h"

namespace {

// A page is drawn from the members of one JSON object. A list, a number or a text in its place (or a redirect)
// read as an empty object would draw the page's empty states as if the records were empty; it fails like a
// server error, so the page shows its error view with "Try again".
QCoro::Task<Json> pageAnswer(QCoro::Task<Json> reading)
{
    try {
        co_return co_await std::move(reading);
    } catch (const BadAnswer&) {
    }
    throw ApiException(0, HealthService::unreadableText());
}

} // namespace

QCoro::Task<Json> HealthService::page(QString name, Fields query)
{
    co_return co_await pageAnswer(
        m_api.get(QStringLiteral("/api/v1/health/") + name, std::move(query), Api::Expect::JsonObject));
}

QCoro::Task<Json> HealthService::summary(QString subject)
{
    // g++ 12 cannot keep an initializer list alive across co_await; the fields are built first.
    Fields query;
    query.set(QStringLiteral("subject"), subject);
    co_return co_await pageAnswer(
        m_api.get(QStringLiteral("/api/v1/health/summary"), std::move(query), Api::Expect::JsonObject));
}

namespace {

// An action the site answered with something other than a JSON object was not taken: a failure without a text of
// its own, so the caller says "Could not save".
QCoro::Task<ActResult> actResult(QCoro::Task<Json> posting)
{
    try {
        co_return HealthService::result(co_await std::move(posting));
    } catch (const BadAnswer&) {
        co_return ActResult{false, QString()};
    }
}

} // namespace

QCoro::Task<ActResult> HealthService::act(QString path, Fields fields)
{
    co_return co_await actResult(m_api.postForm(std::move(path), std::move(fields)));
}

QCoro::Task<ActResult> HealthService::actPairs(QString path, FormPairs pairs)
{
    co_return co_await actResult(m_api.postPairs(std::move(path), std::move(pairs)));
}

QCoro::Task<FetchedBytes> HealthService::document(qint64 recordId, std::optional<qint64> maxBytes)
{
    co_return co_await m_api.getBytes(
        QStringLiteral("/lms/health/record/") + QString::number(recordId) + QStringLiteral("/view"), maxBytes);
}

QCoro::Task<ActResult> HealthService::addDocument(Fields fields, UploadFile file)
{
    UploadFiles files;
    files.append({QStringLiteral("file"), std::move(file)});
    co_return co_await actResult(m_api.upload(QStringLiteral("/lms/health/record/add"), std::move(fields),
                                              std::move(files), Api::Expect::JsonObject));
}

QCoro::Task<Json> HealthService::readLabValues(std::optional<UploadFile> file, QString pasted)
{
    UploadFiles files;
    if (file)
        files.append({QStringLiteral("file"), std::move(*file)});
    Fields fields;
    fields.set(QStringLiteral("pasted"), pasted);
    co_return co_await m_api.upload(QStringLiteral("/api/v1/health/labs/extract"), std::move(fields), std::move(files),
                                    Api::Expect::JsonObject);
}

ActResult HealthService::result(const Json& answer)
{
    const Json* ok = json::member(answer, "ok");
    const bool success = !(ok && ok->is_boolean() && !ok->get<bool>());
    const Json* text = json::member(answer, success ? "message" : "error");
    ActResult r;
    r.ok = success;
    if (text && !text->is_null())
        r.message = json::textForm(*text);
    return r;
}
