#include "api/Api.h"

#include <QCoro/QCoroNetworkReply>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Keeps nothing: the only cookie the site ever gets is the session cookie set by hand.
class NoCookies final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

struct LaterDeleter
{
    void operator()(QObject* o) const { o->deleteLater(); }
};

// What the watchers of one reply saw, read after it finished, and the body as it arrived.
struct ReplyState
{
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray body;
};

// How much of an answer may wait inside the network layer before it is read: the body is taken from there as
// it arrives, so it is held once, not once in the reply and again in a copy.
constexpr qint64 kReplyBufferBytes = 1024 * 1024;

// Appends what the reply holds to the body, growing the buffer at most to the limit and one byte beyond.
bool takeAvailable(QNetworkReply* reply, ReplyState& state, qint64 maxBytes)
{
    QByteArray& body = state.body;
    for (qint64 n = reply->bytesAvailable(); n > 0; n = reply->bytesAvailable()) {
        if (body.size() + n > maxBytes)
            return false;
        const qsizetype old = body.size();
        if (body.capacity() < old + n)
            body.reserve(qsizetype(std::min<qint64>(std::max<qint64>(old + n, qint64(old) * 2), maxBytes)));
        body.resize(old + qsizetype(n));
        const qint64 got = reply->read(body.data() + old, n);
        body.resize(old + qsizetype(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
    }
    return true;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const QString scheme = a.scheme().toLower();
    const int defaultPort = scheme == QStringLiteral("https") ? 443 : 80;
    return scheme == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort) == b.port(defaultPort) && !a.host().isEmpty();
}

// Network-layer failures (no usable HTTP answer), as opposed to HTTP statuses reported as errors.
bool isTransportError(QNetworkReply::NetworkError e)
{
    // 400 Bad Request arrives as ProtocolInvalidOperationError: it is an answer, not a broken connection.
    return (e != QNetworkReply::NoError && int(e) < 200) || e == QNetworkReply::ProtocolUnknownError ||
           e == QNetworkReply::ProtocolFailure;
}

QString decodeQueryComponent(QByteArray bytes)
{
    bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}

// The quotes and line breaks of a multipart name would end the header or the parameter early; they are
// percent-escaped as browsers do, and every other character travels as UTF-8.
QByteArray escapeDispositionValue(const QString& text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

QHttpPart textPart(const QString& name, const QString& value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"" + escapeDispositionValue(name) + '"');
    part.setBody(value.toUtf8());
    return part;
}

// A file to upload, read whole up to `limit`. The multipart writer trusts the size a file reports, and one whose
// length differs from it (a file under /proc reports 0) crashed it; bytes read first are what they are.
QByteArray readUpload(const QString& path, qint64 limit)
{
    // A folder or a pipe opens like a file on some systems and then reads nothing, or never ends.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw UnreadableFile(path);
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0)
            throw UnreadableFile(path);
        if (n == 0)
            break;
        if (bytes.size() + n > limit)
            throw UnreadableFile(path, true);
        bytes.append(buffer, n);
    }
    return bytes;
}

QHttpPart filePart(const QString& name, const QString& fileName)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"" + escapeDispositionValue(name) + "\"; filename=\"" +
                                                 escapeDispositionValue(fileName) + '"');
    part.setRawHeader("Content-Type", "application/octet-stream");
    return part;
}

} // namespace

ApiException::ApiException(int status, QString message)
    : m_status(status)
    , m_message(std::move(message))
    , m_what(m_message.toUtf8())
{}

BadAnswer::BadAnswer(int status)
    : m_status(status)
{}

UnreadableFile::UnreadableFile(QString path, bool tooLarge)
    : m_path(std::move(path))
    , m_tooLarge(tooLarge)
{}

ConnectionError::ConnectionError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_what(m_detail.toUtf8())
{}

Api::Api(QString base, QObject* parent)
    : QObject(parent)
    , m_base(std::move(base))
    , m_baseUrl(m_base)
    , m_nam(new QNetworkAccessManager(this))
{
    m_nam->setCookieJar(new NoCookies(m_nam));
}

Api::~Api()
{
    // Whoever starts a reply owns it: nothing may resume into a half-destroyed client.
    for (QNetworkReply* reply : std::as_const(m_pending)) {
        reply->disconnect();
        reply->abort();
    }
}

bool Api::isValidToken(const QString& token)
{
    if (token.isEmpty())
        return false;
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == ';' || u == ',')
            return false;
    }
    return true;
}

bool Api::isValidCookieName(const QString& name)
{
    if (name.isEmpty())
        return false;
    static const QString extra = QStringLiteral("!#$%&'*+-.^_`|~");
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool alnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!alnum && !extra.contains(c))
            return false;
    }
    return true;
}

bool Api::setToken(std::optional<QString> token)
{
    if (token && !isValidToken(*token))
        return false;
    m_token = std::move(token);
    return true;
}

bool Api::setCookieName(const QString& name)
{
    if (!isValidCookieName(name))
        return false;
    m_cookieName = name;
    return true;
}

QString Api::abs(const QString& path) const
{
    if (path.isEmpty())
        return {};
    if (path.startsWith(QStringLiteral("http://")) || path.startsWith(QStringLiteral("https://")))
        return path;
    if (path.startsWith(u'/'))
        return m_base + path;
    return m_base + u'/' + path;
}

QByteArray Api::encodeComponent(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char ch : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

QByteArray Api::encodePairs(const FormPairs& pairs)
{
    QByteArray out;
    for (const FormPair& p : pairs) {
        if (!out.isEmpty())
            out += '&';
        out += encodeComponent(p.key) + '=' + encodeComponent(p.value);
    }
    return out;
}

QByteArray Api::encodeFields(const Fields& fields)
{
    FormPairs pairs;
    for (const auto& [k, v] : fields)
        pairs.append({k, v});
    return encodePairs(pairs);
}

QUrl Api::uri(const QString& path, const Fields& query) const
{
    const QString address = abs(path);
    QUrl url(address);
    Fields entries;
    const QByteArray own = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray& item : own.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype eq = item.indexOf('=');
        entries.set(decodeQueryComponent(eq < 0 ? item : item.left(eq)),
                    decodeQueryComponent(eq < 0 ? QByteArray() : item.mid(eq + 1)));
    }
    entries.merge(query);
    FormPairs kept;
    for (const auto& [k, v] : entries) {
        if (!v.isEmpty())
            kept.append({k, v});
    }
    if (kept.isEmpty())
        return url;
    url.setQuery(QString::fromLatin1(encodePairs(kept)), QUrl::StrictMode);
    return url;
}

QNetworkRequest Api::request(const QUrl& url, const QByteArray& accept) const
{
    // The token is read now: a request built before a sign-in or sign-out carries the values of this moment.
    return request(url, accept, m_token);
}

QNetworkRequest Api::request(const QUrl& url, const QByteArray& accept, const std::optional<QString>& token) const
{
    QNetworkRequest req(url);
    req.setRawHeader("Accept", accept);
    req.setRawHeader("X-Vexo-App", "1");
    if (token && isValidToken(*token) && sameOrigin(url, m_baseUrl))
        req.setRawHeader("Cookie", m_cookieName.toUtf8() + '=' + token->toUtf8());
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return req;
}

Json Api::decode(int status, const QByteArray& body, Expect expect)
{
    Json object = Json::object();
    bool isObject = false;
    if (Result<Json> parsed = json::parse(body); parsed.ok() && parsed->is_object()) {
        object = std::move(parsed).value();
        isObject = true;
    }
    if (status < 400) {
        // A redirect is never the answer itself, whatever its body says.
        if (expect == Expect::JsonObject && (status >= 300 || !isObject))
            throw BadAnswer(status);
        return object;
    }
    QString message;
    if (const Json* error = json::member(object, "error"))
        message = json::textForm(*error);
    else if (const Json* detail = json::member(object, "detail"))
        message = json::textForm(*detail);
    else
        message = QStringLiteral("Something went wrong (") + QString::number(status) + QStringLiteral(").");
    throw ApiException(status, message);
}

QCoro::Task<Api::Answer> Api::send(QNetworkRequest req, QByteArray verb, QByteArray body, QHttpMultiPart* multipart,
                                   Transfer kind, std::optional<qint64> maxBytesGiven)
{
    const auto limit = kind == Transfer::Call ? m_limits.requestTimeout : m_limits.transferTimeout;
    const qint64 maxBytes = maxBytesGiven                ? *maxBytesGiven
                            : kind == Transfer::Download ? m_limits.maxDownloadBytes
                                                         : m_limits.maxAnswerBytes;
    const QUrl origin = req.url();
    QElapsedTimer clock;
    clock.start();
    for (int hop = 0;; ++hop) {
        const auto left = limit - std::chrono::milliseconds(clock.elapsed());
        if (left <= std::chrono::milliseconds(0))
            throw ConnectionError(ConnectionError::Kind::TimedOut, QStringLiteral("no answer in time"));
        Answer answer = co_await exchange(req, verb, body, std::exchange(multipart, nullptr), left, maxBytes);
        const int s = answer.status;
        const bool redirect = (s == 301 || s == 302 || s == 303 || s == 307 || s == 308) && !answer.location.isEmpty();
        // A download must see its redirects; a post is answered by its redirect, never sent on or turned into a
        // GET, so a form that was not taken cannot pass for one that was.
        if (!redirect || kind != Transfer::Call || verb != "GET")
            co_return answer;
        const QUrl target = req.url().resolved(QUrl::fromEncoded(answer.location));
        // Never elsewhere: the session cookie would follow. The 3xx then stands as the answer.
        if (!sameOrigin(origin, target))
            co_return answer;
        if (hop >= m_limits.maxRedirects)
            throw ConnectionError(ConnectionError::Kind::Redirects, QStringLiteral("too many redirects"));
        req.setUrl(target);
    }
}

QCoro::Task<Api::Answer> Api::exchange(QNetworkRequest req, QByteArray verb, QByteArray body, QHttpMultiPart* multipart,
                                       std::chrono::milliseconds timeout, qint64 maxBytes)
{
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = nullptr;
    if (multipart)
        reply = m_nam->post(req, multipart);
    else if (verb == "GET")
        reply = m_nam->get(req);
    else
        reply = m_nam->sendCustomRequest(req, verb, body);
    if (multipart)
        multipart->setParent(reply);
    const std::unique_ptr<QNetworkReply, LaterDeleter> owned(reply);
    m_pending.insert(reply);

    reply->setReadBufferSize(kReplyBufferBytes);

    auto state = std::make_shared<ReplyState>();
    QTimer::singleShot(timeout, reply, [reply, state] {
        state->timedOut = true;
        reply->abort();
    });
    const auto tooLarge = [reply, state] {
        state->tooLarge = true;
        state->body = QByteArray();
        reply->abort();
    };
    connect(reply, &QNetworkReply::downloadProgress, reply, [state, maxBytes, tooLarge](qint64 got, qint64 total) {
        if (!state->tooLarge && (got > maxBytes || total > maxBytes))
            tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, state, maxBytes, tooLarge] {
        if (state->tooLarge)
            return;
        if (state->body.isEmpty()) {
            // An announced size is allocated once; a body that goes beyond it still grows, within the limit.
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (announced > 0 && announced <= maxBytes)
                state->body.reserve(qsizetype(announced));
        }
        // Run from the network's signals, where no exception may pass: running out of memory ends the answer.
        bool kept = false;
        try {
            kept = takeAvailable(reply, *state, maxBytes);
        } catch (...) {
        }
        if (!kept)
            tooLarge();
    });

    co_await reply;
    m_pending.remove(reply);

    if (state->timedOut)
        throw ConnectionError(ConnectionError::Kind::TimedOut, QStringLiteral("no answer in time"));
    if (state->tooLarge)
        throw ConnectionError(ConnectionError::Kind::TooLarge, QStringLiteral("answer too large"));
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(error) || !status.isValid()) {
        const bool unreachable = error == QNetworkReply::ConnectionRefusedError ||
                                 error == QNetworkReply::HostNotFoundError || !status.isValid();
        throw ConnectionError(unreachable ? ConnectionError::Kind::Unreachable : ConnectionError::Kind::Broken,
                              reply->errorString());
    }
    if (!takeAvailable(reply, *state, maxBytes))
        throw ConnectionError(ConnectionError::Kind::TooLarge, QStringLiteral("answer too large"));
    co_return Answer{status.toInt(), std::exchange(state->body, {}), reply->rawHeader("Content-Type"),
                     reply->rawHeader("Location")};
}

QCoro::Task<Json> Api::get(QString path, Fields query, Expect expect)
{
    const Answer a = co_await send(request(uri(path, query), "application/json"), "GET", {}, nullptr, Transfer::Call);
    co_return decode(a.status, a.body, expect);
}

QCoro::Task<Json> Api::postForm(QString path, Fields fields)
{
    QNetworkRequest req = request(uri(path, {}), "application/json");
    req.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    const Answer a = co_await send(req, "POST", encodeFields(fields), nullptr, Transfer::Call);
    co_return decode(a.status, a.body, Expect::JsonObject);
}

QCoro::Task<Json> Api::postJson(QString path, Json body, Expect expect)
{
    QNetworkRequest req = request(uri(path, {}), "application/json");
    req.setRawHeader("Content-Type", "application/json");
    const Answer a = co_await send(req, "POST", json::dumpBytes(body), nullptr, Transfer::Call);
    co_return decode(a.status, a.body, expect);
}

void Api::postJsonAndForget(const QString& path, const Json& body, const std::optional<QString>& token,
                            std::chrono::milliseconds timeout)
{
    QNetworkRequest req = request(uri(path, {}), "application/json", token);
    req.setRawHeader("Content-Type", "application/json");
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // No coroutine waits on it, so none is left behind when the client goes first; the reply belongs to the
    // network manager, which ends it with the client.
    QNetworkReply* reply = m_nam->sendCustomRequest(req, "POST", json::dumpBytes(body));
    m_pending.insert(reply);
    QTimer::singleShot(timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        m_pending.remove(reply);
        reply->deleteLater();
    });
}

QCoro::Task<Json> Api::postPairs(QString path, FormPairs pairs)
{
    QNetworkRequest req = request(uri(path, {}), "application/json");
    req.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    const Answer a = co_await send(req, "POST", encodePairs(pairs), nullptr, Transfer::Call);
    co_return decode(a.status, a.body, Expect::JsonObject);
}

QCoro::Task<Json> Api::getPairs(FormPairs pairs)
{
    const QUrl url = QUrl::fromEncoded(abs(QStringLiteral("/api/v1/health/menu")).toUtf8() + '?' + encodePairs(pairs));
    const Answer a = co_await send(request(url, "application/json"), "GET", {}, nullptr, Transfer::Call);
    co_return decode(a.status, a.body);
}

QCoro::Task<FetchedBytes> Api::getBytes(QString path, std::optional<qint64> maxBytes)
{
    const Answer a = co_await send(request(uri(path, {}), "*/*"), "GET", {}, nullptr, Transfer::Download, maxBytes);
    if (a.status >= 400)
        decode(a.status, a.body); // raises with the server's message
    if (a.status >= 300)
        throw ApiException(401, QStringLiteral("Sign in again."));
    co_return FetchedBytes{a.body, a.contentType.isEmpty() ? QStringLiteral("application/octet-stream")
                                                           : QString::fromLatin1(a.contentType)};
}

QCoro::Task<Json> Api::upload(QString path, Fields fields, UploadFiles files, Expect expect)
{
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : fields)
        multipart->append(textPart(name, value));
    for (const auto& [name, file] : files) {
        if (!file.bytes && !file.path)
            continue;
        if (file.bytes && file.bytes->size() > m_limits.maxUploadBytes)
            throw UnreadableFile(file.name, true);
        QHttpPart part = filePart(name, file.name);
        part.setBody(file.bytes ? *file.bytes : readUpload(*file.path, m_limits.maxUploadBytes));
        multipart->append(part);
    }
    const Answer a =
        co_await send(request(uri(path, {}), "application/json"), "POST", {}, multipart.release(), Transfer::Upload);
    co_return decode(a.status, a.body, expect);
}
