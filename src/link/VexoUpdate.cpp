#include "link/VexoUpdate.h"

#include "i18n/I18n.h"
#include "link/VexoSignature.h"
#include "link/VexoTexts.h"

#include <QDateTime>
#include <QFile>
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
    const QString name = QString::fromUtf8(raw);
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    // Windows takes either slash as a separator, so a ".." between backslashes climbs as well.
    QString parts = name;
    parts.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& part : parts.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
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
    // The end record sits in the last 22 bytes plus a comment of at most 64 KiB.
    const qint64 tailSize = std::min<qint64>(file.size(), 22 + 0xFFFF);
    if (tailSize < 22 || !file.seek(file.size() - tailSize))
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
    const quint16 entries = le16(tail, end + 10);
    const quint32 dirSize = le32(tail, end + 12);
    const quint32 dirOffset = le32(tail, end + 16);
    // Archives this large are not what a release publishes; the 64-bit form is not read.
    if (entries == 0xFFFF || dirSize == 0xFFFFFFFFu || dirOffset == 0xFFFFFFFFu)
        return QStringLiteral("zip64 archive");
    if (static_cast<qint64>(dirOffset) + dirSize > file.size() || !file.seek(dirOffset))
        return QStringLiteral("broken zip archive");
    const QByteArray dir = file.read(dirSize);
    qsizetype at = 0;
    for (int i = 0; i < entries; ++i) {
        if (at + 46 > dir.size() || le32(dir, at) != 0x02014b50u)
            return QStringLiteral("broken zip archive");
        const quint16 nameLength = le16(dir, at + 28);
        const quint16 extraLength = le16(dir, at + 30);
        const quint16 commentLength = le16(dir, at + 32);
        if (at + 46 + nameLength > dir.size())
            return QStringLiteral("broken zip archive");
        if (!entryNameIsSafe(dir.mid(at + 46, nameLength)))
            return QStringLiteral("unsafe entry in the archive");
        at += 46 + nameLength + extraLength + commentLength;
    }
    return {};
}
