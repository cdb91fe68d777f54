/*
 * Checks that habit logs keep their entries' order and exact texts, including keys that name no
 * day and statuses the app does not know. Stored JSON is read and written back in three ways, then
 * a long random run of changes is played on a DayLog and on a plain list side by side, and last
 * equality is compared for logs built by different routes. Lookups by date have to agree with
 * lookups by key text throughout.
 */
#include "engine/habits/Habit.h"
#include "utils/DayKey.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// A log as the old layout held it: entries in stored order, looked up one by one.
struct Reference
{
    QList<DayLog::Entry> entries;

    // A known key keeps its place and only its status changes; a new key goes to the end. Setting
    // a, b and then a again leaves a first.
    void set(const QString& key, const QString& status)
    {
        for (auto& e : entries)
            if (e.first == key) {
                e.second = status;
                return;
            }
        entries.append({key, status});
    }
    // Once removed, a key that is set again lands at the end, not in its old place.
    void remove(const QString& key)
    {
        entries.removeIf([&key](const DayLog::Entry& e) { return e.first == key; });
    }
    // A missing key gives a null QString, which compares equal to an empty status. Only the
    // entries and the JSON text tell the two apart.
    QString value(const QString& key) const
    {
        for (const auto& e : entries)
            if (e.first == key)
                return e.second;
        return {};
    }
    // Writes compact JSON without spaces, in entry order, so it can be compared with the log's own
    // text character by character.
    QString text() const
    {
        QString out = QStringLiteral("{");
        for (const auto& [key, status] : entries) {
            // Longer than the opening brace means that an entry is already written and needs a
            // comma after it.
            if (out.size() > 1)
                out += QLatin1Char(',');
            appendJsonString(out, key);
            out += QLatin1Char(':');
            appendJsonString(out, status);
        }
        return out + QLatin1Char('}');
    }
};

} // namespace

TEST(DayLog, OddKeysAndStatusesComeBackByteForByte)
{
    // The key and the day of a case are separate probes and may point at different entries: the
    // first case reads "held" by the key of 3 March and Slip by the date of 4 March.
    const struct
    {
        const char* what;
        const char* text;
        const char* key;   // looked up after reading
        const char* value; // what value(key) answers
        QDate day;         // looked up by day
        DayStatus status;  // what status(day) answers
    } cases[] = {
        {"day keys out of order", R"({"2024-03-05":"done","2024-03-03":"held","2024-03-04":"slip"})", "2024-03-03",
         "held", QDate(2024, 3, 4), DayStatus::Slip},
        {"statuses the app does not write", R"({"2024-03-05":"maybe","2024-03-06":"","2024-03-07":"Done"})",
         "2024-03-06", "", QDate(2024, 3, 5), DayStatus::Other},
        {"an empty status is no status", R"({"2024-03-06":""})", "2024-03-06", "", QDate(2024, 3, 6), DayStatus::None},
        {"a key without its leading zeros names no day", R"({"2024-3-05":"done","2024-03-5":"held"})", "2024-3-05",
         "done", QDate(2024, 3, 5), DayStatus::None},
        {"a year with a leading zero names no day", R"({"02024-03-05":"done","0-01-01":"held"})", "02024-03-05", "done",
         QDate(2024, 3, 5), DayStatus::None},
        {"a date that does not exist", R"({"2023-02-29":"done","2024-02-29":"held"})", "2023-02-29", "done",
         QDate(2024, 2, 29), DayStatus::Held},
        {"the first and the last years", R"({"1-01-01":"done","9999-12-31":"slip","10000-01-01":"held"})",
         "10000-01-01", "held", QDate(9999, 12, 31), DayStatus::Slip},
        {"day keys mixed with other keys",
         R"({"2024-03-05":"done","":"held","note":"done","2024-03-04 ":"slip","2024-03-04":"maybe"})", "note", "done",
         QDate(2024, 3, 4), DayStatus::Other},
        {"texts that are escaped",
         "{\"k\\\"\\\\\\n\\u0001\":\"s\\t\\u001f\",\"2024-03-05\":\"\xc3\xa9\xf0\x9f\x98\x80/\"}", "2024-03-05",
         "\xc3\xa9\xf0\x9f\x98\x80/", QDate(2024, 3, 5), DayStatus::Other},
        {"digits of another script", "{\"\xe0\xa5\xa8\xe0\xa5\xa6\xe0\xa5\xa8\xe0\xa5\xaa-03-05\":\"done\"}",
         "\xe0\xa5\xa8\xe0\xa5\xa6\xe0\xa5\xa8\xe0\xa5\xaa-03-05", "done", QDate(2024, 3, 5), DayStatus::None},

        {"no date", R"({"0-00-00":"done"})", "0-00-00", "done", QDate(), DayStatus::None},
        {"a date before the first year", R"({"2024-03-05":"done","-5-03-01":"held"})", "-5-03-01", "held",
         QDate(-5, 3, 1), DayStatus::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The text becomes the log of h1, with an empty h2 beside it, so an empty log has to
        // survive the round trip as well.
        const QString stored = QStringLiteral(R"({"h1":%1,"h2":{}})").arg(QString::fromUtf8(c.text));
        const auto logs = HabitLogs::parse(stored);
        ASSERT_TRUE(logs.has_value());
        EXPECT_EQ(logs->jsonText(), stored);
        EXPECT_EQ(logs->jsonUtf8(), stored.toUtf8());
        // The detour through a Json value must keep the stored order too, such as 5 March before 3
        // March in the first case.
        EXPECT_EQ(HabitLogs::fromJson(logs->toJson()).jsonText(), stored);
        const DayLog& log = logs->of(QStringLiteral("h1"));
        EXPECT_EQ(log.value(QString::fromUtf8(c.key)), QString::fromUtf8(c.value));
        // A key with a missing or extra zero does not answer for the date it resembles:
        // "2024-3-05" is found by its text, yet 5 March 2024 has no status.
        EXPECT_EQ(log.status(c.day), c.status);
        EXPECT_EQ(log.value(c.day), log.value(dayKey(c.day))); // a day's key, even one that names no day
    }
}

TEST(DayLog, ChangesKeepTheOrderAndTextsOfTheOldLayout)
{
    // Day keys, keys that name no day and look like one, and statuses known and not, set and removed in any
    // order: the log answers as a plain list of entries would.
    const QString keys[] = {QStringLiteral("2024-03-05"),
                            QStringLiteral("2024-03-04"),
                            QStringLiteral("2024-03-06"),
                            QStringLiteral("2023-12-31"),
                            QStringLiteral("2024-3-05"),
                            QStringLiteral("note"),
                            QString(),
                            QStringLiteral("2024-03-05 "),
                            QStringLiteral("1-01-01")};
    const QString statuses[] = {
        QStringLiteral("done"), QStringLiteral("held"), QStringLiteral("slip"), QStringLiteral("maybe"), QString(),
        QStringLiteral("x\"y")};
    // The fixed seed gives the same sequence on every run, so the step number in a failure message
    // can be reproduced.
    QRandomGenerator random(44);
    DayLog log;
    Reference ref;
    for (int step = 0; step < 3000; ++step) {
        // Nine keys over 3000 steps come up about 333 times each, so overwriting, removing and
        // adding again happen often.
        const QString& key = keys[random.bounded(int(std::size(keys)))];
        // One step in four removes, so the log tends to stay well filled.
        if (random.bounded(4) == 0) {
            log.remove(key);
            ref.remove(key);
        } else {
            // The empty status is among the choices: setting it keeps an entry with an empty text
            // and is not the same as removing the key.
            const QString& status = statuses[random.bounded(int(std::size(statuses)))];
            log.set(key, status);
            ref.set(key, status);
        }
        // ASSERT stops at the first difference, because once the two are out of step the later
        // ones would tell nothing new.
        ASSERT_EQ(log.entries(), ref.entries) << "after step " << step;
        ASSERT_EQ(log.jsonText(), ref.text());
        for (const QString& k : keys) {
            ASSERT_EQ(log.value(k), ref.value(k)) << qPrintable(k);
            // Lookup by date applies only to keys in the exact form dayKey writes; a text that
            // parses but would be written differently is skipped.
            if (const auto day = parseDayKey(k); day && dayKey(*day) == k) {
                ASSERT_EQ(log.value(*day), ref.value(k));
                ASSERT_EQ(log.status(*day), dayStatusOf(ref.value(k)));
            }
        }
    }
}

TEST(DayLog, LogsWithTheSameEntriesAreEqualHoweverTheyCameAbout)
{
    // The first day passes through "maybe" and "done" before "later", and these replaced statuses
    // must leave no trace that makes a differ from b, which was set once.
    DayLog a;
    a.set(QStringLiteral("2024-03-05"), QStringLiteral("maybe"));
    a.set(QStringLiteral("2024-03-06"), QStringLiteral("perhaps"));
    a.set(QStringLiteral("2024-03-05"), QStringLiteral("done"));
    a.set(QStringLiteral("2024-03-05"), QStringLiteral("later"));
    DayLog b;
    b.set(QStringLiteral("2024-03-05"), QStringLiteral("later"));
    b.set(QStringLiteral("2024-03-06"), QStringLiteral("perhaps"));
    EXPECT_TRUE(a == b);
    b.set(QStringLiteral("2024-03-06"), QStringLiteral("done"));
    EXPECT_FALSE(a == b);
    DayLog c; // the same entries in another order
    // Order is part of equality, just as it is part of the stored text.
    c.set(QStringLiteral("2024-03-06"), QStringLiteral("perhaps"));
    c.set(QStringLiteral("2024-03-05"), QStringLiteral("later"));
    EXPECT_FALSE(a == c);
}
