#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <string>

// The calendar day of a moment in Indian Standard Time (UTC+05:30), "YYYY-MM-DD": the client book's today, its
// session days and the date of exported plans.
QString istYmd(const QDateTime& moment = QDateTime::currentDateTimeUtc());

// A client's sessions, newest first, kept as the compact JSON text of their list as the book stores it: copies
// share the text, and only what shows or changes sessions parses them. A client holds some twenty sessions for
// each of its few plan items, and the book holds every client in memory.
class SessionList final
{
public:
    SessionList() = default;
    // The object elements of `list`; anything but a list gives none.
    explicit SessionList(const Json& list);

    bool empty() const { return m_text.isEmpty(); }
    // The sessions, newest first; at most `most` of them when it is not negative, the others left unparsed.
    Json list(qsizetype most = -1) const;
    // The newest session, or null when there is none.
    Json first() const;
    // The compact JSON text of the list, as the book stores it: "[]" for none.
    QByteArray text() const;
    // `entry` becomes the newest.
    void prepend(const Json& entry);
    // Removes the session at `index`; false, changing nothing, when there is none there.
    bool removeAt(qsizetype index);

    bool operator==(const SessionList&) const = default;

private:
    QByteArray m_text; // empty for none
};

// One client of the practitioner's client book. Every field is a text or a list; the age is a text as typed.
// The plan lists are kept as the JSON objects they were stored as, the sessions as their list's text, and the
// client's own members that this version does not know as the text they were stored in, so all travel through
// unchanged.
struct Client
{
    QString id;
    QString name;
    QString phone;
    QString age;
    QString goal;
    QString notes;
    QString next;         // the day of the next session, YYYY-MM-DD, or empty
    QStringList cautions; // English texts of the ticked health cautions
    QString planName;
    Json yoga = Json::array();     // {"pose", "secs"}
    Json breath = Json::array();   // {"key", "minutes"}
    Json habits = Json::array();   // {"name", "cue", "tiny", "reward"}
    SessionList sessions;
    QString created;               // the Indian-Standard-Time day the client was added
    // Members of other versions, each as its key's and its value's JSON text, in stored order.
    json::RawMembers unknown;
    // This version's members that were stored in another form than it writes (a number, true or null where a text
    // is kept, null where a list is, a number among the cautions), each as its key and its value's JSON text as
    // stored: while the member still reads as it did, it is written back so, not as the text or list it reads as.
    struct Stored
    {
        std::string key;
        QByteArray value;
        bool operator==(const Stored&) const = default;
    };
    QList<Stored> asStored;

    // The 14 members in their stored order: id, name, phone, age, goal, notes, next, cautions, plan_name, yoga,
    // breath, habits, sessions, created; one the user did not change since it was read as it was stored.
    Json toJson() const;
    // As stored: the 14 members, then the unknown ones, each as it was written; an unchanged member stored in
    // another form is written in that form, byte for byte.
    QByteArray toJsonBytes() const;
    // The same text, appended to `out`.
    void appendJsonBytes(QByteArray& out) const;
    // Reads one stored client: absent or null texts are empty, other values give their text form; the lists of
    // objects keep their object elements only; other members are kept as unknown. Given the object's members as
    // written (`raw`), the unknown ones and the members kept as stored keep their very text. Fails when "cautions"
    // is present and neither null nor a list.
    static Result<Client> fromJson(const Json& object, const json::RawMembers* raw = nullptr);
    // Whether fromJson reads the object without dropping or flattening anything (no list or object where a text
    // belongs, no list member that is no list, no list element of the wrong kind) and can write back every member
    // as it was stored: given the members as written, none of this version's is written twice; without them,
    // none is a number or null that only its stored text keeps as it was.
    static bool readsWhole(const Json& object, const json::RawMembers* raw = nullptr);

    bool operator==(const Client&) const = default;
};

// The elements of an array that are JSON objects, in order; anything else gives an empty array.
Json objectsOf(const Json& value);

// The list's search rule: an empty query matches every client, else the query (already trimmed) lower-cased is
// part of the lower-cased name or of the phone as stored.
bool clientMatches(const Client& client, const QString& query);
// What the client's avatar shows: the first user-perceived character of the name in upper case, "?" for none.
QString clientInitial(const QString& name);
