#pragma once

#include "engine/clients/Client.h"
#include "platform/Preferences.h"
#include "store/StoredValues.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <utility>
#include <vector>

class Clock;

// The practitioner's client book, kept on this device only: the clients under "coach.clients" (one JSON array,
// newest added first) and the practitioner's name for shared plans under "coach.name" (plain text). A mutator
// changes memory, writes the book (or the name) in one transaction, emits changed() and answers whether the
// write reached the file; a change whose write failed stays in memory and goes with the next save.
//
// Loading never fails outward and never loses data: a stored book that cannot be read whole keeps the clients
// that can be read, and its stored text is copied to "coach.clients.broken" (or a numbered key after it, never
// over another copy) with the first save, before anything overwrites it; so is a book in which a client was read
// with something dropped or flattened. A client's members of other versions are saved again as they were stored. Until
// init() has read the stored state, nothing is written and what init() reads replaces any change.
class ClientStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientStore)

public:
    static inline const QString clientsKey = QStringLiteral("coach.clients");
    static inline const QString nameKey = QStringLiteral("coach.name");

    ClientStore(Preferences& prefs, const Clock& clock, QObject* parent = nullptr);
    // Waits for its saves in flight, so none of them is answered after it has gone.
    ~ClientStore() override;

    // Reads the book and the name, then notifies; once.
    QCoro::Task<> init();
    bool isLoaded() const { return m_loaded; }

    // In book order: the newest added first.
    const QList<Client>& clients() const { return m_clients; }
    // The first client with that id, or null; valid until the next change.
    const Client* byId(const QString& id) const;
    // The clients whose next session is today's Indian-Standard-Time day or earlier, compared as texts.
    QList<Client> due() const;
    // Where those clients stand in clients(), in book order: no client is copied.
    QList<qsizetype> dueAt() const;
    // Today's day text in Indian Standard Time.
    QString today() const;
    const QString& coach() const { return m_coach; }

    struct Added
    {
        Client client;
        bool saved = false;
    };
    // A new client named `name` without its surrounding blanks, created today, put first.
    QCoro::Task<Added> add(QString name);
    // Puts the record in the place of the held client with its id. A client no longer in the book changes
    // nothing, writes nothing, notifies nobody, and answers true: there was nothing to save.
    QCoro::Task<bool> update(Client client);
    // The entry first in the client's sessions; a non-empty "next" in it becomes the client's next day.
    QCoro::Task<bool> addSession(Client client, Json entry);
    // Writes and notifies also when no client has that id.
    QCoro::Task<bool> remove(QString id);
    // Stores the name without its surrounding blanks under "coach.name".
    QCoro::Task<bool> setCoach(QString name);

    // The current time in microseconds since the epoch followed by a random number below 999, as text.
    static QString newId();

    // Stored clients that could not be read at load (0 when the book was read whole).
    int unreadableCount() const { return m_unreadable; }
    // True once, the first time it is asked after a load that could not read the whole book (a client or a part
    // of one), so the user is told about it a single time.
    bool takeUnreadableNotice();

    // The text of "coach.clients" as a save writes it.
    QString clientsText() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> saveBook();
    static QByteArray encodeBook(const QList<Client>& clients);
    void keepAside(const QString& key, const PrefValue& value);
    void addAsides(PrefBatch& batch) const;

    Preferences& m_prefs;
    const Clock& m_clock;
    bool m_initStarted = false;
    bool m_loaded = false;
    QList<Client> m_clients;
    QString m_coach;
    int m_unreadable = 0;
    bool m_noticePending = false;
    stored::Asides m_asides; // written with the next save
};
