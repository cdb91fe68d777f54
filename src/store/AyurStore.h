#pragma once

#include "utils/Json.h"

#include <QCoro/QCoroTask>
#include <QObject>

class Preferences;

// The user's Ayurveda data. For now it loads its keys and the reminder switch and notifies; the Ayurveda
// screens that change it come with their own area.
class AyurStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AyurStore)

public:
    explicit AyurStore(Preferences& prefs, QObject* parent = nullptr);

    QCoro::Task<> init();
    bool isLoaded() const { return m_loaded; }
    // True only when the stored "ay.reminders" object's "on" is the JSON value true.
    bool remindersOn() const { return json::isTrue(m_reminders, "on"); }
    const Json& reminders() const { return m_reminders; }

Q_SIGNALS:
    void changed();

private:
    Preferences& m_prefs;
    Json m_vikriti = Json::object();
    Json m_vikritiHistory = Json::array();
    Json m_dina = Json::object();
    Json m_reminders = Json::object();
    Json m_exams = Json::array();
    bool m_loaded = false;
};
