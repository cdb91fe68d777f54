/*
 * Fetches a PDF by POST and streams it to disk from a coroutine, with the work split between
 * signal handlers and the code after the wait. While the coroutine is suspended, the handlers
 * check the head, write the chunks and record in one shared state why they gave up. Once the reply
 * has finished, the coroutine turns that state into an outcome, drains what is left, commits the
 * file and tries to open it. The recorded reasons must be read before the reply's own error,
 * because an abort made here also shows up as an error.
 */
#include "engine/clients/PlanPdf.h"

#include "platform/Desktop.h"

#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

namespace {

// Leaves the deletion to the event loop: the coroutine may be resumed from within a signal of the
// reply, and the reply is a child of the manager, so destroying the manager at once could destroy
// an object that is still emitting.
struct LaterDeleter
{
    void operator()(QObject* o) const { o->deleteLater(); }
};

// What the watchers of the reply saw; read once it has finished.
struct Transfer
{
    explicit Transfer(const QString& path)
        : file(path)
    {}
    QSaveFile file;
    bool checked = false;
    bool timedOut = false;
    bool refused = false;
    bool writeFailed = false;
    qint64 received = 0;
};

// Qt numbers connection and proxy errors below 200 and errors about the content from 201, so a 404
// (ContentNotFoundError, 203) is no transport error: the site did answer. The two protocol errors
// lie above 200 and are therefore named one by one.
bool isTransportError(QNetworkReply::NetworkError e)
{
    return (e != QNetworkReply::NoError && int(e) < 200) || e == QNetworkReply::ProtocolUnknownError ||
           e == QNetworkReply::ProtocolFailure;
}

} // namespace

QString planPdfFolder()
{
    for (const auto location : {QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty())
            return folder;
    }
    return {};
}

QCoro::Task<PlanPdfResult> exportPlanPdf(Json payload, QString fileName, PlanPdfSettings settings, FileOpener* opener)
{
    using Outcome = PlanPdfResult::Outcome;
    const QString folder = settings.folder.isEmpty() ? planPdfFolder() : settings.folder;
    if (folder.isEmpty())
        co_return PlanPdfResult{Outcome::NotSaved, {}};
    const QString path = folder + QLatin1Char('/') + fileName;

    // A client of its own: nothing of the signed-in session goes with the plan.
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> nam(new QNetworkAccessManager);
    QNetworkRequest request(QUrl(settings.baseUrl + QStringLiteral("/api/v1/health/coach/pdf")));
    request.setRawHeader("Content-Type", "application/json");
    // A redirect is not followed, so the payload is not posted on to another address; a 302
    // arrives as a status other than 200 and ends as Refused.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = nam->post(request, json::dumpBytes(payload));

    // Shared with the handlers, which live as long as the reply and so can outlast this
    // coroutine's frame. If the state goes without a commit, QSaveFile drops its temporary file.
    auto state = std::make_shared<Transfer>(path);
    const qint64 maxBytes = settings.maxBytes;
    // With the reply as context, the timer does nothing once the reply is gone. The flag is set
    // before the abort because abort() can emit finished at once and let the waiting code read the
    // flags.
    QTimer::singleShot(settings.timeout, reply, [reply, state] {
        state->timedOut = true;
        reply->abort();
    });
    const auto checkHead = [reply, state, folder, maxBytes] {
        // The head can be announced more than once and take() asks for it too; the file must be
        // opened only the first time.
        if (state->checked)
            return;
        state->checked = true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString type = QString::fromLatin1(reply->rawHeader("Content-Type")).toLower();
        // Without a Content-Length this is 0 and passes the size test; the running count in take()
        // then enforces the limit.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (status != 200 || !type.contains(QLatin1String("pdf")) || announced > maxBytes) {
            state->refused = true;
            // The network layer ends an error status on its own (aborting it as well is reported as a fault);
            // anything else is cut off here.
            if (status < 400 && reply->error() == QNetworkReply::NoError)
                reply->abort();
            return;
        }
        if (!QDir().mkpath(folder) || !state->file.open(QIODevice::WriteOnly)) {
            state->writeFailed = true;
            reply->abort();
        }
    };
    const auto take = [reply, state, maxBytes, checkHead] {
        checkHead();
        if (state->refused || state->writeFailed) {
            reply->readAll();
            return;
        }
        const QByteArray chunk = reply->readAll();
        state->received += chunk.size();
        // Counted before writing, so no byte beyond the limit reaches the file; exactly maxBytes
        // is still accepted.
        if (state->received > maxBytes) {
            state->refused = true;
            reply->abort();
        } else if (state->file.write(chunk) != chunk.size()) {
            state->writeFailed = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, checkHead);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);

    co_await reply;

    // These flags come before the reply's error: an abort leaves OperationCanceledError, which is
    // below 200 and would turn a refusal or a failed write into Unreachable.
    if (state->timedOut)
        co_return PlanPdfResult{Outcome::Unreachable, path};
    if (state->refused)
        co_return PlanPdfResult{Outcome::Refused, path};
    if (state->writeFailed)
        co_return PlanPdfResult{Outcome::NotSaved, path};
    const QNetworkReply::NetworkError error = reply->error();
    if (isTransportError(error) || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_return PlanPdfResult{Outcome::Unreachable, path};
    take(); // what arrived with the end, and the head of an answer that had no body
    if (state->refused)
        co_return PlanPdfResult{Outcome::Refused, path};
    // The order matters: commit() puts the new file in place of the old one, so it runs only when
    // no write has failed.
    if (state->writeFailed || !state->file.commit())
        co_return PlanPdfResult{Outcome::NotSaved, path};
    const bool opened = opener && opener->openFile(path, QStringLiteral("application/pdf"));
    co_return PlanPdfResult{opened ? Outcome::Opened : Outcome::Saved, path};
}
