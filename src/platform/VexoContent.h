#pragma once

#include "utils/Json.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class Preferences;
class QNetworkAccessManager;

// The application's own build number. Downloaded content counts only when its version is greater, and a file
// whose "min_build" is above it is never fetched; update offers are compared with the same number.
inline constexpr qint64 contentBaseline = 429562;

// The downloadable content files: the folder they are kept in, the content server's root address and the
// versions recorded for them (preference "vexo.content.versions"). One object per process.
class ContentFiles final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentFiles)

public:
    ContentFiles(Preferences& prefs, QString folder, QString contentRoot, QObject* parent = nullptr);
    ~ContentFiles() override;

    // The per-user application-data folder followed by "/vexo_content".
    static QString defaultFolder();
    // The site's base address followed by "/static/app-content/health".
    static QString defaultRoot();
    static QString rootFor(const QString& siteBase);

    Preferences& prefs() const { return m_prefs; }
    const QString& folder() const { return m_folder; }
    const QString& contentRoot() const { return m_root; }

    // Increased by one after every refresh that updated at least one file.
    int vexoContentVersion() const { return m_version; }

    // Total time allowed for the manifest and for each file (20 s and 90 s unless a test shortens them).
    void setTimeouts(int manifestMs, int fileMs);
    int manifestTimeoutMs() const { return m_manifestTimeoutMs; }
    int fileTimeoutMs() const { return m_fileTimeoutMs; }

    // The recorded versions; absent or unreadable gives an empty map.
    QHash<QString, qint64> versions() const;
    // Writes all recorded versions at once; false when the store refused the write.
    bool saveVersions(const QHash<QString, qint64>& versions);

    // A content file name is used only when it is a plain name of ASCII letters, digits, ".", "_" and "-"
    // that neither starts nor ends with "." and is no device name of Windows (CON, PRN, AUX, NUL, COM0-9,
    // LPT0-9, with any extension, in any case); so no name can reach outside the content folder, on any system.
    static bool isSafeName(const QString& name);
    // The path of a content file inside the folder (the name must be safe).
    QString filePath(const QString& name) const;

Q_SIGNALS:
    void vexoContentVersionChanged(int version);
    void refreshFinished(int count);

private:
    friend QCoro::Task<int> refreshVexoContent(ContentFiles& content);

    QCoro::Task<int> runRefresh();
    bool storeFile(const QString& name, const QByteArray& bytes);
    void finishRefresh(int count);

    Preferences& m_prefs;
    QString m_folder;
    QString m_root;
    int m_version = 0;
    int m_manifestTimeoutMs = 20'000;
    int m_fileTimeoutMs = 90'000;
    QNetworkAccessManager* m_nam = nullptr; // made for the refresh; a child, so it goes with this object
    bool m_refreshStarted = false;
    bool m_refreshDone = false;
    int m_refreshCount = 0;
};

// The text of the content file `name`: the downloaded copy when its recorded version is above the baseline
// and the file can be read as UTF-8, else the installed asset. `assetPath` such as "assets/data/yoga.json" is
// read from the resource ":/assets/data/yoga.json"; a path that is absolute or already starts with ":/" is read
// as it stands (tests hand in assets that way). A missing asset gives an empty text.
QCoro::Task<QString> vexoContent(ContentFiles& content, QString name, QString assetPath);
// The downloaded copy's text when vexoContent would answer it, else nothing: for a reader that has a faster way
// to its installed asset.
std::optional<QString> downloadedContent(const ContentFiles& content, const QString& name);

// The names of the manifest's files to download, in manifest order. Any "v" that is not a whole number, or a
// "min_build" reached by the checks that is not a number, makes the whole answer empty.
QStringList vexoContentToFetch(const Json& manifest, const QHash<QString, qint64>& recorded);

// The one refresh of this ContentFiles object: the first call starts it, every later call (also while it
// runs) answers the same count of updated files. Never fails; 0 when nothing was updated.
QCoro::Task<int> refreshVexoContent(ContentFiles& content);
