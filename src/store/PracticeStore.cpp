#include "store/PracticeStore.h"

#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "utils/DayKey.h"

#include <QPointer>
#include <limits>

namespace {

const QString logKey = QStringLiteral("yb.log");
const QString sadhanaKey = QStringLiteral("yb.sadhana");
const QString gatesKey = QStringLiteral("yb.gate_ok");
const QString japaKey = QStringLiteral("yb.japa");

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// An entry this store could have written: anything else in a stored log is foreign.
bool readableEntry(const Json& e)
{
    if (!e.is_object())
        return false;
    const Json* day = json::member(e, "day");
    const Json* kind = json::member(e, "kind");
    const Json* key = json::member(e, "key");
    const auto secs = json::integer(e, "secs");
    return day && day->is_string() && parseDayKey(json::toQString(*day)) && kind && kind->is_string() && key &&
           key->is_string() && secs && *secs >= 0 && *secs <= std::numeric_limits<int>::max();
}

// The stored log: the readable entries, and whether that was all of it.
std::pair<Json, bool> readLog(const std::optional<PrefValue>& raw)
{
    Json log = Json::array();
    if (!raw)
        return {log, true};
    const auto* text = std::get_if<QString>(&*raw);
    if (!text)
        return {log, false};
    auto parsed = json::parse(*text);
    if (!parsed || !parsed->is_array())
        return {log, false};
    Json stored = std::move(parsed).value();
    bool whole = true;
    for (Json& e : stored) {
        if (readableEntry(e))
            log.push_back(std::move(e));
        else
            whole = false;
    }
    return {log, whole};
}

// The stored sadhana days: the days whose record is an object, and whether that was all of them.
std::pair<json::IndexedObject, bool> readSadhana(const std::optional<PrefValue>& raw)
{
    if (!raw)
        return {json::IndexedObject(), true};
    const auto* text = std::get_if<QString>(&*raw);
    if (!text)
        return {json::IndexedObject(), false};
    auto parsed = json::parse(*text);
    if (!parsed || !parsed->is_object())
        return {json::IndexedObject(), false};
    Json stored = std::move(parsed).value();
    Json days = Json::object();
    bool whole = true;
    for (auto& [day, record] : stored.items()) {
        if (record.is_object())
            json::appendMember(days, day, std::move(record)); // the parse left each day once
        else
            whole = false;
    }
    return {json::IndexedObject(std::move(days)), whole};
}

// The two large values as read and decoded on a worker, with what was stored for the keys kept aside.
struct StoredPractice
{
    Json log;
    bool logWhole = true;
    json::IndexedObject sadhana;
    bool sadhanaWhole = true;
    Preferences::Values raw; // the four keys as stored
};

void appendOnce(QStringList& list, const QString& s)
{
    if (!list.contains(s))
        list << s;
}

} // namespace

PracticeStore::PracticeStore(const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{}

PracticeStore::~PracticeStore()
{
    Preferences::finishIfOpen(m_loadedFrom);
}

QCoro::Task<> PracticeStore::init(Preferences* prefs)
{
    if (m_initStarted || !prefs)
        co_return;
    m_initStarted = true;
    m_loadedFrom = prefs;

    // Named apart: g++ 12 cannot keep a braced list in a coroutine's frame across its wait.
    QStringList keys = {logKey, sadhanaKey, gatesKey, japaKey};
    StoredPractice stored = co_await prefs->load<StoredPractice>(std::move(keys), [](Preferences::Values& raw) {
            StoredPractice out;
            std::tie(out.log, out.logWhole) = readLog(raw[0]);
            std::tie(out.sadhana, out.sadhanaWhole) = readSadhana(raw[1]);
            out.raw = std::move(raw);
            return out;
        });
    const auto& rawLog = stored.raw[0];
    const auto& rawSadhana = stored.raw[1];
    const auto& rawGates = stored.raw[2];
    const auto& rawJapa = stored.raw[3];

    PrefBatch asides;
    const auto keepAside = [&](const QString& key, const PrefValue& value) {
        QString name = key + QStringLiteral(".broken");
        for (int n = 2; prefs->contains(name); ++n)
            name = key + QStringLiteral(".broken.") + QString::number(n);
        if (const auto* s = std::get_if<QString>(&value))
            asides.setString(name, *s);
        else if (const auto* i = std::get_if<qint64>(&value))
            asides.setInt(name, *i);
        else
            asides.setStringList(name, std::get<QStringList>(value));
    };

    Json log = std::move(stored.log);
    if (!stored.logWhole)
        keepAside(logKey, *rawLog);
    json::IndexedObject sadhana = std::move(stored.sadhana);
    if (!stored.sadhanaWhole)
        keepAside(sadhanaKey, *rawSadhana);
    QStringList gates;
    if (rawGates) {
        if (const auto* list = std::get_if<QStringList>(&*rawGates))
            for (const QString& g : *list)
                appendOnce(gates, g);
        else
            keepAside(gatesKey, *rawGates);
    }
    qint64 japa = 0;
    if (rawJapa) {
        if (const auto* n = std::get_if<qint64>(&*rawJapa))
            japa = *n;
        else
            keepAside(japaKey, *rawJapa);
    }

    // Nothing may overwrite a value that could not be kept aside: a copy that cannot be written now travels in
    // the same transaction as every later save, until one lands.
    if (!asides.isEmpty()) {
        const bool kept = co_await prefs->write(asides);
        if (!kept)
            m_asides = std::move(asides);
    }

    // Merged in one step, after the last wait, so a change made meanwhile is either here or comes after.
    const bool early =
        !m_earlySessions.empty() || !m_earlySadhana.empty() || !m_earlyGates.isEmpty() || m_earlyJapa != 0;
    for (Json& e : m_earlySessions)
        log.push_back(std::move(e));
    if (log.size() > size_t(maxLog))
        log.erase(log.begin(), log.begin() + std::ptrdiff_t(log.size() - size_t(maxLog)));
    for (auto& [day, record] : m_earlySadhana.items())
        sadhana.set(day, std::move(record));
    for (const QString& g : std::as_const(m_earlyGates))
        appendOnce(gates, g);
    m_log = std::move(log);
    m_sadhana = std::move(sadhana);
    stored.raw.clear();
    m_gateOk = std::move(gates);
    m_japaTotal = saturatingAdd(japa, m_earlyJapa);
    m_earlySessions = Json::array();
    m_earlySadhana = Json::object();
    m_earlyGates.clear();
    m_earlyJapa = 0;
    m_loaded = true;
    m_prefs = prefs;
    if (!early) {
        Q_EMIT changed();
        co_return;
    }
    const QCoro::Task<bool> saving = save(); // asked for first: a change made on the notice is written after it
    Q_EMIT changed();
    co_await saving;
}

QCoro::Task<bool> PracticeStore::addSession(QString kind, QString key, qint64 secs)
{
    if (secs < minSessionSecs)
        co_return true;
    Json entry = Json::object();
    entry["day"] = json::fromString(todayKey());
    entry["kind"] = json::fromString(kind);
    entry["key"] = json::fromString(key);
    entry["secs"] = std::min<qint64>(secs, std::numeric_limits<int>::max());
    if (!m_loaded)
        m_earlySessions.push_back(entry);
    m_log.push_back(std::move(entry));
    if (m_log.size() > size_t(maxLog))
        m_log.erase(m_log.begin(), m_log.begin() + std::ptrdiff_t(m_log.size() - size_t(maxLog)));
    const QCoro::Task<bool> saving = save(); // asked for first: a change made on the notice is written after it
    Q_EMIT changed();
    co_return co_await saving;
}

QCoro::Task<bool> PracticeStore::addJapa(qint64 count)
{
    m_japaTotal = saturatingAdd(m_japaTotal, count);
    if (!m_loaded)
        m_earlyJapa = saturatingAdd(m_earlyJapa, count);
    const QCoro::Task<bool> saving = save(); // asked for first: a change made on the notice is written after it
    Q_EMIT changed();
    co_return co_await saving;
}

QCoro::Task<bool> PracticeStore::setSadhana(Json record)
{
    if (!record.is_object())
        co_return false;
    const std::string day = todayKey().toStdString();
    if (!m_loaded)
        m_earlySadhana[day] = record;
    m_sadhana.set(day, std::move(record));
    const QCoro::Task<bool> saving = save(); // asked for first: a change made on the notice is written after it
    Q_EMIT changed();
    co_return co_await saving;
}

QCoro::Task<bool> PracticeStore::confirmGate(QString kind)
{
    appendOnce(m_gateOk, kind);
    if (!m_loaded)
        appendOnce(m_earlyGates, kind);
    const QCoro::Task<bool> saving = save(); // asked for first: a change made on the notice is written after it
    Q_EMIT changed();
    co_return co_await saving;
}

PracticeRecorder PracticeStore::recorder()
{
    QPointer<PracticeStore> self(this);
    return {[self](const QString& kind, const QString& key, qint64 secs) {
                if (self)
                    self->addSession(kind, key, secs);
            },
            [self](qint64 count) {
                if (self)
                    self->addJapa(count);
            }};
}

QMap<QString, qint64> PracticeStore::weekMinutes(const QDateTime& now) const
{
    QSet<QString> week;
    for (const QDate& d : daysEndingOn(now.date(), 7))
        week.insert(dayKey(d));
    QMap<QString, qint64> secs;
    for (const Json& e : m_log) {
        const auto s = json::integer(e, "secs");
        if (s && week.contains(json::str(e, "day")))
            secs[json::text(e, "kind")] += *s;
    }
    QMap<QString, qint64> minutes;
    for (auto it = secs.cbegin(); it != secs.cend(); ++it)
        minutes.insert(it.key(), (it.value() + 30) / 60);
    return minutes;
}

QSet<QString> PracticeStore::sadhanaDays() const
{
    QSet<QString> out;
    for (const auto& [day, record] : m_sadhana.json().items())
        if (!json::array(record, "done").empty() || json::isTrue(record, "focus_done"))
            out.insert(QString::fromStdString(day));
    return out;
}

QSet<QString> PracticeStore::practiceDays() const
{
    QSet<QString> out;
    for (const Json& e : m_log)
        out.insert(json::text(e, "day"));
    return out;
}

Json PracticeStore::today() const
{
    if (const Json* record = m_sadhana.find(todayKey().toStdString()); record && record->is_object())
        return *record;
    return Json{{"done", Json::array()}};
}

QString PracticeStore::todayKey() const
{
    return dayKey(m_clock.now());
}

PrefBatch PracticeStore::batch() const
{
    PrefBatch b = m_asides;
    b.setString(logKey, json::dump(m_log))
        .setString(sadhanaKey, json::dump(m_sadhana.json()))
        .setStringList(gatesKey, m_gateOk)
        .setInt(japaKey, m_japaTotal);
    return b;
}

QCoro::Task<bool> PracticeStore::save()
{
    // Built when it is written, so the last write of every key carries the latest state.
    if (!m_prefs)
        co_return false;
    PrefBatch all = batch();
    const bool saved = co_await m_prefs->write(std::move(all));
    if (saved)
        m_asides = PrefBatch();
    co_return saved;
}
