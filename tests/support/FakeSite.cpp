/*
 * An in-process HTTP/1.x server on the loopback address that answers from scripted routes and
 * remembers what it was asked. Bytes from a socket gather in its Connection until parseRequest()
 * yields a whole request; that request is then recorded, matched by answerFor(), announced through
 * requestReceived, and answered, delayed or held as the FakeResponse says. The FakeResponse
 * builders only fill in fields, which Impl::onData() and Impl::send() act on. Sockets and timers
 * drive the work through signals, so an event loop has to run in the site's thread;
 * waitForRequests() runs one itself.
 */
#include "support/FakeSite.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace {

// Requests larger than this are refused; no test needs more, and a runaway client cannot fill the memory.
constexpr qsizetype kMaxRequestBytes = 64 * 1024 * 1024;

// The plus signs are replaced before percent-decoding, so an encoded plus survives: with
// plusIsBlank, "a+b%2Bc" becomes "a b+c". Paths are decoded without it, because a plus is an
// ordinary character there.
QString decodeComponent(QByteArray bytes, bool plusIsBlank)
{
    if (plusIsBlank)
        bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}

// Splits first and decodes each piece afterwards, so an encoded & or = inside a value does not
// split it. Only the first = separates: "a=1&&b&k=x=y" gives (a, 1), (b, empty) and (k, x=y), with
// the empty item skipped. Order and repeated keys are kept.
QList<QPair<QString, QString>> decodePairs(const QByteArray& text)
{
    QList<QPair<QString, QString>> out;
    if (text.isEmpty())
        return out;
    for (const QByteArray& item : text.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype eq = item.indexOf('=');
        const QByteArray key = eq < 0 ? item : item.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
        out.append({decodeComponent(key, true), decodeComponent(value, true)});
    }
    return out;
}

// Returns the first match, ignoring case. An absent header and one with an empty value look the
// same here; hasHeader() tells them apart.
QByteArray headerOf(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& [k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

// A parameter of a header value such as `form-data; name="a"; filename="b"` or `multipart/...; boundary=x`.
// A quoted value ends at the first quote not preceded by a backslash; only the enclosing quotes are removed.
QByteArray headerParam(const QByteArray& value, const QByteArray& param)
{
    qsizetype i = value.indexOf(';');
    while (i >= 0 && i < value.size()) {
        ++i;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        // Each turn reads one name=value pair, starting just after a semicolon, and leaves j on
        // the next semicolon or at -1 when there is none. The text before the first semicolon,
        // such as form-data, is never looked at as a parameter.
        const qsizetype eq = value.indexOf('=', i);
        if (eq < 0)
            return {};
        const QByteArray name = value.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        QByteArray v;
        if (j < value.size() && value[j] == '"') {
            ++j;
            const qsizetype start = j;
            while (j < value.size() && !(value[j] == '"' && value[j - 1] != '\\'))
                ++j;
            v = value.mid(start, j - start);
            // The search for the next semicolon starts at the closing quote, so one inside a
            // quoted value, as in filename="a;b", does not end the parameter.
            j = value.indexOf(';', j);
        } else {
            const qsizetype end = value.indexOf(';', j);
            v = value.mid(j, end < 0 ? -1 : end - j).trimmed();
            j = end;
        }
        if (name.compare(param, Qt::CaseInsensitive) == 0)
            return v;
        if (j < 0)
            return {};
        i = j;
    }
    return {};
}

QList<QPair<QByteArray, QByteArray>> parseHeaderLines(const QByteArray& block)
{
    QList<QPair<QByteArray, QByteArray>> out;
    for (const QByteArray& line : block.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (l.isEmpty())
            continue;
        const qsizetype colon = l.indexOf(':');
        if (colon <= 0)
            continue;
        out.append({l.left(colon), l.mid(colon + 1).trimmed()});
    }
    return out;
}

QList<RecordedRequest::Part> parseMultipart(const QByteArray& body, const QByteArray& boundary)
{
    QList<RecordedRequest::Part> parts;
    // With no boundary the delimiter would be a bare "--", which could match anywhere in the data.
    if (boundary.isEmpty())
        return parts;
    const QByteArray delim = "--" + boundary;
    qsizetype pos = body.indexOf(delim);
    while (pos >= 0) {
        pos += delim.size();
        if (body.mid(pos, 2) == "--")
            break; // the closing delimiter
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        // The line break before a delimiter belongs to the delimiter, so it is searched for
        // together with it and stays out of the part's data. A last part with no delimiter after
        // it is dropped.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delim), pos);
        if (next < 0)
            break;
        const QByteArray whole = body.mid(pos, next - pos);
        const qsizetype split = whole.indexOf("\r\n\r\n");
        RecordedRequest::Part part;
        if (split < 0) {
            part.headers = parseHeaderLines(whole);
        } else {
            part.headers = parseHeaderLines(whole.left(split));
            part.data = whole.mid(split + 4);
        }
        part.disposition = headerOf(part.headers, "Content-Disposition");
        part.name = headerParam(part.disposition, "name");
        part.filename = headerParam(part.disposition, "filename");
        part.contentType = headerOf(part.headers, "Content-Type");
        parts.append(part);
        // Steps over the line break only, so pos stands on the next delimiter and the loop's start
        // can skip it. With boundary x and the body "--x\r\nA: 1\r\n\r\nhi\r\n--x--", the part
        // spans 5 to 14, next is 15 and pos becomes 17; after the delimiter comes "--", which ends
        // the loop with one part holding "hi".
        pos = next + 2;
    }
    return parts;
}

QByteArray reasonOf(int status)
{
    static const std::map<int, const char*> reasons = {
        {200, "OK"},
        {201, "Created"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {413, "Payload Too Large"},
        {422, "Unprocessable Entity"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
    };
    const auto it = reasons.find(status);
    // A status outside the table still gets a reason word, so a test may answer with any number.
    return it == reasons.end() ? QByteArray("Status") : QByteArray(it->second);
}

struct Route
{
    QByteArray method;
    QString path;
    FakeSite::Handler handler;
    bool prefix = false; // matches every path that starts with `path`

    bool matches(const QString& p) const { return prefix ? p.startsWith(path) : p == path; }
};

// Where a request stands while its bytes arrive.
struct Connection
{
    QByteArray buffer;
    // Set once a request has been parsed or refused, before it is answered, so later bytes on the
    // same socket cannot start a second answer.
    bool answered = false;
};

// Incomplete means wait for more bytes and parse again from the start; Bad is answered with 400
// and is not recorded.
enum class Parse { Incomplete, Complete, Bad };

// Parses one whole request from the front of `buffer`.
Parse parseRequest(const QByteArray& buffer, RecordedRequest& req)
{
    // Nothing is carried over between calls: on Incomplete, req may be partly filled, and onData()
    // throws it away and passes a fresh one when more bytes arrive.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return buffer.size() > kMaxRequestBytes ? Parse::Bad : Parse::Incomplete;
    const QByteArray head = buffer.left(headEnd);
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QByteArray requestLine = lineEnd < 0 ? head : head.left(lineEnd);
    const QList<QByteArray> words = requestLine.split(' ');
    if (words.size() != 3 || !words[2].startsWith("HTTP/1."))
        return Parse::Bad;
    req.method = words[0];
    req.rawPath = words[1];
    const qsizetype q = req.rawPath.indexOf('?');
    req.rawQuery = q < 0 ? QByteArray() : req.rawPath.mid(q + 1);
    // The query is cut off before decoding, so an encoded question mark stays in the path:
    // "/a%3Fb?c=1" gives the path "/a?b" and the raw query "c=1". Routes are compared with this
    // decoded path, while rawPath keeps the target as it was sent.
    req.path = decodeComponent(q < 0 ? req.rawPath : req.rawPath.left(q), false);
    req.query = decodePairs(req.rawQuery);
    req.headers = parseHeaderLines(lineEnd < 0 ? QByteArray() : head.mid(lineEnd + 2));

    const qsizetype bodyStart = headEnd + 4;
    if (headerOf(req.headers, "Transfer-Encoding").toLower().contains("chunked")) {
        QByteArray body;
        qsizetype pos = bodyStart;
        for (;;) {
            const qsizetype sizeEnd = buffer.indexOf("\r\n", pos);
            if (sizeEnd < 0)
                return Parse::Incomplete;
            QByteArray sizeText = buffer.mid(pos, sizeEnd - pos);
            if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
                sizeText.truncate(semi);
            bool ok = false;
            const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
            // Checking the size here also keeps the sum pos + size + 2 below from overflowing on a
            // huge number.
            if (!ok || size < 0 || size > kMaxRequestBytes)
                return Parse::Bad;
            pos = sizeEnd + 2;
            if (size == 0) {
                // Trailers, if any, end with an empty line.
                if (buffer.indexOf("\r\n", pos) < 0)
                    return Parse::Incomplete;
                break;
            }
            // A chunk counts only when its data and the line break after it are both there. For
            // "4\r\nWiki\r\n0\r\n\r\n" the size line gives 4, six more bytes are needed, "Wiki" is
            // added and pos lands on the "0" that ends the body.
            if (buffer.size() < pos + size + 2)
                return Parse::Incomplete;
            body += buffer.mid(pos, size);
            pos += size + 2;
        }
        req.body = body;
    } else {
        const QByteArray lengthText = headerOf(req.headers, "Content-Length");
        // Without a Content-Length the body is taken as empty, so the request is complete as soon
        // as its head is. Bytes beyond the stated length are left out of the body.
        qlonglong length = 0;
        if (!lengthText.isEmpty()) {
            bool ok = false;
            length = lengthText.toLongLong(&ok);
            if (!ok || length < 0 || length > kMaxRequestBytes)
                return Parse::Bad;
        }
        if (buffer.size() - bodyStart < length)
            return Parse::Incomplete;
        req.body = buffer.mid(bodyStart, length);
    }

    // form and parts are filled only for their own content type, and the raw body is kept in
    // either case. The type is compared without its parameters, so "; charset=utf-8" after it does
    // no harm.
    const QByteArray contentType = headerOf(req.headers, "Content-Type");
    const qsizetype semi = contentType.indexOf(';');
    const QByteArray mime = (semi < 0 ? contentType : contentType.left(semi)).trimmed().toLower();
    if (mime == "application/x-www-form-urlencoded")
        req.form = decodePairs(req.body);
    else if (mime == "multipart/form-data")
        req.parts = parseMultipart(req.body, headerParam(contentType, "boundary"));
    return Parse::Complete;
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    return headerOf(headers, name);
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Gives the first value for the key; a missing key and an empty value both come back as an empty
// string.
QString RecordedRequest::formValue(const QString& key) const
{
    for (const auto& [k, v] : form) {
        if (k == key)
            return v;
    }
    return {};
}

QString RecordedRequest::queryValue(const QString& key) const
{
    for (const auto& [k, v] : query) {
        if (k == key)
            return v;
    }
    return {};
}

// The pointer leads into this request's own list, so it is valid only while the request lives and
// its parts are unchanged. Unlike header names, part names are compared with case.
const RecordedRequest::Part* RecordedRequest::part(const QByteArray& name) const
{
    for (const Part& p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

FakeResponse FakeResponse::json(const QByteArray& body, int status)
{
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    return r;
}

FakeResponse FakeResponse::html(const QByteArray& body, int status)
{
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.headers.append({QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")});
    return r;
}

FakeResponse FakeResponse::bytes(const QByteArray& body, const QByteArray& contentType, int status)
{
    FakeResponse r;
    r.status = status;
    r.body = body;
    if (!contentType.isEmpty())
        r.headers.append({QByteArray("Content-Type"), contentType});
    return r;
}

FakeResponse FakeResponse::redirect(const QByteArray& location, int status)
{
    FakeResponse r;
    r.status = status;
    r.headers.append({QByteArray("Location"), location});
    return r;
}

// Only records where to cut. The full body is kept because send() takes the announced length from
// it, and it is that mismatch which lets a client notice the cut.
FakeResponse FakeResponse::truncated(const QByteArray& body, qsizetype sentBytes, int status)
{
    FakeResponse r = json(body, status);
    r.mode = Mode::Truncate;
    r.truncateAt = sentBytes;
    return r;
}

FakeResponse FakeResponse::stream(qint64 totalBytes, const QByteArray& pattern, const QByteArray& contentType)
{
    FakeResponse r;
    // An empty pattern would keep the loop in Impl::stream() that builds the chunk from ever
    // ending, so a blank stands in for it.
    r.body = pattern.isEmpty() ? QByteArray(" ") : pattern;
    r.streamBytes = totalBytes;
    r.headers.append({QByteArray("Content-Type"), contentType});
    return r;
}

FakeResponse FakeResponse::drop()
{
    FakeResponse r;
    r.mode = Mode::Drop;
    return r;
}

FakeResponse FakeResponse::hang()
{
    FakeResponse r;
    r.mode = Mode::Hang;
    return r;
}

// Adds a header without replacing one of the same name, so a second Content-Type goes out beside
// the first. Like drip() and after(), it returns the object itself; when chained on a temporary,
// copy the result rather than keep the reference.
FakeResponse& FakeResponse::withHeader(const QByteArray& name, const QByteArray& value)
{
    headers.append({name, value});
    return *this;
}

FakeResponse& FakeResponse::drip(qsizetype bytes, int everyMs)
{
    dripBytes = bytes;
    dripMs = everyMs;
    return *this;
}

FakeResponse& FakeResponse::after(int ms)
{
    delayMs = ms;
    return *this;
}

struct FakeSite::Impl
{
    FakeSite* q = nullptr;
    QTcpServer server;
    QList<Route> routes;
    QList<RecordedRequest> requests;
    std::map<QTcpSocket*, Connection> connections;
    QList<QPointer<QTcpSocket>> held;
    qint64 streamed = 0;

    void accept()
    {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // drained each time.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connections[socket] = Connection{};
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] { forget(socket); });
        }
    }

    void forget(QTcpSocket* socket)
    {
        connections.erase(socket);
        // This runs inside the socket's own disconnected signal, so the socket must not be deleted
        // until control is back in the event loop.
        socket->deleteLater();
    }

    void onData(QTcpSocket* socket)
    {
        auto it = connections.find(socket);
        if (it == connections.end())
            return;
        Connection& conn = it->second;
        conn.buffer += socket->readAll();
        if (conn.answered)
            return; // one request per connection; anything after it is ignored
        RecordedRequest req;
        const Parse state = parseRequest(conn.buffer, req);
        if (state == Parse::Incomplete)
            return;
        conn.answered = true;
        if (state == Parse::Bad) {
            FakeResponse bad = FakeResponse::json(R"({"detail":"Bad request"})", 400);
            send(socket, bad);
            return;
        }
        // Recorded before the handler runs, so a handler that reads requests() or count() finds
        // its own request included.
        requests.append(req);
        const FakeResponse answer = answerFor(req);
        // The signal may start more requests; the route table was read first.
        Q_EMIT q->requestReceived(req);
        // Tested before the delay, so after() has no effect on a hanging answer. The socket stays
        // open in held until releaseHeld() answers it, the client leaves or the site is destroyed.
        if (answer.mode == FakeResponse::Mode::Hang) {
            held.append(socket);
            return;
        }
        if (answer.delayMs > 0) {
            QPointer<QTcpSocket> guard(socket);
            // The socket is the timer's context, so the delayed answer is dropped if the client
            // has gone and the socket was deleted in the meantime.
            QTimer::singleShot(answer.delayMs, socket, [this, guard, answer] {
                if (guard)
                    send(guard, answer);
            });
        } else {
            send(socket, answer);
        }
    }

    FakeResponse answerFor(const RecordedRequest& req) const
    {
        const Route* any = nullptr;
        // The newest route with the exact method wins, even over a "*" route added after it. With
        // GET /a added first and * /a second, a GET still reaches the first and a POST the second.
        // The handler runs from inside the route list, so it must not add routes itself.
        for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
            if (!it->matches(req.path))
                continue;
            if (it->method == req.method)
                return it->handler(req);
            if (it->method == "*" && !any)
                any = &*it;
        }
        if (any)
            return any->handler(req);
        return FakeResponse::json(R"({"detail":"Not found"})", 404);
    }

    void send(QTcpSocket* socket, const FakeResponse& answer)
    {
        // The checks below are ordered and the first that applies decides: drop, stream, stall,
        // drip, then truncated or plain. A dripped answer therefore sends its whole body even if
        // it is also marked to be truncated.
        if (answer.mode == FakeResponse::Mode::Drop) {
            socket->abort();
            return;
        }
        const bool streaming = answer.streamBytes >= 0;
        const qint64 length = streaming ? answer.streamBytes : answer.body.size();
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonOf(answer.status) + "\r\n";
        for (const auto& [name, value] : answer.headers)
            out += name + ": " + value + "\r\n";
        // When no length is announced, the close of the connection is what marks the end of the
        // body.
        if (answer.announceLength)
            out += "Content-Length: " + QByteArray::number(length) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (streaming) {
            socket->write(out);
            stream(socket, answer.body, answer.streamBytes);
            return;
        }
        // Sends the first part and returns without closing, so the client is left waiting for the
        // rest on an open connection.
        if (answer.mode == FakeResponse::Mode::Stall) {
            socket->write(out + answer.body.left(answer.truncateAt));
            return;
        }
        if (answer.dripMs > 0 && answer.dripBytes > 0) {
            socket->write(out);
            drip(socket, answer.body, answer.dripBytes, answer.dripMs);
            return;
        }
        // At least one byte is held back whatever truncateAt says: for a 10-byte body, 50 is cut
        // to 9. An empty body gives -1, which is raised to 0.
        if (answer.mode == FakeResponse::Mode::Truncate)
            out += answer.body.left(std::max<qsizetype>(0, std::min(answer.truncateAt, answer.body.size() - 1)));
        else
            out += answer.body;
        socket->write(out);
        // Waits for the bytes to leave, then closes; the client sees the end of the stream.
        socket->disconnectFromHost();
    }

    // The first piece goes out after one interval, not at once. A 10-byte body in pieces of 4
    // leaves as 4, 4 and 2 bytes; the third tick brings the count to 12, which is past the end, so
    // it closes. The timer is a child of the socket and dies with it.
    void drip(QTcpSocket* socket, const QByteArray& body, qsizetype piece, int everyMs)
    {
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, body, piece, sent] {
            const QByteArray next = body.mid(*sent, piece);
            if (const qint64 n = socket->write(next); n > 0)
                streamed += n;
            *sent += piece;
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(everyMs);
    }

    // Keeps a little ahead of what the client reads, so the body never sits in memory whole.
    void stream(QTcpSocket* socket, const QByteArray& pattern, qint64 total)
    {
        // The chunk is made of whole patterns, so chunks written one after another continue the
        // pattern without a seam. A 5-byte pattern gives 65540 bytes, and only the last write may
        // cut it short.
        QByteArray chunk;
        while (chunk.size() < 64 * 1024)
            chunk += pattern;
        // Shared because fill is copied into the bytesWritten connection below; that copy and the
        // direct call must count down the same number.
        auto left = std::make_shared<qint64>(total);
        auto fill = [socket, chunk, left] {
            while (*left > 0 && socket->bytesToWrite() < 256 * 1024) {
                const qint64 n = std::min<qint64>(*left, chunk.size());
                socket->write(chunk.constData(), n);
                *left -= n;
            }
            // Zero becomes -1 so that the bytesWritten signals still to come, as the buffer
            // empties, do not close the socket again. A total of 0 closes it on the first call.
            if (*left == 0) {
                *left = -1;
                socket->disconnectFromHost();
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, fill](qint64 n) {
            streamed += n;
            fill();
        });
        fill();
    }
};

FakeSite::FakeSite(QObject* parent)
    : FakeSite(0, parent)
{
    // Port 0 lets the system pick a free port, which port() and baseUrl() then report. Failure
    // ends the process here, whereas the constructor taking a port leaves it to the caller to
    // check isListening().
    if (!isListening())
        qFatal("FakeSite: cannot listen on 127.0.0.1: %s", qPrintable(errorString()));
}

FakeSite::FakeSite(quint16 port, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
    d->q = this;
    connect(&d->server, &QTcpServer::newConnection, this, [this] { d->accept(); });
    d->server.listen(QHostAddress::LocalHost, port);
}

bool FakeSite::isListening() const
{
    return d->server.isListening();
}

QString FakeSite::errorString() const
{
    return d->server.errorString();
}

FakeSite::~FakeSite()
{
    d->server.close();
    d->connections.clear();
    // Held connections end here, so a client waiting on them sees the close.
    for (QTcpSocket* socket : d->server.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        // Cut the signals first: abort() would otherwise emit disconnected and run forget() on a
        // socket that is about to be deleted here. The sockets are found as children of the
        // server, which owns the ones it hands out.
        socket->disconnect();
        socket->abort();
        delete socket;
    }
}

QString FakeSite::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port());
}

quint16 FakeSite::port() const
{
    return d->server.serverPort();
}

void FakeSite::route(const QByteArray& method, const QString& path, Handler handler)
{
    // Later routes are searched first, so a new one for the same method and path replaces the old.
    d->routes.append({method, path, std::move(handler)});
}

// A plain text comparison with no regard for slashes: the prefix "/a" also matches "/ab". A later
// prefix route can hide an earlier exact one of the same method.
void FakeSite::routePrefix(const QByteArray& method, const QString& prefix, Handler handler)
{
    d->routes.append({method, prefix, std::move(handler), true});
}

void FakeSite::route(const QByteArray& method, const QString& path, FakeResponse fixed)
{
    route(method, path, [fixed = std::move(fixed)](const RecordedRequest&) { return fixed; });
}

const QList<RecordedRequest>& FakeSite::requests() const
{
    return d->requests;
}

// Compares the decoded path without its query, so "/a?x=1" counts for "/a". The method "*" counts
// every method.
int FakeSite::count(const QByteArray& method, const QString& path) const
{
    int n = 0;
    for (const RecordedRequest& r : d->requests) {
        if ((method == "*" || r.method == method) && r.path == path)
            ++n;
    }
    return n;
}

// Also restarts the total that waitForRequests() compares with.
void FakeSite::clearRequests()
{
    d->requests.clear();
}

int FakeSite::held() const
{
    int n = 0;
    // A held client that has left is not counted: its pointer is null once the socket is deleted,
    // and until then the state check leaves it out.
    for (const auto& socket : d->held)
        n += socket && socket->state() == QAbstractSocket::ConnectedState;
    return n;
}

qint64 FakeSite::streamedBytes() const
{
    return d->streamed;
}

int FakeSite::openConnections() const
{
    return int(d->connections.size());
}

// Answers the oldest first, and a negative atMost means no limit. With three clients held and
// atMost 1, the first is answered, the other two stay held in order and 1 is returned. The answer
// goes straight to send(), so a delay set with after() is not applied.
int FakeSite::releaseHeld(const FakeResponse& answer, int atMost)
{
    // The list is emptied before the loop, so clients over the limit can be put back while the old
    // list is walked; those that have left simply drop out.
    const auto sockets = std::exchange(d->held, {});
    int n = 0;
    for (const auto& socket : sockets) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        if (atMost >= 0 && n >= atMost) {
            d->held.append(socket);
            continue;
        }
        d->send(socket, answer);
        ++n;
    }
    return n;
}

// n is the total since the last clearRequests(), not a number of new requests, so this returns at
// once if enough are already recorded. Other events are handled during the wait.
bool FakeSite::waitForRequests(int n, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (d->requests.size() < n) {
        // The time left is worked out anew on every turn, so requests that arrive one by one do
        // not stretch the timeout.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &FakeSite::requestReceived, &loop, &QEventLoop::quit);
        timer.start(int(left));
        loop.exec();
    }
    return true;
}
