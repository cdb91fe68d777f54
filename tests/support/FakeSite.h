#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class QTcpServer;

// One request as the fake site received it.
struct RecordedRequest
{
    QByteArray method;
    QString path;                         // percent-decoded path, without the query
    QByteArray rawPath;                   // as sent, with the query
    QList<QPair<QString, QString>> query; // decoded pairs, in order ("+" as a blank)
    QByteArray rawQuery;
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;
    QList<QPair<QString, QString>> form; // decoded pairs of an application/x-www-form-urlencoded body, in order

    struct Part
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray disposition; // the raw Content-Disposition value
        QByteArray name;
        QByteArray filename; // the raw filename parameter, unescaped of its quotes
        QByteArray contentType;
        QByteArray data;
    };
    QList<Part> parts; // of a multipart/form-data body, in order

    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
    bool hasHeader(const QByteArray& name) const;
    QString formValue(const QString& key) const;    // the first value, or a null QString
    QString queryValue(const QString& key) const;   // the first value, or a null QString
    const Part* part(const QByteArray& name) const; // the first part of that name, or null
};

// What the fake site answers, and how.
struct FakeResponse
{
    enum class Mode {
        Normal,   // the whole answer
        Truncate, // headers announce the whole body, fewer bytes are sent, then the connection closes
        Drop,     // the connection closes without an answer
        Hang,     // nothing is ever sent; the connection stays open
        Stall,    // the head and the first `truncateAt` bytes of the body are sent, then nothing; it stays open
    };

    int status = 200;
    QByteArray body;
    // A body made as it is sent, `streamBytes` long, by repeating `body`; only what the client takes is ever
    // made, so a test can offer far more than it could hold. Negative: the body is sent as it stands.
    qint64 streamBytes = -1;
    bool announceLength = true;                   // Content-Length is sent (for a stream: its full length)
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers; Content-Length is added
    int delayMs = 0;
    Mode mode = Mode::Normal;
    qsizetype truncateAt = 0; // bytes of the body sent in Truncate and Stall mode
    // Above 0: the body is sent `dripBytes` at a time, one piece every `dripMs`.
    int dripMs = 0;
    qsizetype dripBytes = 0;

    static FakeResponse json(const QByteArray& body, int status = 200);
    static FakeResponse html(const QByteArray& body, int status = 200);
    static FakeResponse bytes(const QByteArray& body, const QByteArray& contentType, int status = 200);
    static FakeResponse redirect(const QByteArray& location, int status = 302);
    // A JSON answer that announces the whole body but sends only its first `sentBytes` (at most all but one).
    static FakeResponse truncated(const QByteArray& body, qsizetype sentBytes, int status = 200);
    // `totalBytes` of `pattern` repeated, written as the client reads it.
    static FakeResponse stream(qint64 totalBytes, const QByteArray& pattern,
                               const QByteArray& contentType = "application/json");
    static FakeResponse drop();
    static FakeResponse hang();
    FakeResponse& withHeader(const QByteArray& name, const QByteArray& value);
    FakeResponse& after(int ms);
    FakeResponse& drip(qsizetype bytes, int everyMs);
};

// A real HTTP/1.1 server on 127.0.0.1 (a free port) inside the test process: a route table, a recorder of
// every request, and answers that can be delayed, truncated, dropped, held or redirected.
class FakeSite final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeSite)

public:
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    // On a free port; a test cannot go on without one, so failing to listen ends the program.
    explicit FakeSite(QObject* parent = nullptr);
    // On the given port (0: a free one); isListening() tells whether that worked.
    FakeSite(quint16 port, QObject* parent);
    ~FakeSite() override;

    bool isListening() const;
    QString errorString() const;

    QString baseUrl() const; // "http://127.0.0.1:<port>", no trailing slash
    quint16 port() const;

    // Exact path match (query ignored); method "*" matches any. A later route for the same method and path
    // replaces the earlier one. Unmatched requests answer 404 with {"detail":"Not found"}.
    void route(const QByteArray& method, const QString& path, Handler handler);
    void route(const QByteArray& method, const QString& path, FakeResponse fixed);
    // Every path that starts with `prefix` (for routes that carry an id in the path); searched in the same
    // order as the exact routes, so a later exact route for one such path still wins over an earlier prefix.
    void routePrefix(const QByteArray& method, const QString& prefix, Handler handler);

    const QList<RecordedRequest>& requests() const;
    int count(const QByteArray& method, const QString& path) const;
    void clearRequests();

    // Waits (running the event loop) until at least n requests were received; false on time-out.
    bool waitForRequests(int n, int timeoutMs = 20'000);

    // Requests held by a Hang answer and still open; releaseHeld answers each of them now (or the `atMost`
    // that arrived first), in the order they arrived, so a test decides exactly when a late answer lands.
    // Answers how many were released.
    int held() const;
    int releaseHeld(const FakeResponse& answer, int atMost = -1);

    // Bytes of streamed and dripped bodies handed to the network so far, over all requests.
    qint64 streamedBytes() const;
    // Connections the site has accepted and not yet seen closed (held ones included).
    int openConnections() const;

Q_SIGNALS:
    void requestReceived(const RecordedRequest& request);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
