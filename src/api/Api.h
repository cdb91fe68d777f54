#pragma once

#include "api/Fields.h"
#include "utils/Json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <optional>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The site answered with a status of 400 or more (or a download was redirected): the status and the text
// to show, the server's own words where it gave some.
class ApiException final : public std::exception
{
public:
    ApiException(int status, QString message);
    int status() const { return m_status; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_status;
    QString m_message;
    QByteArray m_what;
};

// No usable answer came back: the connection was refused or broke, the answer was cut short, too large or
// too slow, or redirects went round in circles. Callers show their own network text for it.
class ConnectionError final : public std::exception
{
public:
    enum class Kind { Unreachable, Broken, TimedOut, TooLarge, Redirects };

    ConnectionError(Kind kind, QString detail);
    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_detail;
    QByteArray m_what;
};

// A call that needed a JSON object got something else below status 400: a redirect, HTML, a list, or text that
// is not UTF-8. For a form post it means the change was not made; for a sign-in, nobody is signed in.
class BadAnswer final : public std::exception
{
public:
    explicit BadAnswer(int status);
    int status() const { return m_status; }
    const char* what() const noexcept override { return "the answer is not a JSON object"; }

private:
    int m_status;
};

// A file chosen for upload could not be read, or is larger than an upload may be; nothing was sent.
class UnreadableFile final : public std::exception
{
public:
    explicit UnreadableFile(QString path, bool tooLarge = false);
    const QString& path() const { return m_path; }
    bool tooLarge() const { return m_tooLarge; }
    const char* what() const noexcept override { return "the file to upload cannot be read"; }

private:
    QString m_path;
    bool m_tooLarge;
};

// A file chosen for upload: its name and exactly one of its path or its bytes.
struct UploadFile
{
    QString name;
    std::optional<QString> path;
    std::optional<QByteArray> bytes;
};

// File parts of an upload, by part name, in order.
using UploadFiles = QList<QPair<QString, UploadFile>>;

// The answer of a download.
struct FetchedBytes
{
    QByteArray bytes;
    QString contentType;
};

// The one client of the site: builds addresses from the base address, adds the common headers and the
// session cookie, and turns every answer into a JSON object, an ApiException or a ConnectionError.
//
// Below status 400 an answer that is not a JSON object reads as an empty object, except where the call expects
// one (form posts always; sign-in and other calls on request): there it raises BadAnswer. Only GET requests
// follow redirects, and only on the origin they started from; a redirected post is an answer like any other.
//
// The session cookie goes only to the site's own scheme, host and port; the network manager keeps no
// cookies of its own, so nothing the server sets is ever sent back. Every request has a total time-out and
// a size limit on its answer.
class Api final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Api)

public:
    // What a call accepts as its answer below status 400.
    enum class Expect { AnyAnswer, JsonObject };

    struct Limits
    {
        std::chrono::milliseconds requestTimeout{60'000};   // JSON requests, start to last byte
        std::chrono::milliseconds transferTimeout{600'000}; // downloads and uploads
        qint64 maxAnswerBytes = 16 * 1024 * 1024;           // a JSON answer
        qint64 maxDownloadBytes = 256 * 1024 * 1024;        // a document download
        qint64 maxUploadBytes = 50 * 1024 * 1024;           // one file of an upload
        int maxRedirects = 10;
    };

    static QString defaultCookieName() { return QStringLiteral("vexo_session"); }

    // `base`: scheme and host (and port), no trailing slash.
    explicit Api(QString base, QObject* parent = nullptr);
    ~Api() override;

    const QString& base() const { return m_base; }

    const std::optional<QString>& token() const { return m_token; }
    // False, and nothing changed, for a token that cannot travel in a cookie header.
    bool setToken(std::optional<QString> token);
    const QString& cookieName() const { return m_cookieName; }
    // False, and nothing changed, for a name that is not a plain header token.
    bool setCookieName(const QString& name);
    static bool isValidToken(const QString& token);
    static bool isValidCookieName(const QString& name);

    const Limits& limits() const { return m_limits; }
    void setLimits(const Limits& limits) { m_limits = limits; }

    // Requests started and not yet finished.
    int pending() const { return int(m_pending.size()); }

    // An empty path stays empty; an absolute http(s) address is kept; any other path is joined to the base
    // with exactly one slash.
    QString abs(const QString& path) const;

    QCoro::Task<Json> get(QString path, Fields query = {}, Expect expect = Expect::AnyAnswer);
    // Form posts: an answer that is not a JSON object raises BadAnswer.
    QCoro::Task<Json> postForm(QString path, Fields fields);
    QCoro::Task<Json> postPairs(QString path, FormPairs pairs);
    QCoro::Task<Json> postJson(QString path, Json body, Expect expect = Expect::AnyAnswer);
    // Posts the body as postJson does, with the given session token (none: no cookie) in place of the current
    // one, and forgets it: nobody waits for the answer, and the request is given up after `timeout`. For telling
    // the site about a session already forgotten here.
    void postJsonAndForget(const QString& path, const Json& body, const std::optional<QString>& token,
                           std::chrono::milliseconds timeout);
    // GET of the menu page with pairs that may repeat and may be empty.
    QCoro::Task<Json> getPairs(FormPairs pairs);
    // Redirects are not followed: a 3xx means the session is gone (ApiException 401, "Sign in again."). The
    // body is collected as it arrives and never held twice, so memory stays within the download limit; a given
    // maxBytes replaces that limit for this one request.
    QCoro::Task<FetchedBytes> getBytes(QString path, std::optional<qint64> maxBytes = std::nullopt);
    // Every file part is read whole first, up to the upload limit, and its bytes are sent: a file whose reported
    // size is not its length (one under /proc, one still growing) is sent as it reads. A file that cannot be
    // read, or that is larger than the limit, raises UnreadableFile before anything is sent.
    QCoro::Task<Json> upload(QString path, Fields fields, UploadFiles files, Expect expect = Expect::AnyAnswer);

    // Query-component encoding: UTF-8; letters, digits and "-._~" kept; a blank as "+"; the rest %XX.
    static QByteArray encodeComponent(const QString& text);
    // key=value pairs in order, joined by "&".
    static QByteArray encodePairs(const FormPairs& pairs);
    static QByteArray encodeFields(const Fields& fields);

private:
    enum class Transfer { Call, Download, Upload };
    struct Answer
    {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
        QByteArray location;
    };

    QNetworkRequest request(const QUrl& url, const QByteArray& accept) const;
    QNetworkRequest request(const QUrl& url, const QByteArray& accept, const std::optional<QString>& token) const;
    QUrl uri(const QString& path, const Fields& query) const;
    // One request with its redirects: followed only on the origin it started from, within the limits.
    QCoro::Task<Answer> send(QNetworkRequest req, QByteArray verb, QByteArray body, QHttpMultiPart* multipart,
                             Transfer kind, std::optional<qint64> maxBytes = std::nullopt);
    // One request and its one answer, redirects not followed.
    QCoro::Task<Answer> exchange(QNetworkRequest req, QByteArray verb, QByteArray body, QHttpMultiPart* multipart,
                                 std::chrono::milliseconds timeout, qint64 maxBytes);
    static Json decode(int status, const QByteArray& body, Expect expect = Expect::AnyAnswer);

    QString m_base;
    QUrl m_baseUrl;
    std::optional<QString> m_token;
    QString m_cookieName = defaultCookieName();
    Limits m_limits;
    QNetworkAccessManager* m_nam = nullptr;
    QSet<QNetworkReply*> m_pending;
};
