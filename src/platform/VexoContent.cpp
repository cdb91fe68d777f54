#include "platform/VexoContent.h"

#include "api/SiteConfig.h"
#include "api/VexoHttp.h"
#include "platform/Preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const QString kVersionsKey = QStringLiteral("vexo.content.versions");

// A manifest lists a few dozen files; a content file is a knowledge document of a few hundred kilobytes.
constexpr qint64 kMaxManifestBytes = 1024 * 1024;
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

struct Fetched
{
    bool ok = false; // the transfer completed without a network error, a time-out or going over its limit
    int status = 0;
    QByteArray body;
};

// One GET with a total time limit and a size limit. The body is taken as it arrives and the transfer cut off as
// soon as it goes beyond the limit (or announces more), so a runaway answer never reaches memory. No cookies, no
// cache, no redirects followed (the status must be seen).
QCoro::Task<Fetched> fetch(QNetworkAccessManager* nam, QUrl url, int timeoutMs, qint64 maxBytes)
{
    const QNetworkRequest request = plainRequest(url);

    QNetworkReply* reply = nam->get(request);
    reply->setReadBufferSize(64 * 1024);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    limit.start(timeoutMs);

    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    const auto take = [reply, body, tooLarge, maxBytes] {
        if (*tooLarge || !reply->isOpen())
            return;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        bool keep = announced <= maxBytes && body->size() + reply->bytesAvailable() <= maxBytes;
        if (keep) {
            // Run from the network's signals, where no exception may pass: running out of memory ends the file.
            try {
                *body += reply->readAll();
            } catch (...) {
                keep = false;
            }
        }
        if (!keep) {
            *tooLarge = true;
            *body = QByteArray();
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, take);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    if (!co_await vexoReplyFinished(reply))
        co_return Fetched{}; // the manager went with its owner
    limit.stop();
    take();

    Fetched out;
    out.ok = reply->error() == QNetworkReply::NoError && !*tooLarge;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (out.ok)
        out.body = std::move(*body);
    reply->deleteLater();
    co_return out;
}

// A manifest version: a whole number within 64 bits. Anything else is no version at all.
std::optional<qint64> wholeNumber(const Json& v)
{
    if (v.is_number_integer()) {
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        return v.get<std::int64_t>();
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) <= 9007199254740992.0)
            return static_cast<qint64>(d);
    }
    return std::nullopt;
}

// A stored version "as an integer": whole numbers as they are, other finite numbers cut to their whole part.
std::optional<qint64> storedVersion(const Json& v)
{
    if (auto whole = wholeNumber(v))
        return whole;
    const auto d = json::asNumber(v);
    if (!d || std::fabs(*d) > 9007199254740992.0)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(*d));
}

bool syncToDisk(QFile& file)
{
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

QString readAsset(const QString& assetPath)
{
    const QString path = assetPath.startsWith(QLatin1String(":/")) || QDir::isAbsolutePath(assetPath)
                             ? assetPath
                             : QStringLiteral(":/") + assetPath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

ContentFiles::ContentFiles(Preferences& prefs, QString folder, QString contentRoot, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_folder(std::move(folder))
    , m_root(std::move(contentRoot))
{
    while (m_root.endsWith(QLatin1Char('/')))
        m_root.chop(1);
}

// A refresh still under way ends with the manager, a child: its requests end without an answer and it
// stores nothing more.
ContentFiles::~ContentFiles() = default;

QString ContentFiles::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("vexo_content"));
}

QString ContentFiles::defaultRoot()
{
    return rootFor(siteBaseUrl());
}

QString ContentFiles::rootFor(const QString& siteBase)
{
    QString base = siteBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/static/app-content/health");
}

void ContentFiles::setTimeouts(int manifestMs, int fileMs)
{
    m_manifestTimeoutMs = manifestMs;
    m_fileTimeoutMs = fileMs;
}

QHash<QString, qint64> ContentFiles::versions() const
{
    const auto stored = m_prefs.string(kVersionsKey);
    if (!stored)
        return {};
    const auto doc = json::parse(*stored);
    if (!doc.ok() || !doc->is_object())
        return {};
    QHash<QString, qint64> out;
    for (const auto& [name, value] : doc->items()) {
        const auto v = storedVersion(value);
        if (!v)
            return {};
        out.insert(QString::fromStdString(name), *v);
    }
    return out;
}

bool ContentFiles::saveVersions(const QHash<QString, qint64>& versions)
{
    QStringList names = versions.keys();
    std::sort(names.begin(), names.end());
    Json doc = Json::object();
    for (const QString& name : names)
        json::appendMember(doc, name.toStdString(), versions.value(name)); // a hash's keys are unique
    return m_prefs.commit(PrefBatch().setString(kVersionsKey, json::dump(doc)));
}

namespace {

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'_' ||
           u == u'-';
}

// Names Windows keeps for its devices, whatever follows the first dot: "nul.json" opens the null device there.
bool isDeviceName(const QString& name)
{
    const QString stem = name.section(QLatin1Char('.'), 0, 0).toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    if (fixed.contains(stem))
        return true;
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem[3] >= u'0' && stem[3] <= u'9';
}

// A path below the content root: segments of plain name characters joined by "/", none of them "." or "..",
// nothing that could make it absolute, leave the root, or carry a query or an escape.
bool isContentPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QStringList segments = path.split(QLatin1Char('/'));
    return std::all_of(segments.cbegin(), segments.cend(), [](const QString& seg) {
        return !seg.isEmpty() && seg != QLatin1String(".") && seg != QLatin1String("..") &&
               std::all_of(seg.cbegin(), seg.cend(), [](QChar c) { return isNameChar(c) || c == u'~'; });
    });
}

} // namespace

bool ContentFiles::isSafeName(const QString& name)
{
    // A trailing dot or blank is dropped by Windows, so "a." would land on "a".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.')) ||
        name.endsWith(QLatin1Char(' ')) || isDeviceName(name))
        return false;
    return std::all_of(name.cbegin(), name.cend(), isNameChar);
}

QString ContentFiles::filePath(const QString& name) const
{
    return QDir(m_folder).filePath(name);
}

// Written under "<name>.part", flushed to disk, then renamed over the old copy in one step, so neither a cut
// nor a failed write leaves a half file under the final name, and a failure keeps the previous copy.
bool ContentFiles::storeFile(const QString& name, const QByteArray& bytes)
{
    if (!QDir().mkpath(m_folder) || !QFileInfo(m_folder).isDir())
        return false;
    const QString target = filePath(name);
    const QString part = target + QStringLiteral(".part");
    // Whatever already stands at the ".part" name (a left-over, a link pointing elsewhere, a folder) goes, and
    // the file is then made new: a link planted there is never followed.
    const QFileInfo existing(part);
    if (existing.isSymLink() || existing.isFile())
        QFile::remove(part);
    else if (existing.isDir())
        QDir(part).removeRecursively();
    {
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        const bool written = file.write(bytes) == bytes.size() && file.flush() && syncToDisk(file);
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            QFile::remove(part);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(fsPath(part), fsPath(target), error);
    if (error) {
        QFile::remove(part);
        return false;
    }
    return true;
}

QCoro::Task<int> ContentFiles::runRefresh()
{
    QPointer<ContentFiles> self(this);
    m_nam = new QNetworkAccessManager(this);
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    // The minute in the address lets every cache in between serve the manifest for a minute at most.
    const qint64 minutes = QDateTime::currentSecsSinceEpoch() / 60;
    const Fetched manifest =
        co_await fetch(m_nam, QUrl(m_root + QStringLiteral("/manifest.json?t=") + QString::number(minutes)),
                       m_manifestTimeoutMs, kMaxManifestBytes);
    if (!self || !manifest.ok || manifest.status != 200)
        co_return 0;
    QStringList names;
    Json files;
    QHash<QString, qint64> recorded;
    try {
        const auto doc = json::parse(manifest.body);
        if (!doc.ok() || !doc->is_object())
            co_return 0;
        recorded = versions();
        names = vexoContentToFetch(*doc, recorded);
        files = json::object(*doc, "files");
    } catch (...) {
        co_return 0; // out of memory while reading the manifest: nothing changes
    }
    int count = 0;
    for (const QString& name : names) {
        if (!isSafeName(name))
            continue;
        const Json* entry = json::member(files, name);
        const Json* path = entry ? json::member(*entry, "path") : nullptr;
        const auto bytes = entry ? json::integer(*entry, "bytes") : std::nullopt;
        const Json* given = entry ? json::member(*entry, "v") : nullptr;
        const auto version = given ? wholeNumber(*given) : std::nullopt;
        if (!path || !path->is_string() || !isContentPath(json::toQString(*path)) || !bytes || *bytes < 0 ||
            *bytes > kMaxFileBytes || !version)
            continue;

        try {
            // Never more than the manifest says: a longer body is cut off where it passes that size.
            Fetched file = co_await fetch(m_nam, QUrl(m_root + QLatin1Char('/') + json::toQString(*path)),
                                          m_fileTimeoutMs, *bytes);
            if (!self)
                co_return count;
            if (!file.ok || file.status != 200 || file.body.size() != *bytes)
                continue;
            // One pass over the body checks both its UTF-8 and its JSON; the bytes are stored as they came.
            if (!QByteArrayView(file.body).isValidUtf8() || !Json::accept(file.body.cbegin(), file.body.cend()))
                continue;
            if (!storeFile(name, file.body))
                continue;
            file.body = QByteArray();
            QHash<QString, qint64> next = recorded;
            next.insert(name, *version);
            if (!saveVersions(next))
                continue;
            recorded = std::move(next);
            ++count;
        } catch (...) {
            // Out of memory on the way: this file fails like any other, and the refresh goes on.
        }
    }
    if (count > 0) {
        ++m_version;
        Q_EMIT vexoContentVersionChanged(m_version);
    }
    co_return count;
}

void ContentFiles::finishRefresh(int count)
{
    m_refreshCount = count;
    m_refreshDone = true;
    if (m_nam) {
        m_nam->deleteLater();
        m_nam = nullptr;
    }
    Q_EMIT refreshFinished(count);
}

std::optional<QString> downloadedContent(const ContentFiles& content, const QString& name)
{
    if (ContentFiles::isSafeName(name) && content.versions().value(name, 0) > contentBaseline) {
        const QString path = content.filePath(name);
        QFile file(path);
        if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError)
                if (auto text = json::decodeUtf8Strict(bytes))
                    return text;
        }
    }
    return std::nullopt;
}

QCoro::Task<QString> vexoContent(ContentFiles& content, QString name, QString assetPath)
{
    if (auto text = downloadedContent(content, name))
        co_return *text;
    co_return readAsset(assetPath);
}

QStringList vexoContentToFetch(const Json& manifest, const QHash<QString, qint64>& recorded)
{
    const Json* files = json::member(manifest, "files");
    if (!files || !files->is_object())
        return {};
    QStringList out;
    for (const auto& [key, entry] : files->items()) {
        if (!entry.is_object())
            continue;
        qint64 v = 0;
        if (const Json* given = json::member(entry, "v")) {
            const auto whole = wholeNumber(*given);
            if (!whole)
                return {};
            v = *whole;
        }
        if (v <= contentBaseline)
            continue;
        const QString name = QString::fromStdString(key);
        if (v <= recorded.value(name, 0))
            continue;
        if (const Json* minBuild = json::member(entry, "min_build")) {
            const auto needed = json::asNumber(*minBuild);
            if (!needed)
                return {};
            if (static_cast<double>(contentBaseline) < *needed)
                continue;
        }
        out << name;
    }
    return out;
}

QCoro::Task<int> refreshVexoContent(ContentFiles& content)
{
    if (!content.m_refreshStarted) {
        content.m_refreshStarted = true;
        QCoro::connect(content.runRefresh(), &content, [&content](int count) { content.finishRefresh(count); });
    }
    if (content.m_refreshDone)
        co_return content.m_refreshCount;
    QPointer<ContentFiles> alive(&content);
    if (!co_await SignalOrGone(&content, &ContentFiles::refreshFinished) || !alive)
        co_return 0;
    co_return content.m_refreshCount;
}
