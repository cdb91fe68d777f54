#include "link/VexoUpdater.h"

#include "api/VexoHttp.h"
#include "link/VexoRegistry.h"
#include "link/VexoSignature.h"
#include "link/VexoTexts.h"
#include "link/VexoTransfer.h"
#include "link/VexoUpdateScript.h"
#include "platform/Preferences.h"
#include "platform/ProcessLauncher.h"
#include "utils/Json.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <chrono>

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What identifies an offer as refused: everything its check read.
QByteArray offerKey(const VexoUpdate& offer)
{
    return offer.app.id.toUtf8() + '\n' + QByteArray::number(offer.build) + '\n' + QByteArray::number(offer.size) +
           '\n' + offer.sha256 + '\n' + offer.sig.toBase64() + '\n' + offer.zip.toUtf8();
}

VexoFetch stopped(VexoFetch::Stop stop, QString error)
{
    VexoFetch out;
    out.stop = stop;
    out.error = std::move(error);
    return out;
}

VexoFetch refusedFolder(const VexoUpdateFolder& folder)
{
    VexoFetch out = stopped(VexoFetch::Stop::Folder, folder.reason());
    out.folder = folder;
    return out;
}

} // namespace

QString VexoFetch::text() const
{
    switch (stop) {
    case Stop::None:
    case Stop::Cancelled:
        break;
    case Stop::Failed:
        return rt("Could not download — check your internet connection.");
    case Stop::Unverified:
        return rt("The update could not be verified.");
    case Stop::Folder:
        return folder.text();
    }
    return {};
}

VexoUpdater::VexoUpdater(Preferences& prefs, VexoRegistry& registry, ProcessLauncher& process,
                         const VexoInstallStep& step, QList<QByteArray> keys, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_registry(registry)
    , m_process(process)
    , m_step(step)
    , m_keys(std::move(keys))
    , m_folder(vexoDefaultUpdateFolder())
{}

VexoUpdater::~VexoUpdater()
{
    // Its reads and writes in flight are answered while it is still here to take the answers.
    Preferences::finishIfOpen(&m_prefs);
}

void VexoUpdater::setTimeouts(int headMs, int chunkMs)
{
    m_headMs = headMs;
    m_chunkMs = chunkMs;
}

VexoUpdateFolder VexoUpdater::folder() const
{
    return vexoOpenUpdateFolder(m_folder);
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

QCoro::Task<VexoFetch> VexoUpdater::download(VexoUpdate offer, std::function<void(double)> progress)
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
    VexoFetch out = came && shared && shared->result
                        ? *shared->result
                        : stopped(VexoFetch::Stop::Failed, QStringLiteral("download abandoned"));
    co_return out;
}

void VexoUpdater::cancelDownload(const VexoUpdate& offer)
{
    const QPointer<vexo_detail::SharedDownload> shared = m_downloads.value(offer.zip);
    if (!shared || shared->result)
        return;
    shared->cancelled = true;
    if (shared->transfer)
        shared->transfer->stop(QStringLiteral("cancelled"));
}

bool VexoUpdater::isRefused(const VexoUpdate& offer) const
{
    return m_refused.contains(offerKey(offer));
}

void VexoUpdater::refuse(const VexoUpdate& offer, const QString& why)
{
    m_refused.insert(offerKey(offer));
    const VexoUpdateFolder place = folder();
    const QString name = vexoArchiveName(offer.zip);
    if (place.ok() && !name.isEmpty()) {
        QFile log(place.path + QLatin1Char('/') + name + QStringLiteral(".log"));
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write((QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                       QStringLiteral(" not installed: ") + why + QLatin1Char('\n'))
                          .toUtf8());
    }
    Q_EMIT refused();
}

// Every local lives at the coroutine's top level: g++ 12 destroys a block's locals twice when the block holds
// a suspension and returns from inside it.
QCoro::Task<> VexoUpdater::runDownload(VexoUpdate offer, vexo_detail::SharedDownload* sharedPtr)
{
    QPointer<vexo_detail::SharedDownload> shared(sharedPtr);
    QPointer<VexoUpdater> self(this);
    const QString key = offer.zip;
    auto end = [&](VexoFetch result) {
        if (self)
            m_downloads.remove(key);
        if (!shared)
            return;
        shared->result = std::move(result);
        Q_EMIT shared->finished();
        shared->deleteLater();
    };

    const QString name = vexoArchiveName(offer.zip);
    if (name.isEmpty()) {
        end(stopped(VexoFetch::Stop::Failed, QStringLiteral("the archive's address names no plain file")));
        co_return;
    }
    if (isRefused(offer)) {
        end(stopped(VexoFetch::Stop::Unverified, QStringLiteral("refused earlier in this run")));
        co_return;
    }
    const VexoUpdateFolder place = folder();
    if (!place.ok()) {
        end(refusedFolder(place));
        co_return;
    }
    // What the release signed is checked first: a forged or unsigned offer never brings a byte to the disk.
    const QString forged = offerProblem(offer);
    if (!forged.isEmpty()) {
        refuse(offer, forged);
        end(stopped(VexoFetch::Stop::Unverified, forged));
        co_return;
    }
    const QString archivePath = place.path + QLatin1Char('/') + name;
    const QString partPath = archivePath + QStringLiteral(".part");

    // Older archives of this app, an unfinished download and the install logs go; the script stays.
    const QString prefix = offer.app.id + QLatin1Char('-');
    for (const QFileInfo& entry : QDir(place.path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString file = entry.fileName();
        if (file.startsWith(prefix) && file != name && !file.endsWith(QLatin1String(".ps1")))
            QFile::remove(entry.absoluteFilePath());
    }

    VexoFetch ready;
    ready.stop = VexoFetch::Stop::None;
    ready.archive = VexoArchive{archivePath, {}};
    // A complete archive from before is kept when it still passes the check; else it is fetched again.
    const QFileInfo existing(archivePath);
    if (existing.isFile() && !existing.isSymLink() && existing.size() == offer.size) {
        ready.archive.sha256 = vexoSha256OfFile(archivePath);
        if (verify(ready.archive, offer).isEmpty()) {
            end(std::move(ready));
            co_return;
        }
    }
    if (existing.exists() || existing.isSymLink())
        QFile::remove(archivePath);

    auto* transfer = new VexoTransfer(QUrl(offer.zip), partPath, offer.size, m_headMs, m_chunkMs, [shared](double f) {
        if (shared)
            Q_EMIT shared->progress(f);
    });
    if (shared)
        shared->transfer = transfer;
    QPointer<VexoTransfer> alive(transfer);
    if (!transfer->isDone())
        co_await SignalOrGone(transfer, &VexoTransfer::done);
    if (!alive || !self) {
        QFile::remove(partPath);
        end(stopped(VexoFetch::Stop::Failed, QStringLiteral("download abandoned")));
        co_return;
    }
    const bool cancelled = shared && shared->cancelled;
    const bool overran = transfer->overran();
    const QString error = transfer->error();
    const qint64 received = transfer->received();
    ready.archive.sha256 = error.isEmpty() ? transfer->digest() : QByteArray();
    transfer->deleteLater();
    // A failed transfer leaves nothing behind.
    const QString failure = !error.isEmpty()         ? error
                            : received != offer.size ? QStringLiteral("incomplete download")
                                                     : QString();
    if (!failure.isEmpty()) {
        QFile::remove(partPath);
        // More than the signed size is not the signed archive: the connection is not to blame.
        if (overran && !cancelled) {
            refuse(offer, failure);
            end(stopped(VexoFetch::Stop::Unverified, failure));
            co_return;
        }
        end(stopped(cancelled ? VexoFetch::Stop::Cancelled : VexoFetch::Stop::Failed, failure));
        co_return;
    }
    if (!QFile::rename(partPath, archivePath)) {
        QFile::remove(partPath);
        end(stopped(VexoFetch::Stop::Failed, QStringLiteral("cannot move the archive into place")));
        co_return;
    }
    // Checked as soon as it is here: only an archive that passes is kept, announced and installed.
    const QString problem = verify(ready.archive, offer);
    if (!problem.isEmpty()) {
        QFile::remove(archivePath);
        refuse(offer, problem);
        end(stopped(VexoFetch::Stop::Unverified, problem));
        co_return;
    }
    end(std::move(ready));
}

QString VexoUpdater::offerProblem(const VexoUpdate& offer) const
{
    // The size is signed, and without it a transfer could not be held to the archive's length.
    if (offer.size <= 0)
        return QStringLiteral("the offer gives no size");
    if (offer.sha256.isEmpty() || offer.sig.isEmpty())
        return QStringLiteral("the offer is not signed");
    if (!vexoVerifySignature(vexoSignedText(offer.app.id, offer.build, offer.size, offer.sha256), offer.sig, m_keys))
        return QStringLiteral("bad signature");
    return {};
}

QString VexoUpdater::verify(const VexoArchive& archive, const VexoUpdate& offer, QStringList* unpacked) const
{
    const QFileInfo file(archive.path);
    if (!file.isFile() || file.isSymLink())
        return QStringLiteral("archive missing");
    if (const QString problem = offerProblem(offer); !problem.isEmpty())
        return problem;
    if (file.size() != offer.size)
        return QStringLiteral("archive of the wrong size");
    const QByteArray digest = archive.sha256.isEmpty() ? vexoSha256OfFile(archive.path) : archive.sha256;
    if (digest != offer.sha256)
        return QStringLiteral("archive does not match its digest");
    return vexoArchiveProblem(archive.path, unpacked);
}

QCoro::Task<Result<bool>> VexoUpdater::applyWindows(VexoArchive archive, VexoUpdate offer, bool restart)
{
    QPointer<VexoUpdater> self(this);
    // The script and the archive it unpacks must lie where nobody else can swap them.
    const VexoUpdateFolder place = folder();
    if (!place.ok())
        co_return Result<bool>::failure(place.reason());
    const QFileInfo zip(archive.path);
    if (QDir::cleanPath(zip.absolutePath()) != place.path)
        co_return Result<bool>::failure(QStringLiteral("the archive is not in the update folder"));
    // Read again from the file, not taken from the download: what is installed is what lies there now. The script
    // is told every path the archive unpacks to, and installs nothing from an unpack folder that holds others.
    QStringList unpacked;
    const QString problem = verify(VexoArchive{archive.path, {}}, offer, &unpacked);
    if (!problem.isEmpty()) {
        QFile::remove(archive.path);
        refuse(offer, problem);
        co_return Result<bool>::failure(problem);
    }

    const QString folder = place.path;
    VexoScriptInputs in;
    in.sha256 = QString::fromLatin1(offer.sha256);
    in.zipPath = native(zip.absoluteFilePath());
    in.workDir = native(folder + QStringLiteral("/unpacked_") + vexoOwnId);
    in.exePath = native(m_process.executablePath());
    in.installDir = native(QFileInfo(m_process.executablePath()).absolutePath());
    in.pid = m_process.processId();
    in.restart = restart;
    in.names = std::move(unpacked);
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
    if (build <= vexoOwnBuild || path.isEmpty()) {
        out.state = Pending::Stale;
        return out;
    }
    // Nothing is installed from a folder that is refused; the entry waits until it can be used again.
    const VexoUpdateFolder place = folder();
    if (!place.ok())
        return out;
    // An archive outside the update folder (as earlier versions kept it in the shared temporary folder) is not
    // installed; the offer is fetched again.
    const QFileInfo file(path);
    if (!file.isFile() || file.isSymLink() || QDir::cleanPath(file.absolutePath()) != place.path) {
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
    const VexoFetch fetched = co_await downloading;
    if (!self)
        co_return;
    // A refused check stays quiet here, with its line in the log; a folder that cannot be used is said.
    if (fetched.stop == VexoFetch::Stop::Folder && shown() && view.message)
        view.message(fetched.folder.text());
    if (!fetched.ok())
        co_return;
    Json ready = Json::object();
    ready["build"] = offer->build;
    ready["path"] = json::fromString(fetched.archive.path);
    ready["size"] = offer->size;
    ready["sha256"] = json::fromString(QString::fromLatin1(offer->sha256));
    ready["sig"] = json::fromString(QString::fromLatin1(offer->sig.toBase64()));
    auto saving = m_prefs.setString(QString::fromLatin1(readyKey), json::dump(ready));
    co_await saving;
    if (!self)
        co_return;
    installOnExit(fetched.archive, *offer);
    if (shown() && view.lasting) {
        const VexoArchive a = fetched.archive;
        const VexoUpdate o = *offer;
        // An archive changed or taken away since it was announced is refused then; the user who pressed the
        // action hears why nothing happened.
        view.lasting(QStringLiteral("Update downloaded — it installs when you close the app."),
                     QStringLiteral("Restart now"), [this, self, a, o, shown = view.shown, message = view.message] {
                         if (!self)
                             return;
                         QCoro::connect(applyWindows(a, o, true), this,
                                        [this, o, shown, message](const Result<bool>& started) {
                                            if (started.ok() || !message || !shown || !shown())
                                                return;
                                            message(isRefused(o) ? rt("The update could not be verified.")
                                                                 : rt("The update could not be started."));
                                        });
                     });
    }
}
