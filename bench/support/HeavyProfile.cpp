/*
 * Builds the stored values of a heavy profile and commits them to a preferences file. write()
 * makes the folder and commits what batch() gathers; batch() takes the texts from values(), which
 * calls a generator for each larger key, and adds the list and the number itself. The generators
 * share no state: day and item numbers run through remainders to pick contents, with no random
 * source, so a profile with the same scale and `today` gives the same choices again. Days are
 * counted back from `today`, and the Profile's counts decide how much most of them write.
 */
#include "support/HeavyProfile.h"

#include "engine/clients/Client.h"
#include "engine/habits/Habit.h"
#include "store/AyurStore.h"
#include "utils/DayKey.h"
#include "utils/Json.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace heavy {

namespace {

constexpr int kMaxLog = 2000; // the practice store keeps no more

const char* const kBreaths[] = {"box", "long_exhale", "bhramari", "natural", "nadi_shodhana", "sama_vritti"};
const char* const kRoutines[] = {"morning", "back_care", "evening"};
const char* const kMeditations[] = {"breath", "body_scan", "mantra", "loving_kindness", "candle"};
const char* const kPractices[] = {"Asana", "Pranayama", "Meditation", "Study", "Selfless service"};
const char* const kYamaNiyama[] = {"ahimsa", "satya",  "asteya", "brahmacharya", "aparigraha",
                                   "shaucha", "santosha", "tapas", "svadhyaya",    "ishvara_pranidhana"};
const char* const kPoses[] = {"cat_cow", "child", "bridge", "mountain", "tree", "cobra"};
// Both name tables must keep at least 16 entries: client() and exams() index them with a literal
// 16, not with countOf, and a shorter table would be read past its end.
const char* const kFirstNames[] = {"Asha",   "Ravi",    "Meena", "Gopal", "Farida", "Harpreet", "Irfan",  "Jaya",
                                   "Kavita", "Lakshmi", "Mohan", "Neha",  "Omkar",  "Priya",    "Suresh", "Tara"};
const char* const kLastNames[] = {"Rao",   "Shankar", "Iyer",  "Krishnan", "Sheikh", "Kaur",  "Qureshi", "Menon",
                                  "Joshi", "Das",     "Gupta", "Patil",    "Nair",   "Reddy", "Bose",    "Verma"};
const char* const kSessionKinds[] = {"Yoga class", "Breathing", "Habit coaching", "Check-in"};
const char* const kExamKeys[] = {"nadi", "mutra", "mala", "jihva", "shabda", "sparsha", "drik", "akriti"};
// Indexed with a literal 4 in exams(), so its length and that number change together.
const char* const kDoshas[] = {"Vata", "Pitta", "Kapha", "balanced"};
const char* const kSigns[] = {"vata-dry",   "vata-gas",    "vata-worry",   "vata-sleep",  "vata-ache",   "vata-cold",
                              "pitta-acid", "pitta-anger", "pitta-heat",   "pitta-skin",  "pitta-stool", "pitta-hunger",
                              "kapha-heavy", "kapha-mucus", "kapha-sleep", "kapha-weight", "kapha-digest", "kapha-mood"};

// The length as an int, so that a remainder taken with an int index stays signed arithmetic. It
// takes the array by reference; a plain pointer does not compile.
template <typename T, size_t N> constexpr int countOf(const T (&)[N])
{
    return int(N);
}

// A JSON object's compact text from its members' texts, as json::dump writes it, built in one pass.
class ObjectText
{
public:
    // The key is quoted and escaped here, but `value` is pasted in as it stands and must already
    // be JSON. Adding "a" with 1 and "b" with 2 gives {"a":1,"b":2}. A key added twice would
    // appear twice, as nothing looks for it.
    void add(const QString& key, const QByteArray& value)
    {
        // Empty text means no member yet, so the first one opens the object and later ones are
        // parted by a comma.
        m_text += m_text.isEmpty() ? '{' : ',';
        m_text += json::dumpBytes(json::fromString(key));
        m_text += ':';
        m_text += value;
    }
    // The closing brace goes on the returned text, not on m_text. With nothing added no brace was
    // opened, hence the separate empty object.
    QByteArray done() { return m_text.isEmpty() ? QByteArrayLiteral("{}") : m_text + '}'; }

private:
    QByteArray m_text;
};

// The same for an array.
class ArrayText
{
public:
    void add(const QByteArray& value)
    {
        m_text += m_text.isEmpty() ? '[' : ',';
        m_text += value;
    }
    QByteArray done() { return m_text.isEmpty() ? QByteArrayLiteral("[]") : m_text + ']'; }

private:
    QByteArray m_text;
};

QByteArray practiceLog(const Profile& p)
{
    // One session a day, two on every other day, the newest last; the store keeps the last 2,000.
    std::vector<QByteArray> entries;
    for (int d = p.practiceDays() - 1; d >= 0; --d) {
        const QString day = dayKey(p.today.addDays(-d));
        for (int s = 0; s < 1 + d % 2; ++s) {
            // Gives each session its own number, since a day has at most two. Day 3 back has
            // sessions 6 and 7: 6 is a "breath" of key "box" lasting 660 s, 7 a "yoga" of key
            // "back_care" lasting 720 s.
            const int n = d * 2 + s;
            Json e = Json::object();
            e["day"] = json::fromString(day);
            switch (n % 3) {
            case 0:
                e["kind"] = "breath";
                e["key"] = kBreaths[n % countOf(kBreaths)];
                break;
            case 1:
                e["kind"] = "yoga";
                e["key"] = kRoutines[n % countOf(kRoutines)];
                break;
            default:
                e["kind"] = "meditate";
                e["key"] = kMeditations[n % countOf(kMeditations)];
            }
            // Between 300 and 780 seconds, in whole minutes.
            e["secs"] = 300 + (n % 9) * 60;
            entries.push_back(json::dumpBytes(e));
        }
    }
    ArrayText out;
    // Entries run from oldest to newest, so skipping from the front keeps the newest: of 2,500 the
    // first 500 are dropped. The comparison comes first because the unsigned subtraction would
    // wrap on a shorter log.
    const size_t from = entries.size() > size_t(kMaxLog) ? entries.size() - size_t(kMaxLog) : 0;
    for (size_t i = from; i < entries.size(); ++i)
        out.add(entries[i]);
    return out.done();
}

QByteArray sadhana(const Profile& p)
{
    ObjectText out;
    for (int d = p.sadhanaDays() - 1; d >= 0; --d) {
        Json done = Json::array();
        // Leaves out one practice in three, shifting by a day each time. For today (d = 0) numbers
        // 0 and 3 are missing, which leaves Pranayama, Meditation and Selfless service.
        for (int i = 0; i < countOf(kPractices); ++i)
            if ((d + i) % 3 != 0)
                done.push_back(kPractices[i]);
        Json record = Json::object();
        record["done"] = std::move(done);
        // Every fourth day has neither focus member, so records of both shapes occur. Day 4 back
        // has the focus "aparigraha", done, since 4 % 3 is not 0.
        if (d % 4 != 3) {
            record["focus"] = kYamaNiyama[d % countOf(kYamaNiyama)];
            record["focus_done"] = d % 3 != 0;
        }
        out.add(dayKey(p.today.addDays(-d)), json::dumpBytes(record));
    }
    return out.done();
}

// The habit list and the log of their marks, made together so that both use the same ids.
struct Habits
{
    QByteArray habits;
    QByteArray log;
};

Habits habits(const Profile& p)
{
    static const char* const areas[] = {"Health", "Mind", "Work", "Relationships", "Money"};
    static const char* const times[] = {"Morning", "Afternoon", "Evening", "Any time"};
    // Both ends count: with 30 days the first is 29 days before today, and the last one marked is
    // today.
    const QDate first = p.today.addDays(-(p.habitDays() - 1));
    ArrayText list;
    HabitLogs logs;
    for (int i = 0; i < p.habits(); ++i) {
        // Padded to six digits, so habit 7 gets h1700000000000007 and ids stay equally long up to
        // i = 999,999.
        const QString id = QStringLiteral("h1700000000%1").arg(i, 6, 10, QLatin1Char('0'));
        // One habit in five is one to break. As the areas also go by i % 5, these all fall under
        // "Money".
        const bool breaks = i % 5 == 4;
        const Habit habit(id, QStringLiteral("Habit %1").arg(i + 1), QLatin1String(areas[i % 5]),
                          breaks ? QStringLiteral("break") : QStringLiteral("build"), QLatin1String(times[i % 4]),
                          QStringLiteral("stretch for two minutes"), QStringLiteral("I finish my morning tea"),
                          QStringLiteral("Keep it small and keep it daily."), QString(), dayKey(first), i % 10 == 9);
        list.add(json::dumpBytes(habit.toJson()));
        // A reference into `logs`: the marks set below land there directly, and the text is made
        // from it only after the loop.
        DayLog& log = logs.entry(id);
        // As 7 and 11 share no factor, exactly one day in any 11 running is off, and which one
        // depends on the habit: days 0, 11, 22 for habit 0, days 3, 14, 25 for habit 1.
        for (int d = 0; d < p.habitDays(); ++d) {
            // A slip now and then for a habit to break; a day left unmarked now and then for one to build.
            const bool off = (d * 7 + i) % 11 == 0;
            // A habit to break gets a mark on each day, while one to build has no entry at all on
            // an off day.
            if (breaks)
                log.set(dayKey(first.addDays(d)), off ? QStringLiteral("slip") : QStringLiteral("held"));
            else if (!off)
                log.set(dayKey(first.addDays(d)), d % 13 == 5 ? QStringLiteral("held") : QStringLiteral("done"));
        }
    }
    return {list.done(), logs.jsonText().toUtf8()};
}

QByteArray scorecard()
{
    static const char* const rows[][2] = {{"Wake up", "="},         {"Check the phone", "-"}, {"Drink water", "+"},
                                          {"Walk to the bus", "+"}, {"Second coffee", "-"},   {"Read ten pages", "+"}};
    ArrayText out;
    for (const auto& row : rows)
        out.add(json::dumpBytes(Json{{"text", row[0]}, {"mark", row[1]}}));
    return out.done();
}

Client client(const Profile& p, int i)
{
    Client c;
    c.id = QStringLiteral("1767225600%1").arg(i, 9, 10, QLatin1Char('0'));
    // The last name moves on once per 16 clients, giving 256 pairs before they repeat; the number
    // at the end keeps names distinct even then. Client 17 is "Ravi Shankar 18".
    c.name = QStringLiteral("%1 %2 %3")
                 .arg(QLatin1String(kFirstNames[i % 16]), QLatin1String(kLastNames[(i / 16) % 16]))
                 .arg(i + 1);
    // The sum stays within 10000000 to 99999999, so the number has ten digits in all; client 2
    // gets 9810015838. The int product holds up to i = 271,181.
    c.phone = QStringLiteral("98%1").arg(10000000 + (i * 7919) % 90000000, 8, 10, QLatin1Char('0'));
    c.age = QString::number(20 + i % 50);
    c.goal = QStringLiteral("Back pain relief, better sleep");
    c.notes = QStringLiteral("Desk job; lower back stiff in the mornings. Walks twice a week.");
    // Where i divides by 7, i % 14 is 0 or 7, so the date is either a week ago (client 14) or
    // today (client 7). Other clients have an empty date.
    c.next = i % 7 == 0 ? dayKey(p.today.addDays(i % 14 - 7)) : QString();
    if (i % 3 == 0)
        c.cautions = {QStringLiteral("High blood pressure"), QStringLiteral("Back or disc problem")};
    c.planName = QStringLiteral("Gentle back care");
    for (int k = 0; k < 4; ++k)
        c.yoga.push_back(Json{{"pose", kPoses[(i + k) % countOf(kPoses)]}, {"secs", 30 + 15 * k}});
    c.breath.push_back(Json{{"key", "long_exhale"}, {"minutes", 5}});
    c.breath.push_back(Json{{"key", "nadi_shodhana"}, {"minutes", 5}});
    c.habits.push_back(Json{{"name", "Walk after dinner"},
                            {"cue", "After I clear the plates"},
                            {"tiny", "Walk to the gate and back"},
                            {"reward", "A call with my brother"}});
    Json sessions = Json::array();
    // Newest first, a week apart, shifted by up to six days per client: client 3 was seen 10, 17
    // and 24 days ago.
    for (int s = 0; s < p.sessionsPerClient(); ++s) {
        Json e = Json::object();
        e["date"] = json::fromString(dayKey(p.today.addDays(-7 * (s + 1) - i % 7)));
        e["kind"] = kSessionKinds[(i + s) % countOf(kSessionKinds)];
        e["minutes"] = 30 + 15 * (s % 3);
        e["feel"] = 1 + (i + s) % 5;
        e["notes"] = "Back felt looser after cat-cow; kept the breath slow.";
        e["homework"] = "Cat-cow and long exhale every morning";
        // Only the newest session carries the client's next date, so c.next has to be set before
        // this loop.
        e["next"] = s == 0 ? json::fromString(c.next) : Json("");
        sessions.push_back(std::move(e));
    }
    c.sessions = SessionList(sessions);
    // Two clients per day or so, the highest i latest: of 100 clients, number 99 was created 30
    // days ago and number 0 80 days ago.
    c.created = dayKey(p.today.addDays(-(p.clients() - i) / 2 - 30));
    return c;
}

QByteArray clientBook(const Profile& p)
{
    // Newest added first.
    ArrayText out;
    for (int i = p.clients() - 1; i >= 0; --i)
        out.add(client(p, i).toJsonBytes());
    return out.done();
}

QByteArray ticks(const Profile& p)
{
    ObjectText out;
    for (int d = p.tickDays() - 1; d >= 0; --d) {
        Json steps = Json::array();
        // Any seven steps in a row have four ticked, and the pattern shifts with the day. For d =
        // 0 the ticked steps are 0, 2, 3, 6, 7, 9, 10, 13 and 14, in rising order.
        for (int s = 0; s < 16; ++s)
            if ((s * 5 + d) % 7 < 4)
                steps.push_back(s);
        out.add(dayKey(p.today.addDays(-d)), json::dumpBytes(steps));
    }
    return out.done();
}

QByteArray exams(const Profile& p)
{
    ArrayText out;
    for (int i = 0; i < p.exams(); ++i) {
        // The minus binds before the division, which rounds towards zero: exams 0 and 1 are dated
        // today, 2 and 3 yesterday, so the list runs newest first. Every fourth exam has an empty
        // name.
        ExamRecord r(QStringLiteral("1760000000%1").arg(i, 9, 10, QLatin1Char('0')), dayKey(p.today.addDays(-i / 2)),
                     i % 4 == 0 ? QString() : QStringLiteral("%1 %2").arg(QLatin1String(kFirstNames[i % 16])).arg(i),
                     QStringLiteral("Seen after lunch; says sleep has been light this week."));
        for (int k = 0; k < countOf(kExamKeys); ++k) {
            r.findings.insert(QLatin1String(kExamKeys[k]), QLatin1String(kDoshas[(i + k) % 4]));
            if ((i + k) % 3 == 0)
                r.remarks.insert(QLatin1String(kExamKeys[k]), QStringLiteral("Noted twice"));
        }
        out.add(json::dumpBytes(r.toJson()));
    }
    return out.done();
}

QByteArray vikriti()
{
    ObjectText out;
    // The answers cycle through 0, 1 and 2, six signs each. A bare number is already valid JSON,
    // so it needs no dump.
    for (int i = 0; i < countOf(kSigns); ++i)
        out.add(QLatin1String(kSigns[i]), QByteArray::number(i % 3));
    return out.done();
}

QByteArray history(const Profile& p)
{
    ArrayText out;
    // Its length is the store's own limit, whatever the scale.
    for (int i = 0; i < AyurStore::maxHistory; ++i) {
        Json e = Json::object();
        e["date"] = json::fromString(dayKey(p.today.addDays(-7 * i)));
        // The three shares add up to 100 for every i, since what Vata loses Kapha gains: i = 5
        // gives 35, 35 and 30.
        e["pct"] = Json{{"Vata", 40 - i}, {"Pitta", 35}, {"Kapha", 25 + i}};
        e["main"] = "Vata";
        out.add(json::dumpBytes(e));
    }
    return out.done();
}

} // namespace

QList<QPair<QString, QByteArray>> values(const Profile& p)
{
    // Called once for two keys, so that the list and the log below come from the same run.
    Habits h = habits(p);
    return {
        {QStringLiteral("yb.log"), practiceLog(p)},
        {QStringLiteral("yb.sadhana"), sadhana(p)},
        {QStringLiteral("hb.habits"), std::move(h.habits)},
        {QStringLiteral("hb.log"), std::move(h.log)},
        {QStringLiteral("hb.scorecard"), scorecard()},
        {AyurStore::vikritiKey, vikriti()},
        {AyurStore::historyKey, history(p)},
        {AyurStore::dinaKey, ticks(p)},
        {AyurStore::remindersKey, QByteArrayLiteral(R"({"on":false,"times":{}})")},
        {AyurStore::examsKey, exams(p)},
        {QStringLiteral("coach.clients"), clientBook(p)},
        {QStringLiteral("coach.name"), QByteArrayLiteral("Meera Joshi")},
    };
}

// The values that are not text, a string list and an integer, are added here because values() can
// carry only bytes.
PrefBatch batch(const Profile& p)
{
    PrefBatch b;
    for (const auto& [key, text] : values(p))
        b.setUtf8String(key, text);
    b.setStringList(QStringLiteral("yb.gate_ok"), {QStringLiteral("retention"), QStringLiteral("energiser")});
    // 4,320 at scale 1 and 43,200 at scale 10; the LL suffix makes the whole product long long.
    b.setInt(QStringLiteral("yb.japa"), 108LL * 40 * p.scale);
    return b;
}

// False when the folder cannot be made or the commit fails. mkpath also succeeds on a folder that
// already exists, and it must run before Preferences opens a file in it. Everything goes into a
// single commit.
bool write(const Profile& profile, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    Preferences prefs(path);
    return prefs.commit(batch(profile));
}

// Only joins the path and looks at nothing on disk; write() makes the folders that are missing.
QString prefsFileUnderHome(const QString& home)
{
    return QDir(home).filePath(QStringLiteral(".local/share/Vexo/Health/preferences.sqlite"));
}

} // namespace heavy
