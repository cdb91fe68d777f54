#include "link/VexoUpdate.h"

#include "i18n/I18n.h"
#include "link/VexoSignature.h"
#include "link/VexoTexts.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTimeZone>
#include <QUrl>
#include <cmath>

namespace {

// Far beyond any real archive, and small enough that no arithmetic on it overflows.
constexpr double kMaxSize = 16.0 * 1024 * 1024 * 1024;
// Build numbers are minutes; this bound is thousands of years away.
constexpr double kMaxBuild = 1e12;

// A member that is absent gives `def`; one that is present but no finite number in [0, max] gives none.
std::optional<qint64> cutNumber(const Json& block, const char* key, double max, qint64 def)
{
    const Json* value = json::member(block, key);
    if (!value)
        return def;
    if (!value->is_number())
        return std::nullopt;
    const double n = value->get<double>();
    if (!std::isfinite(n) || n < 0 || n > max)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(n));
}

quint16 le16(const QByteArray& b, qsizetype at)
{
    return static_cast<quint16>(static_cast<quint8>(b[at]) | (static_cast<quint8>(b[at + 1]) << 8));
}

quint32 le32(const QByteArray& b, qsizetype at)
{
    return static_cast<quint32>(le16(b, at)) | (static_cast<quint32>(le16(b, at + 2)) << 16);
}

bool entryNameIsSafe(const QByteArray& raw)
{
    if (raw.isEmpty())
        return false;
    for (const char c : raw)
        if (static_cast<quint8>(c) < 0x20 || c == 0x7F)
            return false;
    // Windows takes a backslash as a separator where the archive's own reader saw none.
    if (raw.contains('\\'))
        return false;
    const QString name = QString::fromUtf8(raw);
    if (name.startsWith(QLatin1Char('/')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// Whether an entry's attributes mark anything but a file or a folder: a link or a device that the unpacker
// would make in the installation.
bool entryIsFileOrFolder(quint16 madeBy, quint32 attributes)
{
    // The Windows attributes of a reparse point (a link) and of a device.
    if (attributes & 0x440u)
        return false;
    const quint8 host = static_cast<quint8>(madeBy >> 8);
    if (host == 3 || host == 19) { // Unix, macOS: the file's mode in the upper half
        const quint32 type = (attributes >> 16) & 0170000u;
        return type == 0 || type == 0100000u || type == 040000u;
    }
    return true;
}

} // namespace

std::optional<VexoUpdate> vexoOffer(const VexoApp& app, qint64 ownBuild)
{
    if (!app.windows || !app.windows->is_object())
        return std::nullopt;
    const Json& block = *app.windows;
    const std::optional<qint64> build = cutNumber(block, "build", kMaxBuild, 0);
    if (!build || *build <= ownBuild)
        return std::nullopt;
    const Json* zip = json::member(block, "zip");
    if (!zip || !zip->is_string())
        return std::nullopt;
    const QString address = json::toQString(*zip);
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The archive is fetched only over the web; a file: or other address would read from elsewhere.
    if (address.isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    const std::optional<qint64> size = cutNumber(block, "size", kMaxSize, 0);
    if (!size)
        return std::nullopt;

    VexoUpdate offer;
    offer.app = app;
    offer.build = *build;
    offer.size = *size;
    offer.zip = address;
    const QString sha = json::str(block, "sha256");
    static const QByteArray hex = QByteArrayLiteral("0123456789abcdef");
    const QByteArray shaBytes = sha.toLatin1();
    bool hexOk = shaBytes.size() == 64;
    for (const char c : shaBytes)
        hexOk = hexOk && hex.contains(c);
    if (hexOk)
        offer.sha256 = shaBytes;
    offer.sig = vexoDecodeSignature(json::str(block, "sig"));
    return offer;
}

QString vexoBuildDate(qint64 build)
{
    const QDateTime epoch(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime at = epoch.addSecs((build + 330) * 60);
    return at.date().toString(QStringLiteral("dd-MM-yyyy"));
}

QString vexoDownloadingText(std::optional<double> fraction)
{
    const QString line = rt("Downloading…");
    if (!fraction)
        return line;
    const long percent = std::lround(*fraction * 100.0);
    return line + QStringLiteral("  ") + QString::number(percent) + QLatin1Char('%');
}

QString vexoArchiveName(const QString& zipAddress)
{
    const QUrl url(zipAddress);
    const QString path = url.path(QUrl::FullyEncoded);
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString name = QUrl::fromPercentEncoding(last.toUtf8());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name)
        if (c.unicode() < 0x20 || forbidden.contains(c))
            return {};
    // Windows drops a trailing dot or blank, which would make two names one file.
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return {};
    return name;
}

QString vexoArchiveProblem(const QString& path)
{
    if (!path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return QStringLiteral("not a zip archive");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("archive unreadable");
    const qint64 fileSize = file.size();
    // The end record sits in the last 22 bytes plus a comment of at most 64 KiB.
    const qint64 tailSize = std::min<qint64>(fileSize, 22 + 0xFFFF);
    if (tailSize < 22 || !file.seek(fileSize - tailSize))
        return QStringLiteral("not a zip archive");
    const QByteArray tail = file.read(tailSize);
    qsizetype end = -1;
    for (qsizetype i = tail.size() - 22; i >= 0; --i)
        if (le32(tail, i) == 0x06054b50u) {
            end = i;
            break;
        }
    if (end < 0)
        return QStringLiteral("not a zip archive");
    // Unpackers read the record that closes the file; one followed by anything else is not the one they read.
    if (end + 22 + le16(tail, end + 20) != tail.size())
        return QStringLiteral("the end record is not the last one in the archive");
    const qint64 endAt = fileSize - tailSize + end;
    const quint16 disk = le16(tail, end + 4);
    const quint16 dirDisk = le16(tail, end + 6);
    const quint16 entriesHere = le16(tail, end + 8);
    const quint16 entries = le16(tail, end + 10);
    const quint32 dirSize = le32(tail, end + 12);
    const quint32 dirOffset = le32(tail, end + 16);
    // Archives this large are not what a release publishes; the 64-bit form is not read.
    if (entries == 0xFFFF || dirSize == 0xFFFFFFFFu || dirOffset == 0xFFFFFFFFu)
        return QStringLiteral("zip64 archive");
    if (disk != 0 || dirDisk != 0 || entriesHere != entries)
        return QStringLiteral("split zip archive");
    // An unpacker that finds the directory elsewhere than stated looks right before the end record; a directory
    // anywhere else would be one that only this check reads.
    if (static_cast<qint64>(dirOffset) + dirSize != endAt || !file.seek(dirOffset))
        return QStringLiteral("the directory is not where the end record says");
    const QByteArray dir = file.read(dirSize);
    if (dir.size() != static_cast<qsizetype>(dirSize))
        return QStringLiteral("broken zip archive");

    QSet<QString> names;
    qsizetype at = 0;
    int count = 0;
    while (at < dir.size()) {
        if (at + 46 > dir.size() || le32(dir, at) != 0x02014b50u)
            return QStringLiteral("broken zip archive");
        const quint16 madeBy = le16(dir, at + 4);
        const quint16 nameLength = le16(dir, at + 28);
        const quint16 extraLength = le16(dir, at + 30);
        const quint16 commentLength = le16(dir, at + 32);
        const quint16 startDisk = le16(dir, at + 34);
        const quint32 attributes = le32(dir, at + 38);
        const quint32 localOffset = le32(dir, at + 42);
        if (at + 46 + nameLength + extraLength + commentLength > dir.size() || startDisk != 0)
            return QStringLiteral("broken zip archive");
        const QByteArray name = dir.mid(at + 46, nameLength);
        if (!entryNameIsSafe(name))
            return QStringLiteral("unsafe entry in the archive");
        if (!entryIsFileOrFolder(madeBy, attributes))
            return QStringLiteral("link or device in the archive");
        // The unpacker takes the name from the entry's own header; it must be the one checked here.
        if (static_cast<qint64>(localOffset) + 30 > dirOffset || !file.seek(localOffset))
            return QStringLiteral("broken zip archive");
        const QByteArray local = file.read(30);
        if (local.size() != 30 || le32(local, 0) != 0x04034b50u || le16(local, 26) != nameLength ||
            file.read(nameLength) != name)
            return QStringLiteral("entry names differ inside the archive");
        // Windows knows no two names that differ in case only: one would overwrite the other.
        QString key = QString::fromUtf8(name);
        if (key.endsWith(QLatin1Char('/')))
            key.chop(1);
        key = key.toCaseFolded();
        if (names.contains(key))
            return QStringLiteral("an entry is in the archive twice");
        names.insert(key);
        at += 46 + nameLength + extraLength + commentLength;
        ++count;
    }
    if (count != entries)
        return QStringLiteral("the end record miscounts the entries");
    return {};
}
