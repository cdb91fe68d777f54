#pragma once

#include "utils/Json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class Preferences;
class QNetworkAccessManager;

using HelpTopics = QList<Json>;

// The topics of a topics document ({"topics": [...]} or a bare list), the entries that are objects, in order;
// empty for anything else.
HelpTopics decodeHelpTopics(const QString& text);
// The topics document built into the application.
HelpTopics builtInHelpTopics();
// What a search looks through: title, summary, purpose, the tags and the steps, in lower case.
QString helpTopicText(const Json& topic);
// The topics a search shows, in order; with a selected id, that topic comes first.
HelpTopics shownHelpTopics(const HelpTopics& topics, const QString& query, const QString& selectedId);

// The help service of the maker's web site: topics for this application, questions and support tickets.
// Requests go without the session cookie and without the API's headers.
class VexoHelp final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VexoHelp)

public:
    static constexpr const char* savedKey = "vexo.help.topics";

    VexoHelp(Preferences& prefs, QString siteBase, QObject* parent = nullptr);
    ~VexoHelp() override;

    // Time allowed for the topics (8 s) and for a question or ticket (30 s), each start to last byte.
    void setTimeouts(int topicsMs, int postMs);

    // The topics saved from the last fetch, or the built-in ones when none are saved or they read as none.
    QCoro::Task<HelpTopics> vexoHelpSaved();
    // Fresh topics from the service, saved for the next visit; none on any failure or an empty list.
    QCoro::Task<std::optional<HelpTopics>> vexoHelpRefresh();
    // Posts a JSON object to "/api/v1/help/<path>"; the answer object with "_status" added, whatever the
    // status, or none when no JSON object came back.
    QCoro::Task<std::optional<Json>> post(QString path, Json body);
    QCoro::Task<std::optional<Json>> ask(QString question, QString lang);
    QCoro::Task<std::optional<Json>> ticket(QString name, QString contact, QString message);

    // The full help centre on the web site.
    QUrl helpCentreUrl() const;

private:
    Preferences& m_prefs;
    QString m_base;
    QNetworkAccessManager* m_nam;
    int m_topicsTimeoutMs = 8'000;
    int m_postTimeoutMs = 30'000;
};
