#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <coroutine>
#include <memory>

#include <QNetworkRequest>

class QNetworkAccessManager;
class QNetworkReply;

// A request that sends no cookies, uses no cache and follows no redirect (the caller must see the status).
QNetworkRequest plainRequest(const QUrl& url);

// Awaits one emission of `signal` from `object`, and answers whether it came: when the object is destroyed
// first, the waiting coroutine goes on at once with false instead of staying suspended for ever (an owner
// that goes away with a request under way would otherwise strand every coroutine waiting on it). The
// coroutine runs inside the emission, or inside the object's destruction; after false it must not touch the
// object.
template <typename T, typename Signal> class SignalOrGone final
{
public:
    SignalOrGone(T* object, Signal signal)
        : m_object(object)
        , m_signal(signal)
    {}

    bool await_ready() const noexcept { return m_object.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto state = std::make_shared<State>();
        state->waiting = waiting;
        state->fired =
            QObject::connect(m_object.data(), m_signal, m_object.data(), [state](auto&&...) { state->resume(true); });
        state->gone = QObject::connect(m_object.data(), &QObject::destroyed, [state] { state->resume(false); });
        m_state = state;
    }
    bool await_resume() const noexcept { return m_state && m_state->came; }

private:
    struct State
    {
        std::coroutine_handle<> waiting;
        QMetaObject::Connection fired, gone;
        bool done = false;
        bool came = false;
        void resume(bool signalled)
        {
            if (done)
                return;
            done = true;
            came = signalled;
            QObject::disconnect(fired);
            QObject::disconnect(gone);
            waiting.resume();
        }
    };

    QPointer<T> m_object;
    Signal m_signal;
    std::shared_ptr<State> m_state;
};

// Whether the reply finished (true at once when it already has); false when it was destroyed unfinished.
QCoro::Task<bool> vexoReplyFinished(QNetworkReply* reply);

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
// of `nam`: when its owner destroys the manager, the request ends as one without an answer.
QCoro::Task<VexoHttpAnswer> vexoHttp(QNetworkAccessManager* nam, QUrl url, int timeoutMs, QByteArray jsonBody = {});
