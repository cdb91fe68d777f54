#include "engine/records/RecordDocuments.h"

#include "api/HealthService.h"
#include "platform/Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace records {

namespace {

constexpr QFileDevice::Permissions kOwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                  QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions kOwnerFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QString noAppText()
{
    return QStringLiteral("No app on this device can open this file.");
}

QString couldNotOpenText()
{
    return QStringLiteral("Could not open the document.");
}

// A name Windows keeps for a device, whatever follows its first dot and in any case: written to, it reaches the
// device, not a file.
bool isDeviceName(const QString& name)
{
    QString base = name.left(name.indexOf(u'.')).toUpper();
    while (base.endsWith(u' '))
        base.chop(1);
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                      QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(base))
        return true;
    if (base.size() != 4 || !(base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return false;
    const QChar n = base.at(3);
    return (n >= u'0' && n <= u'9') || n == u'\u00B9' || n == u'\u00B2' || n == u'\u00B3';
}

} // namespace

QString titleFromFileName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1)
        return name;
    return name.left(dot);
}

QString documentFileName(const std::optional<QString>& origName, qint64 id)
{
    const QString fallback = QStringLiteral("document-") + QString::number(id);
    if (!origName)
        return fallback;
    // Judged before any other rule: the system reads a name only up to a NUL ("report.exe\0.pdf" is written as
    // "report.exe"), and a device's name opens the device.
    for (const QChar c : *origName)
        if (c.category() == QChar::Other_Control)
            return fallback;
    if (isDeviceName(*origName))
        return fallback;
    QString name = *origName;
    for (QChar& c : name) {
        switch (c.unicode()) {
        case u'\\':
        case u'/':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            c = u'_';
            break;
        default:
            break;
        }
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return fallback;
    return name;
}

QStringList openableExtensions()
{
    return {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("webp")};
}

bool isOpenableFileName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    return openableExtensions().contains(name.mid(dot + 1).toLower());
}

QString defaultDocumentFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/documents");
}

Result<QString> privateFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        const QDir parent = info.absoluteDir();
        if (!parent.exists() && !QDir().mkpath(parent.absolutePath()))
            return Result<QString>::failure(QStringLiteral("cannot make ") + parent.absolutePath());
        // Created owner-only from the start, not narrowed afterwards.
        if (!parent.mkdir(info.fileName(), kOwnerFolder) && !QFileInfo(path).isDir())
            return Result<QString>::failure(QStringLiteral("cannot make ") + path);
    }
    const QFileInfo made(path);
    if (made.isSymLink() || !made.isDir())
        return Result<QString>::failure(path + QStringLiteral(" is not a folder of our own"));
#ifdef Q_OS_UNIX
    if (made.ownerId() != ::getuid())
        return Result<QString>::failure(path + QStringLiteral(" belongs to someone else"));
    if (made.permissions() & kOthers) {
        if (!QFile::setPermissions(path, kOwnerFolder) || (QFileInfo(path).permissions() & kOthers))
            return Result<QString>::failure(path + QStringLiteral(" cannot be made private"));
    }
#endif
    return made.absoluteFilePath();
}

Result<QString> writePrivateFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + u'/' + name;
    // A save would write through a link to wherever it leads, and the opener would open that; only a plain file
    // of ours is replaced.
    const QFileInfo existing(path);
    if (existing.isSymLink() || (existing.exists() && !existing.isFile()))
        return Result<QString>::failure(path + QStringLiteral(" is not a file of our own"));
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return Result<QString>::failure(file.errorString());
    file.setPermissions(kOwnerFile);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Result<QString>::failure(file.errorString());
    return path;
}

QCoro::Task<QString> openRecordDocument(HealthService& svc, FileOpener& opener, QString folder, qint64 id,
                                        std::optional<QString> origName, qint64 maxBytes)
{
    const QString name = documentFileName(origName, id);
    if (!isOpenableFileName(name))
        co_return noAppText();
    std::optional<FetchedBytes> fetched;
    try {
        fetched = co_await svc.document(id, maxBytes);
    } catch (const ApiException& e) {
        co_return e.message();
    } catch (...) {
        co_return couldNotOpenText();
    }
    const Result<QString> dir = privateFolder(folder);
    if (!dir)
        co_return couldNotOpenText();
    const Result<QString> path = writePrivateFile(*dir, name, fetched->bytes);
    if (!path)
        co_return couldNotOpenText();
    if (!opener.openFile(*path, fetched->contentType))
        co_return noAppText();
    co_return QString();
}

} // namespace records
