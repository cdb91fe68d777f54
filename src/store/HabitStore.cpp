#include "store/HabitStore.h"

#include "platform/Clock.h"
#include "utils/DayKey.h"

namespace {

// An object whose member names and values are all texts, in the member order given.
Json textMembers(const Json& obj)
{
    Json out = Json::object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        json::appendMember(out, it.key(), json::fromString(json::textForm(it.value()))); // a parsed object's keys
    return out;
}

// The three keys as read and decoded on a worker.
struct StoredHabits
{
    QList<Habit> habits;
    bool habitsWhole = false;
    HabitLogs log;
    bool logRead = false;
    int badLogEntries = 0;
    Scorecard scorecard;
    bool scorecardWhole = false;
    Preferences::Values raw; // as stored
};

StoredHabits readHabits(Preferences::Values& raw)
{
    StoredHabits out;
    if (auto doc = stored::decode(raw[0], "[]"); doc && doc->is_array()) {
        out.habitsWhole = true;
        for (const Json& e : *doc) {
            if (e.is_object())
                out.habits << Habit::fromJson(e);
            else
                out.habitsWhole = false;
        }
    }
    if (!raw[1]) {
        out.logRead = true;
    } else if (const auto* text = std::get_if<QString>(&*raw[1])) {
        if (auto read = HabitLogs::parse(*text, &out.badLogEntries)) {
            out.logRead = true;
            out.log = std::move(*read);
        }
    }
    if (auto doc = stored::decode(raw[2], "[]"); doc && doc->is_array()) {
        out.scorecardWhole = true;
        for (const Json& e : *doc) {
            if (e.is_object())
                out.scorecard.push_back(textMembers(e));
            else
                out.scorecardWhole = false;
        }
    }
    out.raw = std::move(raw);
    return out;
}

QByteArray habitsBytes(const QList<Habit>& habits)
{
    Json list = Json::array();
    for (const Habit& h : habits)
        list.push_back(h.toJson());
    return json::dumpBytes(list);
}

} // namespace

HabitStore::HabitStore(Preferences& prefs, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_clock(clock)
{}

HabitStore::~HabitStore()
{
    Preferences::finishIfOpen(&m_prefs);
}

QCoro::Task<> HabitStore::init()
{
    // Named apart: g++ 12 cannot keep a braced list in a coroutine's frame across its wait.
    QStringList keys = {habitsKey, logKey, scorecardKey};
    StoredHabits stored =
        co_await m_prefs.load<StoredHabits>(std::move(keys), [](Preferences::Values& raw) { return readHabits(raw); });
    m_backups.clear();
    const auto& storedHabits = stored.raw[0];
    const auto& storedLog = stored.raw[1];
    const auto& storedScorecard = stored.raw[2];

    QList<Habit> habits = std::move(stored.habits);
    bool habitsWhole = stored.habitsWhole;
    // Ids must be unique: the first habit keeps an id (and its marks), a missing or repeated one is replaced.
    QSet<QString> taken;
    for (const Habit& h : habits)
        if (!h.id().isEmpty())
            taken.insert(h.id());
    HabitLogs log = std::move(stored.log);
    for (const QString& id : log.ids())
        taken.insert(id);
    QSet<QString> seen;
    for (Habit& h : habits) {
        if (h.id().isEmpty() || seen.contains(h.id())) {
            h = Habit(freshId(taken), h.name(), h.area(), h.kind(), h.time(), h.tiny(), h.cue(), h.tip(), h.note(),
                      h.start(), h.archived());
            habitsWhole = false;
        }
        seen.insert(h.id());
    }

    if (storedHabits && !habitsWhole)
        keepAside(habitsKey, *storedHabits);
    if (storedLog && (!stored.logRead || stored.badLogEntries > 0))
        keepAside(logKey, *storedLog);
    if (storedScorecard && !stored.scorecardWhole)
        keepAside(scorecardKey, *storedScorecard);

    m_habits = std::move(habits);
    m_log = std::move(log);
    m_scorecard = std::move(stored.scorecard);
    m_loaded = true;
    Q_EMIT changed();
}

QList<Habit> HabitStore::active() const
{
    QList<Habit> out;
    for (const Habit& h : m_habits)
        if (!h.archived())
            out << h;
    return out;
}

std::optional<Habit> HabitStore::habit(const QString& id) const
{
    for (const Habit& h : m_habits)
        if (h.id() == id)
            return h;
    return std::nullopt;
}

QString HabitStore::newId()
{
    QSet<QString> taken;
    for (const Habit& h : m_habits)
        taken.insert(h.id());
    for (const QString& id : m_log.ids())
        taken.insert(id);
    return freshId(taken);
}

QString HabitStore::freshId(const QSet<QString>& taken)
{
    // Two ids made within one millisecond, or after the clock was set back, still differ.
    qint64 micros = std::max(m_clock.now().toMSecsSinceEpoch() * 1000, m_lastIdMicros + 1);
    QString id = QLatin1Char('h') + QString::number(micros);
    while (taken.contains(id))
        id = QLatin1Char('h') + QString::number(++micros);
    m_lastIdMicros = micros;
    return id;
}

QCoro::Task<bool> HabitStore::upsert(Habit habit)
{
    bool replaced = false;
    for (Habit& h : m_habits) {
        if (h.id() == habit.id()) {
            h = habit;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_habits << habit;
    co_return co_await saveAndNotify();
}

QCoro::Task<bool> HabitStore::remove(QString id)
{
    m_habits.removeIf([&id](const Habit& h) { return h.id() == id; });
    m_log.remove(id);
    co_return co_await saveAndNotify();
}

QCoro::Task<bool> HabitStore::mark(QString id, QDate day, std::optional<QString> status)
{
    DayLog& log = m_log.entry(id);
    if (status)
        log.set(dayKey(day), *status);
    else
        log.remove(dayKey(day));
    co_return co_await saveAndNotify();
}

QCoro::Task<bool> HabitStore::setScorecard(Scorecard list)
{
    m_scorecard = std::move(list);
    co_return co_await saveAndNotify();
}

QString HabitStore::habitsText() const
{
    return QString::fromUtf8(habitsBytes(m_habits));
}

QString HabitStore::logText() const
{
    return QString::fromUtf8(m_log.jsonUtf8());
}

QString HabitStore::scorecardText() const
{
    Json list = Json::array();
    for (const Json& e : m_scorecard)
        list.push_back(e);
    return json::dump(list);
}

QString HabitStore::backupKeyFor(const QString& key, const PrefValue& value) const
{
    return stored::asideKey(m_prefs, key, QStringLiteral(".unreadable"), value);
}

void HabitStore::keepAside(const QString& key, const PrefValue& value)
{
    stored::keepAside(m_backups, m_prefs, key, QStringLiteral(".unreadable"), value);
}

QCoro::Task<bool> HabitStore::saveAndNotify()
{
    if (!m_loaded) {
        // Not saved: what init() reads replaces it.
        Q_EMIT changed();
        co_return false;
    }
    PrefBatch batch;
    // The backups travel in the same transaction as the values that overwrite what they keep.
    stored::addAsides(batch, m_backups);
    // Encoded on the writer thread, from copies: a copy shares its data with the member until either changes,
    // and neither holds anything the other thread writes.
    batch.setUtf8String(habitsKey, [habits = m_habits] { return habitsBytes(habits); });
    batch.setUtf8String(logKey, [logs = m_log] { return logs.jsonUtf8(); });
    batch.setString(scorecardKey, scorecardText());
    const size_t backups = m_backups.size();
    // Asked for before the change is shown, so that a change made on the notice is written after this one.
    const QCoro::Task<bool> written = m_prefs.write(std::move(batch));
    Q_EMIT changed();
    const bool saved = co_await written;
    // Kept until a save lands: the backups must reach the file before or with what overwrites their keys.
    if (saved)
        stored::dropWritten(m_backups, backups);
    co_return saved;
}
