#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>

class QNetworkAccessManager;

// What one plain request gave: whether the exchange completed (no network error, no time-out), the status
// and the body.
struct VexoHttpAnswer
{
    bool ok = false;
    int status = 0;
    QByteArray body;
};

// One request to the site's static files or help service, outside the API: no cookie, none of the API's
// headers, no cache and no redirects followed. `timeoutMs` bounds the request and its whole answer. A
// non-empty `jsonBody` is posted as "application/json"; otherwise the request is a GET. The reply is a child
// of `nam`, so whoever owns the manager can cut off replies still running.
QCoro::Task<VexoHttpAnswer> vexoHttp(QNetworkAccessManager* nam, QUrl url, int timeoutMs, QByteArray jsonBody = {});

// Disconnects and aborts every reply still running on the manager (its owner is going away).
void abortVexoHttp(QNetworkAccessManager* nam);
