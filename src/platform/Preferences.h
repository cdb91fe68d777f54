#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

// A stored value: a text, a 64-bit integer or a list of texts.
using PrefValue = std::variant<QString, qint64, QStringList>;

// Several changes that land together or not at all.
class PrefBatch final
{
public:
    PrefBatch& setString(const QString& key, const QString& value);
    PrefBatch& setInt(const QString& key, qint64 value);
    PrefBatch& setStringList(const QString& key, const QStringList& value);
    PrefBatch& remove(const QString& key);
    bool isEmpty() const { return m_ops.empty(); }

    struct Op
    {
        QString key;
        std::optional<PrefValue> value; // nullopt removes the key
    };
    const std::vector<Op>& ops() const { return m_ops; }

private:
    std::vector<Op> m_ops;
};

// The per-user key-value preferences store: one SQLite file, every write one transaction, so a crash or a
// power cut never leaves half a save. Opening never fails outward: a file that is not a usable database is
// moved aside (never deleted) and a fresh one is started; when no file can be had at all, the store lives in
// memory for this run. Reads and writes answer at once; the Task forms are the asynchronous interface the
// stores use.
class Preferences final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Preferences)

public:
    explicit Preferences(const QString& path, QObject* parent = nullptr);
    ~Preferences() override;

    // The file in the per-user application-data folder.
    static QString defaultPath();

    QString path() const { return m_path; }
    bool isPersistent() const { return m_persistent; }
    // Where a broken file was moved at open, or empty.
    QString movedAsidePath() const { return m_movedAside; }

    std::optional<PrefValue> value(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;
    // Writes the batch in one transaction; false (and nothing changed) when it could not be saved.
    bool commit(const PrefBatch& batch);
    // Folds the write-ahead log into the file and empties it, so no earlier version of a removed value is
    // left on disk (removed values are overwritten in the file itself). False when it could not be done now.
    bool scrub();

    QCoro::Task<std::optional<PrefValue>> get(QString key);
    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<std::optional<qint64>> getInt(QString key);
    QCoro::Task<std::optional<QStringList>> getStringList(QString key);
    QCoro::Task<bool> setString(QString key, QString value);
    QCoro::Task<bool> setInt(QString key, qint64 value);
    QCoro::Task<bool> setStringList(QString key, QStringList value);
    QCoro::Task<bool> remove(QString key);
    QCoro::Task<bool> write(PrefBatch batch);

private:
    bool openAt(const QString& file);
    bool initSchema();
    void closeDb();
    QString moveAside(const QString& file);

    QString m_path;
    QString m_connection;
    QString m_movedAside;
    bool m_persistent = false;
};
