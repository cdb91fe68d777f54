#include "store/ClientStore.h"

#include "platform/Clock.h"

#include <QRandomGenerator>
#include <chrono>

ClientStore::ClientStore(Preferences& prefs, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_clock(clock)
{}

ClientStore::~ClientStore()
{
    Preferences::finishIfOpen(&m_prefs);
}

namespace {

// The book as read and decoded on a worker: the clients that could be read, and what could not be.
struct StoredBook
{
    QList<Client> clients;
    int unreadable = 0;
    bool partly = false; // a client read with something dropped or flattened
    Preferences::Values raw;
};

StoredBook readBook(Preferences::Values& raw)
{
    StoredBook out;
    const std::optional<PrefValue>& rawBook = raw[0];
    if (rawBook) {
        const auto* text = std::get_if<QString>(&*rawBook);
        const QByteArray utf8 = text ? text->toUtf8() : QByteArray();
        // One client at a time: the whole book is checked first, then each client read from its own text, so
        // the tree of only one client is held at once.
        if (const auto elements = text ? json::arrayElements(utf8) : std::nullopt) {
            for (const auto& [at, size] : *elements) {
                const QByteArray element = utf8.mid(at, size);
                const Json e = json::parse(element).value(); // the book was read as JSON, so is each element
                // The members as written, so that those of other versions are saved again exactly as they came.
                const json::RawMembers members = json::rawObjectMembers(element);
                auto client = e.is_object() ? Client::fromJson(e, &members) : Result<Client>::failure({});
                if (client) {
                    out.partly = out.partly || !Client::readsWhole(e, &members);
                    out.clients << std::move(client).value();
                } else {
                    ++out.unreadable;
                }
            }
        } else {
            out.unreadable = 1; // nothing of it could be read; how many clients it held is unknown
        }
        if (out.unreadable == 0 && !out.partly)
            raw[0].reset(); // nothing to keep aside: its text is let go now
    }
    out.raw = std::move(raw);
    return out;
}

} // namespace

QCoro::Task<> ClientStore::init()
{
    if (m_initStarted)
        co_return;
    m_initStarted = true;
    // Named apart: g++ 12 cannot keep a braced list in a coroutine's frame across its wait.
    QStringList keys = {clientsKey, nameKey};
    StoredBook stored =
        co_await m_prefs.load<StoredBook>(std::move(keys), [](Preferences::Values& raw) { return readBook(raw); });
    const auto& rawBook = stored.raw[0];
    const auto& rawName = stored.raw[1];

    // A client read with something dropped (a text in a plan list, an object for a name) is shown as read;
    // the book as it was stored is kept aside, as for a client that could not be read at all.
    if (rawBook && (stored.unreadable > 0 || stored.partly))
        keepAside(clientsKey, *rawBook);
    m_noticePending = rawBook && (stored.unreadable > 0 || stored.partly);
    QString coach;
    if (rawName) {
        if (const auto* text = std::get_if<QString>(&*rawName))
            coach = *text;
        else
            keepAside(nameKey, *rawName);
    }

    m_clients = std::move(stored.clients);
    m_coach = std::move(coach);
    m_unreadable = stored.unreadable;
    m_loaded = true;
    Q_EMIT changed();
}

const Client* ClientStore::byId(const QString& id) const
{
    for (const Client& c : m_clients)
        if (c.id == id)
            return &c;
    return nullptr;
}

QString ClientStore::today() const
{
    return istYmd(m_clock.now());
}

QList<Client> ClientStore::due() const
{
    QList<Client> out;
    for (const qsizetype i : dueAt())
        out << m_clients.at(i);
    return out;
}

QList<qsizetype> ClientStore::dueAt() const
{
    const QString day = today();
    QList<qsizetype> out;
    for (qsizetype i = 0; i < m_clients.size(); ++i) {
        const QString& next = m_clients.at(i).next;
        if (!next.isEmpty() && next <= day)
            out << i;
    }
    return out;
}

QCoro::Task<ClientStore::Added> ClientStore::add(QString name)
{
    Client c;
    c.id = newId();
    c.name = name.trimmed();
    c.created = today();
    m_clients.prepend(c);
    const bool saved = co_await saveBook();
    co_return Added{std::move(c), saved};
}

QCoro::Task<bool> ClientStore::update(Client client)
{
    for (qsizetype i = 0; i < m_clients.size(); ++i) {
        if (m_clients.at(i).id == client.id) {
            m_clients[i] = std::move(client);
            co_return co_await saveBook();
        }
    }
    co_return true;
}

QCoro::Task<bool> ClientStore::addSession(Client client, Json entry)
{
    const QString next = json::text(entry, "next");
    client.sessions.prepend(entry);
    if (!next.isEmpty())
        client.next = next;
    co_return co_await update(std::move(client));
}

QCoro::Task<bool> ClientStore::remove(QString id)
{
    for (qsizetype i = m_clients.size() - 1; i >= 0; --i) {
        if (m_clients.at(i).id == id)
            m_clients.removeAt(i);
    }
    co_return co_await saveBook();
}

QCoro::Task<bool> ClientStore::setCoach(QString name)
{
    m_coach = name.trimmed();
    if (!m_loaded) {
        Q_EMIT changed();
        co_return false;
    }
    PrefBatch batch;
    addAsides(batch);
    batch.setString(nameKey, m_coach);
    const size_t asides = m_asides.size();
    const QCoro::Task<bool> written = m_prefs.write(std::move(batch)); // asked for first, as in saveBook()
    Q_EMIT changed();
    const bool saved = co_await written;
    if (saved)
        stored::dropWritten(m_asides, asides);
    co_return saved;
}

QString ClientStore::newId()
{
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    return QString::number(qint64(micros.count())) + QString::number(QRandomGenerator::global()->bounded(999));
}

bool ClientStore::takeUnreadableNotice()
{
    return std::exchange(m_noticePending, false);
}

QString ClientStore::clientsText() const
{
    return QString::fromUtf8(encodeBook(m_clients));
}

QByteArray ClientStore::encodeBook(const QList<Client>& clients)
{
    // The compact text of an array is its elements' compact texts between brackets, joined by commas. The
    // sessions are most of it, and are kept as text: room for them and a little more per client is made at once.
    qsizetype size = 2;
    for (const Client& c : clients)
        size += c.sessions.text().size() + 1024;
    QByteArray book;
    book.reserve(size);
    book += '[';
    for (qsizetype i = 0; i < clients.size(); ++i) {
        if (i > 0)
            book += ',';
        clients[i].appendJsonBytes(book);
    }
    book += ']';
    return book;
}

QCoro::Task<bool> ClientStore::saveBook()
{
    if (!m_loaded) {
        // Not written: what init() reads replaces it.
        Q_EMIT changed();
        co_return false;
    }
    PrefBatch batch;
    // The copies travel in the same transaction as the value that overwrites what they keep.
    addAsides(batch);
    // Encoded by the writer, from a copy of the list that shares the clients (and their sessions' texts).
    batch.setUtf8String(clientsKey, [clients = m_clients] { return encodeBook(clients); });
    const size_t asides = m_asides.size();
    // Asked for before the change is shown, so that a change made on the notice is written after this one.
    const QCoro::Task<bool> written = m_prefs.write(std::move(batch));
    Q_EMIT changed();
    const bool saved = co_await written;
    if (saved)
        stored::dropWritten(m_asides, asides);
    co_return saved;
}

void ClientStore::keepAside(const QString& key, const PrefValue& value)
{
    stored::keepAside(m_asides, m_prefs, key, QStringLiteral(".broken"), value);
}

void ClientStore::addAsides(PrefBatch& batch) const
{
    stored::addAsides(batch, m_asides);
}
