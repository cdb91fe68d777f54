#pragma once

#include "link/VexoHelp.h"
#include "widgets/Page.h"

#include <QHash>
#include <QPointer>

struct AppContext;
class FitButton;
class QLineEdit;
class Spinner;
class TextLabel;
class VexoContactDialog;
class VexoTopicCard;

// The help centre: a question box with the answers of this visit, the saved topics (built-in ones on a first
// visit) replaced by fresh ones from the help service, a search over them, a support-ticket form and a link
// to the full help centre on the web site. Topics, answers and source titles are shown as plain text.
class VexoHelpPage final : public Page
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VexoHelpPage)

public:
    explicit VexoHelpPage(AppContext& ctx, QWidget* parent = nullptr);

    struct Chat
    {
        QString question;
        std::optional<QString> answer; // none until the reply is handled
        bool ownAnswer = false;        // the answer is one of our own phrases, shown through rt
        QList<Json> sources;
    };

    const HelpTopics& topics() const { return m_topics; }
    bool isOffline() const { return m_offline; }
    // Whether the refresh from the help service has answered (with topics or without).
    bool hasRefreshed() const { return m_refreshed; }
    bool isPending() const { return m_pending; }
    const QList<Chat>& chats() const { return m_chats; }
    const QString& selectedTopic() const { return m_selected; }
    // The topic cards as shown, in order.
    QList<VexoTopicCard*> topicCards() const;
    QLineEdit* questionField() const { return m_question; }
    QLineEdit* searchField() const { return m_search; }
    FitButton* askButton() const { return m_ask; }
    TextLabel* offlineNote() const { return m_offlineNote; }
    QWidget* chatList() const { return m_chatList; }

    void sendQuestion();
    void chooseSource(const Json& source);
    // Opens the support form; the answer is handled when it closes.
    VexoContactDialog* contactSupport();
    void sendTicket(const QString& name, const QString& contact, const QString& message);

private:
    void retranslate();
    void showTopics();
    void showChats();
    void updateAsk();
    void toast(const QString& text);

    AppContext& m_ctx;
    HelpTopics m_topics;
    bool m_offline = false;
    bool m_refreshed = false;
    QString m_query;
    QString m_selected;
    QList<Chat> m_chats; // newest first
    bool m_pending = false;

    QLineEdit* m_question;
    FitButton* m_ask;
    Spinner* m_askSpinner;
    QWidget* m_chatList;
    TextLabel* m_offlineNote;
    QLineEdit* m_search;
    QWidget* m_topicList;
    QHash<QString, QPointer<VexoTopicCard>> m_cards; // by "help-<id>-<selected>"
    QList<QPointer<VexoTopicCard>> m_shownCards;
    FitButton* m_contact;
    FitButton* m_fullHelp;
};
