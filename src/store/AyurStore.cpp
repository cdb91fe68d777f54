/*
 * Holds the user's Ayurveda records in memory and mirrors them to five preference keys as JSON.
 * init() has the keys read and decoded on a worker, sets aside what could not be kept as stored,
 * then fills the fields and lets changes in. A mutator edits its field and ends in
 * saveAndNotify(), which queues one batch with the five keys, emits changed() and then waits for
 * the outcome. The free functions at the end build the routine's reminders from that state and
 * keep the saved switch in step with what was scheduled.
 */
#include "store/AyurStore.h"

#include "engine/ayurveda/Ayurveda.h"
#include "i18n/I18n.h"
#include "utils/DayKey.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A JSON number as a whole number, its fraction dropped; nullopt for anything else or beyond the range.
// `exact` is cleared when a fraction had to go.
template <typename T> std::optional<T> wholeNumber(const Json& v, bool& exact)
{
    // Integers stay out of double, which cannot hold every 64-bit value. An unsigned one is
    // compared as unsigned: 2^63 read as signed would turn negative and slip under the upper
    // limit. After the check the signed read fits.
    if (v.is_number_integer()) {
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<T>::max())
                                   : v.get<std::int64_t>() < std::int64_t(std::numeric_limits<T>::min()) ||
                                         v.get<std::int64_t>() > std::int64_t(std::numeric_limits<T>::max()))
            return std::nullopt;
        return T(v.get<std::int64_t>());
    }
    const auto d = json::asNumber(v);
    if (!d)
        return std::nullopt;
    const double whole = std::trunc(*d);
    // The upper limit is written as -min because a 64-bit max has no exact double, while min is a
    // power of two and has one. For int, 2147483647.9 is cut to 2147483647 and passes;
    // 2147483648.0 is refused.
    if (whole < double(std::numeric_limits<T>::min()) || whole >= -double(std::numeric_limits<T>::min()))
        return std::nullopt;
    // 2.7 gives 2 and clears `exact`; 3.0 gives 3 and leaves it as it was.
    if (whole != *d)
        exact = false;
    return T(whole);
}

// A missing object is an empty map and counts as whole; something other than an object is an empty
// map and clears `whole`. A value that is not a string stays in its text form but clears `whole`
// too, since saving would write it back as a string. `whole` is only ever cleared here, so one
// flag can collect the result of several calls.
QMap<QString, QString> textMap(const Json* obj, bool& whole)
{
    QMap<QString, QString> out;
    if (!obj)
        return out;
    if (!obj->is_object()) {
        whole = false;
        return out;
    }
    for (auto it = obj->begin(); it != obj->end(); ++it) {
        whole &= it.value().is_string();
        out.insert(QString::fromStdString(it.key()), json::textForm(it.value()));
    }
    return out;
}

Json textObject(const QMap<QString, QString>& map)
{
    Json out = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        json::appendMember(out, it.key().toStdString(), json::fromString(*it)); // a map's keys are unique
    return out;
}

// A member read as text: "" when missing or null; anything but a text is taken in its text form.
QString memberText(const Json& obj, const char* key, bool& whole)
{
    const Json* v = json::member(obj, key);
    if (!v || v->is_null()) {
        // A missing member loses nothing, but a stored null would be saved again as "", so null
        // clears `whole` and missing does not.
        whole &= !v;
        return {};
    }
    whole &= v->is_string();
    return json::textForm(*v);
}

} // namespace

ExamRecord::ExamRecord(QString recordId, QString day, QString who, QString text, QMap<QString, QString> found,
                       QMap<QString, QString> remarked)
    : id(std::move(recordId))
    , date(std::move(day))
    , person(std::move(who))
    , notes(std::move(text))
    , findings(std::move(found))
    , remarks(std::move(remarked))
{}

Json ExamRecord::toJson() const
{
    Json out = Json::object();
    out["id"] = json::fromString(id);
    out["person"] = json::fromString(person);
    out["date"] = json::fromString(date);
    out["notes"] = json::fromString(notes);
    out["findings"] = textObject(findings);
    out["remarks"] = textObject(remarks);
    return out;
}

ExamRecord ExamRecord::fromJson(const Json& obj, bool* whole)
{
    bool kept = true;
    const Json* idValue = json::member(obj, "id");
    // Unlike the other members, the id has to be there as a string for the record to count as
    // whole: upsertExam() and removeExam() find records by it.
    kept &= idValue && idValue->is_string();
    // The compiler may evaluate these arguments in any order; that is harmless, as each call can
    // only clear `kept`.
    ExamRecord r(json::textForm(idValue ? *idValue : Json()), memberText(obj, "date", kept),
                 memberText(obj, "person", kept), memberText(obj, "notes", kept));
    r.findings = textMap(json::member(obj, "findings"), kept);
    r.remarks = textMap(json::member(obj, "remarks"), kept);
    if (whole)
        *whole = kept;
    return r;
}

AyurStore::AyurStore(Preferences& prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
{}

AyurStore::~AyurStore()
{
    // Done in the destructor's body, while the members still exist: saveAndNotify() goes back to
    // m_backups once its write is answered.
    Preferences::finishIfOpen(&m_prefs);
}

namespace {

// The five keys as read and decoded on a worker: each part, and whether it was read whole.
struct StoredAyur
{
    QMap<QString, qint64> signs;
    // This flag and its siblings start false, so a key whose text does not decode to the expected
    // kind counts as not whole without further code.
    bool signsWhole = false;
    std::vector<Json> history;
    bool historyWhole = false;
    QMap<QString, QSet<int>> ticks;
    bool dinaWhole = false;
    bool on = false;
    QMap<QString, QString> times;
    bool remindersWhole = false;
    QList<ExamRecord> exams;
    bool examsWhole = false;
    Preferences::Values raw; // as stored
};

// The order is a contract: readAyur() and the table in init() address the values by position, 0 to
// 4. A key added or moved here has to be added or moved there as well.
QStringList storedKeys()
{
    return {AyurStore::vikritiKey, AyurStore::historyKey, AyurStore::dinaKey, AyurStore::remindersKey,
            AyurStore::examsKey};
}

StoredAyur readAyur(Preferences::Values& raw)
{
    StoredAyur out;
    // Each key on its own: one unreadable value empties only its own part.
    if (auto doc = stored::decode(raw[0], "{}"); doc && doc->is_object()) {
        out.signsWhole = true;
        for (auto it = doc->begin(); it != doc->end(); ++it) {
            if (auto v = wholeNumber<qint64>(it.value(), out.signsWhole))
                out.signs.insert(QString::fromStdString(it.key()), *v);
            else
                out.signsWhole = false;
        }
    }

    if (auto doc = stored::decode(raw[1], "[]"); doc && doc->is_array()) {
        out.historyWhole = true;
        for (Json& e : *doc) {
            if (e.is_object())
                out.history.push_back(std::move(e));
            else
                out.historyWhole = false;
        }
    }

    if (auto doc = stored::decode(raw[2], "{}"); doc && doc->is_object()) {
        out.dinaWhole = true;
        for (auto it = doc->begin(); it != doc->end(); ++it) {
            if (!it.value().is_array()) {
                out.dinaWhole = false;
                continue;
            }
            // A list [1, 2.5] becomes the steps 1 and 2 with dinaWhole cleared; a repeated step
            // collapses in the set.
            QSet<int> steps;
            for (const Json& s : it.value()) {
                if (auto v = wholeNumber<int>(s, out.dinaWhole))
                    steps.insert(*v);
                else
                    out.dinaWhole = false;
            }
            // A day without steps gets no entry, the same rule tick() keeps when the last step of
            // a day is taken away.
            if (!steps.isEmpty())
                out.ticks.insert(QString::fromStdString(it.key()), steps);
        }
    }

    if (auto doc = stored::decode(raw[3], "{}"); doc && doc->is_object()) {
        out.remindersWhole = true;
        // Only the JSON value true switches the reminders on.
        out.on = json::isTrue(*doc, "on");
        // A missing "on" is simply off. A value such as 1 or "yes" also reads as off, but then the
        // part is not whole, so the stored text is kept aside before a save replaces it with
        // false.
        if (const Json* v = json::member(*doc, "on"); v && !v->is_boolean())
            out.remindersWhole = false;
        out.times = textMap(json::member(*doc, "times"), out.remindersWhole);
    }

    if (auto doc = stored::decode(raw[4], "[]"); doc && doc->is_array()) {
        out.examsWhole = true;
        for (const Json& e : *doc) {
            if (!e.is_object()) {
                out.examsWhole = false;
                continue;
            }
            bool whole = true;
            out.exams << ExamRecord::fromJson(e, &whole);
            out.examsWhole &= whole;
        }
    }
    // Moved out last, since the decoding above still reads from it; init() needs the stored values
    // for the backups.
    out.raw = std::move(raw);
    return out;
}

} // namespace

QCoro::Task<> AyurStore::init()
{
    // Named apart: g++ 12 cannot keep a braced list in a coroutine's frame across its wait.
    QStringList keys = storedKeys();
    StoredAyur stored =
        co_await m_prefs.load<StoredAyur>(std::move(keys), [](Preferences::Values& raw) { return readAyur(raw); });
    // Copies noted by an earlier run would otherwise be collected again next to the new ones.
    m_backups.clear();

    struct Part
    {
        const QString& key;
        const std::optional<PrefValue>& stored;
        bool whole;
    };
    // Same order as storedKeys(). The entries refer into `stored`, so this table has to be used up
    // before the fields are moved and `stored` goes.
    const Part parts[] = {{vikritiKey, stored.raw[0], stored.signsWhole},
                          {historyKey, stored.raw[1], stored.historyWhole},
                          {dinaKey, stored.raw[2], stored.dinaWhole},
                          {remindersKey, stored.raw[3], stored.remindersWhole},
                          {examsKey, stored.raw[4], stored.examsWhole}};
    // A key with nothing stored needs no copy, whatever its flag says.
    for (const Part& part : parts)
        if (part.stored && !part.whole)
            keepAside(part.key, *part.stored);

    m_signs = std::move(stored.signs);
    m_history = std::move(stored.history);
    m_ticks = std::move(stored.ticks);
    m_remindersOn = stored.on;
    m_times = std::move(stored.times);
    m_exams = std::move(stored.exams);
    // Set before the signal, so that a slot reacting to changed() can already make a change.
    m_loaded = true;
    Q_EMIT changed();
}

// The arguments are taken by value, as in the other mutators, because a coroutine can outlive the
// caller's variables. A QCoro task starts at once, so the field is already changed when the call
// first returns.
QCoro::Task<bool> AyurStore::setSign(QString id, std::optional<qint64> value)
{
    if (!m_loaded)
        co_return false;
    if (value)
        m_signs.insert(id, *value);
    else
        m_signs.remove(id);
    co_return co_await saveAndNotify();
}

// The place in the history follows the order of saving, not the date. With 12 results, a new day
// makes 13 and the last is dropped; saving a day already there goes from 12 to 11 and back to 12,
// so no other day is lost.
QCoro::Task<bool> AyurStore::saveVikriti(QDate day, Json pct, std::optional<QString> main)
{
    if (!m_loaded)
        co_return false;
    const QString key = dayKey(day);
    std::erase_if(m_history, [&key](const Json& e) { return json::str(e, "date") == key; });
    Json entry = Json::object();
    entry["date"] = json::fromString(key);
    entry["pct"] = std::move(pct);
    // No main result is stored as a JSON null, so the member is present either way.
    entry["main"] = main ? json::fromString(*main) : Json();
    m_history.insert(m_history.begin(), std::move(entry));
    // Guarded because resize() on a shorter history would pad it with null entries.
    if (m_history.size() > size_t(maxHistory))
        m_history.resize(size_t(maxHistory));
    co_return co_await saveAndNotify();
}

QCoro::Task<bool> AyurStore::tick(QDate day, int step, bool on)
{
    if (!m_loaded)
        co_return false;
    const QString key = dayKey(day);
    // operator[] creates an empty set for a day not seen before, even when a step is being taken
    // away; the check below removes it again.
    QSet<int>& steps = m_ticks[key];
    if (on)
        steps.insert(step);
    else
        steps.remove(step);
    // `steps` refers into the map and is dangling after this removal, so it must not be used
    // further down.
    if (steps.isEmpty())
        m_ticks.remove(key);
    co_return co_await saveAndNotify();
}

QSet<int> AyurStore::ticksOn(const QDate& day) const
{
    return m_ticks.value(dayKey(day));
}

// With streakSteps at 6: 3 ticks today, 6 yesterday, 7 the day before and 5 before that give 2,
// because today is passed over and the walk stops at the day with 5. What counts is how many steps
// were ticked, not which.
int AyurStore::dinaStreak(const QDate& today) const
{
    const auto full = [this](const QDate& d) { return ticksOn(d).size() >= streakSteps; };
    // Today may still be in progress: a run up to yesterday still counts.
    QDate d = full(today) ? today : today.addDays(-1);
    int count = 0;
    // An invalid date ends the walk, so an invalid `today` gives 0.
    while (d.isValid() && full(d)) {
        ++count;
        d = d.addDays(-1);
    }
    return count;
}

QCoro::Task<bool> AyurStore::setRemindersOn(bool on)
{
    if (!m_loaded)
        co_return false;
    m_remindersOn = on;
    co_return co_await saveAndNotify();
}

QCoro::Task<bool> AyurStore::setTime(QString slot, QString time)
{
    if (!m_loaded)
        co_return false;
    m_times.insert(slot, time);
    co_return co_await saveAndNotify();
}

QCoro::Task<bool> AyurStore::upsertExam(ExamRecord record)
{
    if (!m_loaded)
        co_return false;
    // The id is compared before `record` is moved from; the branches below may then consume it.
    const auto it =
        std::find_if(m_exams.begin(), m_exams.end(), [&record](const ExamRecord& r) { return r.id == record.id; });
    if (it != m_exams.end())
        *it = std::move(record);
    else
        m_exams.prepend(std::move(record));
    co_return co_await saveAndNotify();
}

QCoro::Task<bool> AyurStore::removeExam(QString id)
{
    if (!m_loaded)
        co_return false;
    // An id that matches nothing still leads to a save and a notice, so true means that the write
    // succeeded, not that a record was removed.
    m_exams.removeIf([&id](const ExamRecord& r) { return r.id == id; });
    co_return co_await saveAndNotify();
}

namespace {

// This and the next four encoders work on their arguments alone, because a save runs them in the
// writer on captured copies while the store may go on changing. The text getters below call the
// same functions, so both give the same text for the same state.
QByteArray signsBytes(const QMap<QString, qint64>& signs)
{
    Json out = Json::object();
    for (auto it = signs.cbegin(); it != signs.cend(); ++it)
        json::appendMember(out, it.key().toStdString(), *it);
    return json::dumpBytes(out);
}

QByteArray historyBytes(const std::vector<Json>& history)
{
    Json out = Json::array();
    for (const Json& e : history)
        out.push_back(e);
    return json::dumpBytes(out);
}

QByteArray ticksBytes(const QMap<QString, QSet<int>>& ticks)
{
    Json out = Json::object();
    out.get_ref<Json::object_t&>().reserve(size_t(ticks.size()));
    for (auto it = ticks.cbegin(); it != ticks.cend(); ++it) {
        // A QSet has no fixed order; sorting makes the same ticks give the same text.
        QList<int> steps = it->values();
        std::sort(steps.begin(), steps.end());
        Json list = Json::array();
        for (int s : steps)
            list.push_back(s);
        json::appendMember(out, it.key().toStdString(), std::move(list));
    }
    return json::dumpBytes(out);
}

// The switch is written as a JSON boolean, the one form that readAyur() takes for on.
QByteArray remindersBytes(bool on, const QMap<QString, QString>& times)
{
    Json out = Json::object();
    out["on"] = on;
    out["times"] = textObject(times);
    return json::dumpBytes(out);
}

QByteArray examsBytes(const QList<ExamRecord>& exams)
{
    Json out = Json::array();
    for (const ExamRecord& r : exams)
        out.push_back(r.toJson());
    return json::dumpBytes(out);
}

} // namespace

QString AyurStore::signsText() const
{
    return QString::fromUtf8(signsBytes(m_signs));
}

QString AyurStore::historyText() const
{
    return QString::fromUtf8(historyBytes(m_history));
}

QString AyurStore::ticksText() const
{
    return QString::fromUtf8(ticksBytes(m_ticks));
}

QString AyurStore::remindersText() const
{
    return QString::fromUtf8(remindersBytes(m_remindersOn, m_times));
}

QString AyurStore::examsText() const
{
    return QString::fromUtf8(examsBytes(m_exams));
}

// Has to use the same suffix as keepAside(), or the key answered here would not be the one the
// copy is written to.
QString AyurStore::backupKeyFor(const QString& key, const PrefValue& value) const
{
    return stored::asideKey(m_prefs, key, QStringLiteral(".unreadable"), value);
}

void AyurStore::keepAside(const QString& key, const PrefValue& value)
{
    stored::keepAside(m_backups, m_prefs, key, QStringLiteral(".unreadable"), value);
}

QCoro::Task<bool> AyurStore::saveAndNotify()
{
    PrefBatch batch;
    // The backups travel in the same transaction as the values that overwrite what they keep.
    stored::addAsides(batch, m_backups);
    // Written by the writer from copies of the fields (the Qt containers share their data until one changes),
    // so years of ticks and examinations are encoded there, not here.
    batch.setUtf8String(vikritiKey, [signs = m_signs] { return signsBytes(signs); });
    // A std::vector does not share its data as the Qt containers do: its entries are copied right
    // here, which the cap in saveVikriti() helps to keep small.
    batch.setUtf8String(historyKey, [history = m_history] { return historyBytes(history); });
    batch.setUtf8String(dinaKey, [ticks = m_ticks] { return ticksBytes(ticks); });
    batch.setUtf8String(remindersKey, [on = m_remindersOn, times = m_times] { return remindersBytes(on, times); });
    batch.setUtf8String(examsKey, [exams = m_exams] { return examsBytes(exams); });
    // Counted before the wait, so that only the copies carried by this batch are dropped when it
    // succeeds. After a failure they stay in m_backups and go with the next save.
    const size_t backups = m_backups.size();
    // Asked for before the change is shown, so that a change made on the notice is written after this one.
    const QCoro::Task<bool> written = m_prefs.write(std::move(batch));
    Q_EMIT changed();
    const bool saved = co_await written;
    if (saved)
        stored::dropWritten(m_backups, backups);
    co_return saved;
}

QList<Reminder> dinaReminders(const Ayurveda& ayurveda, const AyurStore& store)
{
    const QStringList steps = ayurveda.dinacharya();
    QList<Reminder> out;
    // A slot's "steps" are zero-based positions in the routine: [0, 2] gives a body of the first
    // and third steps.
    for (const Json& slot : ayurveda.dinaSlots()) {
        QStringList body;
        // The shape check keeps every step index inside the routine.
        for (const Json& i : slot.at("steps"))
            body << steps.at(i.get<qsizetype>());
        out << Reminder{routineTime(slot, store.times()),
                        t("Dinacharya") + QStringLiteral(" — ") + json::textForm(slot.at("label")),
                        body.join(QStringLiteral(" · "))};
    }
    return out;
}

namespace {

// Applies the reminders of the switch as the store holds it; a failure switches them off again.
QCoro::Task<ReminderChange> applyDinaReminders(AyurStore& store, DinaReminders& reminders, const Ayurveda& doc,
                                               bool saved)
{
    // Read from the store rather than passed in, since the switch may have changed while the save
    // was awaited.
    const bool on = store.remindersOn();
    const QList<Reminder> list = dinaReminders(doc, store);
    // Three cases meet here. Off: apply() gets false, and its success is enough. On with
    // reminders: apply() gets true and has to succeed. On with an empty list: apply() gets false,
    // and the last test still sends it to the fallback, as nothing is scheduled.
    if (co_await reminders.apply(list, on && !list.isEmpty()) && (!on || !list.isEmpty()))
        co_return saved ? ReminderChange::Done : ReminderChange::NotSaved;
    if (on) {
        // The result of this save is not looked at: the answer is NotScheduled either way, and the
        // switch in memory is off.
        co_await store.setRemindersOn(false);
        co_await reminders.apply({}, false);
    }
    co_return ReminderChange::NotScheduled;
}

} // namespace

// `doc` is held as a shared pointer so that the document outlives the waits; `store` and
// `reminders` are plain references, and the caller has to keep them alive until the task is done.
QCoro::Task<ReminderChange> switchDinaReminders(AyurStore& store, DinaReminders& reminders,
                                                std::shared_ptr<const Ayurveda> doc, bool on)
{
    // Switching off skips the question, so it works without permission.
    if (on && !co_await reminders.requestPermission())
        co_return ReminderChange::Refused;
    // Checked before the switch is touched, so a routine without slots causes no save.
    if (on && dinaReminders(*doc, store).isEmpty())
        co_return ReminderChange::NotScheduled;
    const bool saved = co_await store.setRemindersOn(on);
    co_return co_await applyDinaReminders(store, reminders, *doc, saved);
}

QCoro::Task<ReminderChange> setDinaReminderTime(AyurStore& store, DinaReminders& reminders,
                                                std::shared_ptr<const Ayurveda> doc, QString slot, QString time)
{
    // The time goes into the store first because dinaReminders() reads it from there. If the write
    // fails, memory still has the new time, so the reminders are scheduled with it and the answer
    // is NotSaved.
    const bool saved = co_await store.setTime(std::move(slot), std::move(time));
    if (!store.remindersOn())
        co_return saved ? ReminderChange::Done : ReminderChange::NotSaved;
    co_return co_await applyDinaReminders(store, reminders, *doc, saved);
}
