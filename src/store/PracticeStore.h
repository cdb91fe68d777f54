#pragma once

#include "engine/yoga/PracticeRecorder.h"
#include "platform/Preferences.h"
#include "utils/Json.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

class Clock;

// The user's own practice: the log of timed sessions, the daily sadhana records, the confirmed safety gates
// and the all-time japa count, kept under "yb.log", "yb.sadhana", "yb.gate_ok" and "yb.japa". Every change is
// made in memory, saved with all four keys in one transaction, then announced by changed(); a mutator answers
// whether its save reached the file. A change whose save failed stays in memory and goes with the next save.
//
// Loading never fails outward and never loses data: each key is read on its own, so one unreadable key does
// not empty the others; a stored value that cannot be read whole is copied to "<key>.broken" before anything
// overwrites it. Changes made before loading has finished are kept and merged into what was stored.
class PracticeStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PracticeStore)

public:
    static constexpr int maxLog = 2000;
    static constexpr qint64 minSessionSecs = 30;

    explicit PracticeStore(const Clock& clock, QObject* parent = nullptr);
    // Waits for its load and saves in flight, so none of them is answered after it has gone.
    ~PracticeStore() override;

    // Reads the four keys, then notifies; once.
    QCoro::Task<> init(Preferences* prefs);
    bool isLoaded() const { return m_loaded; }

    // Appends a session of today unless it is shorter than 30 seconds (then nothing changes, nobody is told,
    // and the answer is true).
    QCoro::Task<bool> addSession(QString kind, QString key, qint64 secs);
    QCoro::Task<bool> addJapa(qint64 count);
    // Stores `record` as today's sadhana record, replacing any record of today.
    QCoro::Task<bool> setSadhana(Json record);
    QCoro::Task<bool> confirmGate(QString kind);
    // Records what the players and the japa counter hand over into this store, for as long as it lives.
    PracticeRecorder recorder();

    // Whole minutes per kind over the seven calendar days ending on `now`'s day; kinds without sessions absent.
    QMap<QString, qint64> weekMinutes(const QDateTime& now) const;
    // Days with a ticked practice or a kept focus.
    QSet<QString> sadhanaDays() const;
    // Days with a logged session.
    QSet<QString> practiceDays() const;
    // Today's stored sadhana record, or {"done": []} (not stored) when today has none.
    Json today() const;
    QString todayKey() const;

    const Json& log() const { return m_log; }
    const Json& sadhana() const { return m_sadhana.json(); }
    const QStringList& gateOk() const { return m_gateOk; }
    qint64 japaTotal() const { return m_japaTotal; }
    const Clock& clock() const { return m_clock; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> save();
    PrefBatch batch() const;

    const Clock& m_clock;
    Preferences* m_prefs = nullptr;     // null until loaded
    Preferences* m_loadedFrom = nullptr; // set when loading starts
    PrefBatch m_asides;             // copies of unreadable stored values not yet written
    bool m_initStarted = false;
    bool m_loaded = false;

    Json m_log = Json::array();
    json::IndexedObject m_sadhana; // a record per day for years: set and found through its index
    QStringList m_gateOk;
    qint64 m_japaTotal = 0;

    // What changed before the stored state was read, merged into it once it is.
    Json m_earlySessions = Json::array();
    Json m_earlySadhana = Json::object();
    QStringList m_earlyGates;
    qint64 m_earlyJapa = 0;
};
