#pragma once

#include "platform/Preferences.h"
#include "platform/Reminders.h"
#include "store/StoredValues.h"
#include "utils/Json.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Ayurveda;

// One eight-fold examination of a person. `findings` maps an examination key to a dosha or "balanced",
// `remarks` an examination key to free text.
struct ExamRecord
{
    QString id;
    QString date; // a day key
    QString person;
    QString notes;
    QMap<QString, QString> findings;
    QMap<QString, QString> remarks;

    ExamRecord(QString recordId, QString day, QString who = {}, QString text = {}, QMap<QString, QString> found = {},
               QMap<QString, QString> remarked = {});

    // "id", "person", "date", "notes", "findings", "remarks", in this order.
    Json toJson() const;
    // Every member in its text form: "" for a missing person, date or notes, "null" for a missing id, no
    // findings or remarks when missing. `whole`, when given, is cleared if anything had to be turned into text
    // or left out, so the caller can keep the stored value aside.
    static ExamRecord fromJson(const Json& obj, bool* whole = nullptr);

    bool operator==(const ExamRecord&) const = default;
};

// The user's own Ayurveda data: the imbalance check's answers and its saved daily results, the daily
// routine's ticks with the reminder switch and times, and the examination records, under "ay.vikriti",
// "ay.vikriti_hist", "ay.dina", "ay.reminders" and "ay.exams". A mutator changes memory, saves all five keys
// in one transaction, emits changed() and answers whether the save succeeded; a failed save leaves memory
// changed, and the next change writes everything again. Changes asked for before init() has finished are
// refused (false, nothing changed), so they can neither be lost under what init() reads nor write keys not
// read yet.
class AyurStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AyurStore)

public:
    static inline const QString vikritiKey = QStringLiteral("ay.vikriti");
    static inline const QString historyKey = QStringLiteral("ay.vikriti_hist");
    static inline const QString dinaKey = QStringLiteral("ay.dina");
    static inline const QString remindersKey = QStringLiteral("ay.reminders");
    static inline const QString examsKey = QStringLiteral("ay.exams");
    static constexpr int maxHistory = 12;
    static constexpr int streakSteps = 6; // ticked steps that make a day of the streak

    explicit AyurStore(Preferences& prefs, QObject* parent = nullptr);
    // Waits for its saves in flight, so none of them is answered after it has gone.
    ~AyurStore() override;

    // Reads the five keys, each on its own: an unreadable key leaves its part empty, an unreadable element
    // is skipped, and what could not be kept as stored is copied to a backup key (see backupKeyFor) by the
    // first save, in the same transaction that overwrites it. Emits changed() once; never fails.
    QCoro::Task<> init();
    bool isLoaded() const { return m_loaded; }

    const QMap<QString, qint64>& signs() const { return m_signs; }
    // Newest first, at most maxHistory after a save: {"date", "pct", "main"}.
    const std::vector<Json>& history() const { return m_history; }
    const QMap<QString, QSet<int>>& ticks() const { return m_ticks; }
    bool remindersOn() const { return m_remindersOn; }
    const QMap<QString, QString>& times() const { return m_times; }
    // Newest first.
    const QList<ExamRecord>& exams() const { return m_exams; }

    // Sets a sign's answer, or removes it for none.
    QCoro::Task<bool> setSign(QString id, std::optional<qint64> value);
    // Keeps one result per day, the latest first, at most maxHistory.
    QCoro::Task<bool> saveVikriti(QDate day, Json pct, std::optional<QString> main);
    QCoro::Task<bool> tick(QDate day, int step, bool on);
    // The ticked steps of a day; empty (and nothing stored) for a day without ticks.
    QSet<int> ticksOn(const QDate& day) const;
    // Consecutive days with at least streakSteps ticks, ending today, or yesterday while today has fewer.
    int dinaStreak(const QDate& today) const;
    QCoro::Task<bool> setRemindersOn(bool on);
    // The user's reminder time "HH:MM" for a routine slot.
    QCoro::Task<bool> setTime(QString slot, QString time);
    // Replaces the record with the same id in its place, or puts it first.
    QCoro::Task<bool> upsertExam(ExamRecord record);
    QCoro::Task<bool> removeExam(QString id);

    // Where the unreadable stored value of `key` is kept: "<key>.unreadable", or a numbered one after it when
    // that key already holds a different value.
    QString backupKeyFor(const QString& key, const PrefValue& value) const;

    // The text of each key as a save writes it.
    QString signsText() const;
    QString historyText() const;
    QString ticksText() const;
    QString remindersText() const;
    QString examsText() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> saveAndNotify();
    void keepAside(const QString& key, const PrefValue& value);

    Preferences& m_prefs;
    bool m_loaded = false;
    QMap<QString, qint64> m_signs;
    std::vector<Json> m_history;
    QMap<QString, QSet<int>> m_ticks;
    bool m_remindersOn = false;
    QMap<QString, QString> m_times;
    QList<ExamRecord> m_exams;
    stored::Asides m_backups; // written with the next save
};

// The daily-routine reminders of a document and the user's times: one per routine slot, in slot order,
// titled "Dinacharya — <slot>", the body the slot's steps joined by " · ".
QList<Reminder> dinaReminders(const Ayurveda& ayurveda, const AyurStore& store);

// What became of a change to the routine's reminders.
enum class ReminderChange {
    Done,
    Refused,      // the notification service is not available: nothing changed
    NotSaved,     // in place, but the switch or time could not be saved
    NotScheduled, // the reminders could not all be scheduled: the switch is off again, nothing left scheduled
};

// Switches the routine's reminders. Switching on asks the notification service first; then the switch is
// saved and the reminders are applied. When they cannot all be scheduled (or there are none to schedule)
// the switch goes back off and anything scheduled is cancelled, so it never reads "on" with nothing
// scheduled.
QCoro::Task<ReminderChange> switchDinaReminders(AyurStore& store, DinaReminders& reminders,
                                                std::shared_ptr<const Ayurveda> doc, bool on);
// Saves the user's time for a slot and, with the reminders on, schedules them all anew (falling back to
// off as switching on does).
QCoro::Task<ReminderChange> setDinaReminderTime(AyurStore& store, DinaReminders& reminders,
                                                std::shared_ptr<const Ayurveda> doc, QString slot, QString time);
