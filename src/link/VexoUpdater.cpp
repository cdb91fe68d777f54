#include "link/VexoUpdater.h"

#include "link/VexoHttp.h"
#include "link/VexoRegistry.h"
#include "link/VexoSignature.h"
#include "link/VexoTexts.h"
#include "link/VexoUpdateScript.h"
#include "platform/Preferences.h"
#include "platform/ProcessLauncher.h"
#include "utils/Json.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <chrono>

namespace {

// One GET of an archive streamed into its ".part" file: the head must come within the head limit and each
// piece of the body within the piece limit of the one before; the body is hashed as it is written.
class Transfer final : public QObject
{
    Q_OBJECT

public:
    Transfer(QUrl url, QString partPath, qint64 offerSize, int headMs, int chunkMs,
             std::function<void(double)> progress)
        : m_nam(new QNetworkAccessManager(this))
        , m_part(std::move(partPath))
        , m_offerSize(offerSize)
        , m_chunkMs(chunkMs)
        , m_progress(std::move(progress))
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        // The size check compares the bytes of the archive itself, not of a compressed form of it.
        request.setRawHeader("Accept-Encoding", "identity");
        m_reply = m_nam->get(request);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { fail(QStringLiteral("time-out")); });
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &Transfer::onHead);
        connect(m_reply, &QNetworkReply::readyRead, this, &Transfer::onData);
        connect(m_reply, &QNetworkReply::finished, this, &Transfer::onFinished);
        m_timer.start(headMs);
    }

    ~Transfer() override
    {
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
        }
    }

    bool isDone() const { return m_done; }
    const QString& error() const { return m_error; }
    qint64 received() const { return m_count; }
    QByteArray digest() { return m_hash.hexDigest(); }

Q_SIGNALS:
    void done();

private:
    void onHead()
    {
        if (m_done || m_file.isOpen())
            return;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400 && !m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isNull())
            return; // followed by the client; the next head is the one that counts
        if (status != 200) {
            fail(QStringLiteral("HTTP ") + QString::number(status));
            return;
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        m_total = length.isValid() ? length.toLongLong() : m_offerSize;
        m_file.setFileName(m_part);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(QStringLiteral("cannot write ") + m_part);
            return;
        }
        m_timer.start(m_chunkMs);
    }

    void onData()
    {
        if (m_done)
            return;
        if (!m_file.isOpen()) {
            onHead();
            if (m_done || !m_file.isOpen())
                return;
        }
        m_timer.start(m_chunkMs);
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = m_reply->read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            if (m_file.write(buffer, n) != n) {
                fail(QStringLiteral("cannot write ") + m_part);
                return;
            }
            m_hash.add(buffer, n);
            m_count += n;
        }
        if (m_total > 0 && m_progress)
            m_progress(static_cast<double>(m_count) / static_cast<double>(m_total));
    }

    void onFinished()
    {
        if (m_done)
            return;
        if (m_reply->error() == QNetworkReply::NoError)
            onData();
        if (m_done)
            return;
        if (!m_file.isOpen() && m_reply->error() == QNetworkReply::NoError)
            onHead(); // an empty body sends no piece
        if (m_done)
            return;
        if (m_reply->error() != QNetworkReply::NoError) {
            const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            fail(status > 0 && status != 200 ? QStringLiteral("HTTP ") + QString::number(status)
                                             : m_reply->errorString());
            return;
        }
        finish({});
    }

    void fail(const QString& error) { finish(error); }

    void finish(const QString& error)
    {
        if (m_done)
            return;
        m_done = true;
        m_error = error;
        m_timer.stop();
        if (m_file.isOpen())
            m_file.close();
        if (m_reply) {
            m_reply->disconnect(this);
            if (!m_reply->isFinished())
                m_reply->abort();
            m_reply->deleteLater();
            m_reply = nullptr;
        }
        Q_EMIT done();
    }

    QNetworkAccessManager* m_nam;
    QNetworkReply* m_reply = nullptr;
    QString m_part;
    QFile m_file;
    qint64 m_offerSize;
    qint64 m_total = 0;
    qint64 m_count = 0;
    int m_chunkMs;
    std::function<void(double)> m_progress;
    QTimer m_timer;
    VexoSha256 m_hash;
    bool m_done = false;
    QString m_error;
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

VexoUpdater::VexoUpdater(Preferences& prefs, VexoRegistry& registry, ProcessLauncher& process,
                         const VexoInstallStep& step, QList<QByteArray> keys, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_registry(registry)
    , m_process(process)
    , m_step(step)
    , m_keys(std::move(keys))
    , m_folder(QDir::tempPath() + QStringLiteral("/vexo_updates"))
{}

VexoUpdater::~VexoUpdater() = default;

void VexoUpdater::setTimeouts(int headMs, int chunkMs)
{
    m_headMs = headMs;
    m_chunkMs = chunkMs;
}

QString VexoUpdater::dir() const
{
    QDir().mkpath(m_folder);
    return QDir(m_folder).absolutePath();
}

QCoro::Task<std::optional<VexoUpdate>> VexoUpdater::vexoSelfUpdate(bool force)
{
    QPointer<VexoUpdater> self(this);
    co_await m_registry.ensureVexoRegistry();
    if (!self)
        co_return std::nullopt;
    co_await m_registry.refreshVexoRegistry(force);
    if (!self)
        co_return std::nullopt;
    const std::optional<VexoApp> own = m_registry.vexoAppById(vexoOwnId);
    if (!own)
        co_return std::nullopt;
    co_return vexoOffer(*own, vexoOwnBuild);
}

QCoro::Task<QList<VexoUpdate>> VexoUpdater::vexoOtherUpdates()
{
    co_return QList<VexoUpdate>{};
}

QCoro::Task<Result<VexoArchive>> VexoUpdater::download(VexoUpdate offer, std::function<void(double)> progress)
{
    QPointer<vexo_detail::SharedDownload> shared = m_downloads.value(offer.zip);
    if (!shared) {
        shared = new vexo_detail::SharedDownload(this);
        m_downloads.insert(offer.zip, shared);
        runDownload(offer, shared.data());
    }
    QMetaObject::Connection told;
    if (progress && !shared->result)
        told = connect(shared.data(), &vexo_detail::SharedDownload::progress, shared.data(), progress);
    bool came = true;
    if (!shared->result)
        came = co_await SignalOrGone(shared.data(), &vexo_detail::SharedDownload::finished);
    disconnect(told);
    Result<VexoArchive> out = came && shared && shared->result
                                  ? *shared->result
                                  : Result<VexoArchive>::failure(QStringLiteral("download abandoned"));
    co_return out;
}

QCoro::Task<> VexoUpdater::runDownload(VexoUpdate offer, vexo_detail::SharedDownload* sharedPtr)
{
    QPointer<vexo_detail::SharedDownload> shared(sharedPtr);
    QPointer<VexoUpdater> self(this);
    const QString key = offer.zip;
    auto end = [&](Result<VexoArchive> result) {
        if (self)
            m_downloads.remove(key);
        if (!shared)
            return;
        shared->result = std::move(result);
        Q_EMIT shared->finished();
        shared->deleteLater();
    };

    const QString folder = dir();
    const QString name = vexoArchiveName(offer.zip);
    if (name.isEmpty()) {
        end(Result<VexoArchive>::failure(QStringLiteral("the archive's address names no plain file")));
        co_return;
    }
    const QString archivePath = folder + QLatin1Char('/') + name;
    const QString partPath = archivePath + QStringLiteral(".part");

    // Older archives of this app, an unfinished download and the install logs go; the script stays.
    const QString prefix = offer.app.id + QLatin1Char('-');
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString file = entry.fileName();
        if (file.startsWith(prefix) && file != name && !file.endsWith(QLatin1String(".ps1")))
            QFile::remove(entry.absoluteFilePath());
    }

    const QFileInfo existing(archivePath);
    if (existing.isFile() && (offer.size == 0 || existing.size() == offer.size)) {
        end(VexoArchive{archivePath, vexoSha256OfFile(archivePath)});
        co_return;
    }

    auto* transfer = new Transfer(QUrl(offer.zip), partPath, offer.size, m_headMs, m_chunkMs, [shared](double f) {
        if (shared)
            Q_EMIT shared->progress(f);
    });
    QPointer<Transfer> alive(transfer);
    if (!transfer->isDone())
        co_await SignalOrGone(transfer, &Transfer::done);
    if (!alive || !self) {
        end(Result<VexoArchive>::failure(QStringLiteral("download abandoned")));
        co_return;
    }
    const QString error = transfer->error();
    const qint64 received = transfer->received();
    const QByteArray digest = error.isEmpty() ? transfer->digest() : QByteArray();
    transfer->deleteLater();
    if (!error.isEmpty()) {
        end(Result<VexoArchive>::failure(error));
        co_return;
    }
    if (offer.size > 0 && received != offer.size) {
        end(Result<VexoArchive>::failure(QStringLiteral("incomplete download")));
        co_return;
    }
    if (QFile::exists(archivePath))
        QFile::remove(archivePath);
    if (!QFile::rename(partPath, archivePath)) {
        end(Result<VexoArchive>::failure(QStringLiteral("cannot move the archive into place")));
        co_return;
    }
    end(VexoArchive{archivePath, digest});
}

QString VexoUpdater::verify(const VexoArchive& archive, const VexoUpdate& offer) const
{
    const QFileInfo file(archive.path);
    if (!file.isFile())
        return QStringLiteral("archive missing");
    if (offer.sha256.isEmpty() || offer.sig.isEmpty())
        return QStringLiteral("the offer is not signed");
    if (offer.size > 0 && file.size() != offer.size)
        return QStringLiteral("archive of the wrong size");
    const QByteArray digest = archive.sha256.isEmpty() ? vexoSha256OfFile(archive.path) : archive.sha256;
    if (digest != offer.sha256)
        return QStringLiteral("archive does not match its digest");
    if (!vexoVerifySignature(vexoSignedText(offer.app.id, offer.build, offer.size, offer.sha256), offer.sig, m_keys))
        return QStringLiteral("bad signature");
    return vexoArchiveProblem(archive.path);
}

QCoro::Task<Result<bool>> VexoUpdater::applyWindows(VexoArchive archive, VexoUpdate offer, bool restart)
{
    QPointer<VexoUpdater> self(this);
    const QString problem = verify(archive, offer);
    if (!problem.isEmpty()) {
        QFile::remove(archive.path);
        co_return Result<bool>::failure(problem);
    }

    const QFileInfo zip(archive.path);
    const QString folder = zip.absolutePath();
    VexoScriptInputs in;
    in.zipPath = native(zip.absoluteFilePath());
    in.workDir = native(folder + QStringLiteral("/unpacked_") + vexoOwnId);
    in.exePath = native(m_process.executablePath());
    in.installDir = native(QFileInfo(m_process.executablePath()).absolutePath());
    in.pid = m_process.processId();
    in.restart = restart;
    const QByteArray script = m_step.scriptBytes(in);
    if (script.isEmpty())
        co_return Result<bool>::failure(QStringLiteral("a path cannot be written into the install script"));
    const QString scriptPath = folder + QLatin1Char('/') + m_step.scriptName();
    QSaveFile out(scriptPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(script) != script.size() || !out.commit())
        co_return Result<bool>::failure(QStringLiteral("cannot write the install script"));

    // Without this record a failing install would be started again at every start-up.
    auto saving = m_prefs.setInt(QString::fromLatin1(triedKey), offer.build);
    const bool saved = co_await saving;
    if (!saved)
        co_return Result<bool>::failure(QStringLiteral("cannot record the install"));
    if (!self)
        co_return Result<bool>::failure(QStringLiteral("gone"));
    if (!m_process.startDetached(m_step.program(), m_step.arguments(native(scriptPath))))
        co_return Result<bool>::failure(QStringLiteral("cannot start the install script"));
    if (restart) {
        // The listener would start the script a second time on the way out.
        removeExitListener();
        m_process.exitProcess(0);
    }
    co_return true;
}

void VexoUpdater::installOnExit(VexoArchive archive, VexoUpdate offer)
{
    m_exit = Exit{std::move(archive), std::move(offer)};
}

QCoro::Task<> VexoUpdater::runExitListener()
{
    if (!m_exit)
        co_return;
    const Exit exit = *m_exit;
    m_exit.reset();
    auto applying = applyWindows(exit.archive, exit.offer, false);
    co_await applying;
}

VexoUpdater::Pending VexoUpdater::readPending() const
{
    Pending out;
    const QString text = m_prefs.string(QString::fromLatin1(readyKey)).value_or(QStringLiteral("{}"));
    const auto doc = json::parse(text);
    if (!doc.ok() || !doc->is_object())
        return out;
    const Json* buildValue = json::member(*doc, "build");
    if (buildValue && !buildValue->is_number_integer())
        return out;
    const qint64 build = json::integer(*doc, "build", 0);
    const QString path = json::str(*doc, "path");
    if (build <= vexoOwnBuild || path.isEmpty() || !QFileInfo(path).isFile()) {
        out.state = Pending::Stale;
        return out;
    }
    out.state = m_prefs.integer(QString::fromLatin1(triedKey)) == build ? Pending::Tried : Pending::Ready;
    out.offer.app = m_registry.vexoAppById(vexoOwnId).value_or(builtInOwnApp());
    out.offer.build = build;
    out.offer.size = std::max<qint64>(0, json::integer(*doc, "size", 0));
    out.offer.zip = path;
    out.offer.sha256 = json::str(*doc, "sha256").toLatin1();
    out.offer.sig = vexoDecodeSignature(json::str(*doc, "sig"));
    return out;
}

// Every local lives at the coroutine's top level: g++ 12 destroys a block's locals twice when the block holds
// a suspension and returns from inside it.
QCoro::Task<bool> VexoUpdater::pendingWindows(VexoUpdateView view)
{
    QPointer<VexoUpdater> self(this);
    const Pending pending = readPending();
    if (pending.state == Pending::Stale) {
        auto removing = m_prefs.remove(QString::fromLatin1(readyKey));
        co_await removing;
    }
    if (pending.state != Pending::Ready)
        co_return false;
    if (view.shown && view.shown() && view.message)
        view.message(rt("Updating to the new version…"));
    co_await QCoro::sleepFor(std::chrono::milliseconds(m_pendingDelayMs));
    if (!self)
        co_return false;
    auto applying = applyWindows(VexoArchive{pending.offer.zip, {}}, pending.offer, true);
    const Result<bool> started = co_await applying;
    co_return started.ok();
}

QCoro::Task<> VexoUpdater::vexoCheckForUpdates(VexoUpdateView view)
{
    if (m_checked)
        co_return;
    m_checked = true;
    QPointer<VexoUpdater> self(this);
    auto shown = [&view] { return view.shown && view.shown(); };
    if (!shown())
        co_return;
    auto resuming = pendingWindows(view);
    const bool resumed = co_await resuming;
    if (resumed || !self)
        co_return;

    const std::optional<VexoUpdate> offer = co_await vexoSelfUpdate();
    if (!self)
        co_return;
    const QList<VexoUpdate> others = co_await vexoOtherUpdates();
    if (!self)
        co_return;
    int count = offer ? 1 : 0;
    for (const VexoUpdate& other : others)
        count += other.install ? 0 : 1;
    m_registry.setVexoUpdateCount(count);
    if (!offer || !shown())
        co_return;

    auto downloading = download(*offer);
    const Result<VexoArchive> archive = co_await downloading;
    if (!self || !archive.ok())
        co_return;
    Json ready = Json::object();
    ready["build"] = offer->build;
    ready["path"] = json::fromString(archive->path);
    ready["size"] = offer->size;
    ready["sha256"] = json::fromString(QString::fromLatin1(offer->sha256));
    ready["sig"] = json::fromString(QString::fromLatin1(offer->sig.toBase64()));
    auto saving = m_prefs.setString(QString::fromLatin1(readyKey), json::dump(ready));
    co_await saving;
    if (!self)
        co_return;
    installOnExit(*archive, *offer);
    if (shown() && view.lasting) {
        const VexoArchive a = *archive;
        const VexoUpdate o = *offer;
        view.lasting(rt("Update downloaded — it installs when you close the app."), rt("Restart now"),
                     [this, self, a, o] {
                         if (self)
                             applyWindows(a, o, true);
                     });
    }
}

#include "VexoUpdater.moc"
