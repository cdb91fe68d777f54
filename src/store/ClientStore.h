#pragma once

#include "utils/Json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class Preferences;

// The practitioner's client book. For now it loads the stored book and name and notifies; the client
// screens that change it come with their own area.
class ClientStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientStore)

public:
    explicit ClientStore(Preferences& prefs, QObject* parent = nullptr);

    // A new record id: the current time in microseconds since the epoch followed by a random number below 999.
    static QString newId();

    QCoro::Task<> init();
    bool isLoaded() const { return m_loaded; }
    const Json& clients() const { return m_clients; }
    const QString& practitionerName() const { return m_name; }

Q_SIGNALS:
    void changed();

private:
    Preferences& m_prefs;
    Json m_clients = Json::array();
    QString m_name;
    bool m_loaded = false;
};
