#include "api/VexoHttp.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

QCoro::Task<bool> vexoReplyFinished(QNetworkReply* reply)
{
    if (reply->isFinished())
        co_return true;
    co_return co_await SignalOrGone(reply, &QNetworkReply::finished);
}

QNetworkRequest plainRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QCoro::Task<VexoHttpAnswer> vexoHttp(QNetworkAccessManager* nam, QUrl url, int timeoutMs, QByteArray jsonBody)
{
    QNetworkRequest request = plainRequest(url);

    QNetworkReply* reply = nullptr;
    if (jsonBody.isEmpty()) {
        reply = nam->get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = nam->post(request, jsonBody);
    }
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    limit.start(timeoutMs);
    if (!co_await vexoReplyFinished(reply))
        co_return VexoHttpAnswer{};
    limit.stop();

    // Qt reports an HTTP error status as a content (2xx codes) or server (4xx codes) error; such an answer
    // still arrived whole and the caller reads its status. Connection, proxy and protocol errors, a cut
    // answer and the time-out's abort mean there is no answer.
    const int error = reply->error();
    VexoHttpAnswer out;
    out.ok = error == QNetworkReply::NoError || (error > 200 && error < 300) || (error > 400 && error < 500);
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen()) // an aborted reply is closed, and reading it only warns
        out.body = reply->readAll();
    reply->deleteLater();
    co_return out;
}
