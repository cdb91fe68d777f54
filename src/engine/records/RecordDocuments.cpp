#include "engine/records/RecordDocuments.h"

#include "api/HealthService.h"
#include "platform/Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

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
