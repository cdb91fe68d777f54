/*
 * Runs the help page, which has two mostly separate halves: questions with their answers, and a
 * searchable list of topics. A question goes to the front of m_chats at once, and its reply is
 * filled in when it arrives; showChats() redraws that list from the stored data. Topics come first
 * from the saved copy and then from a refresh, and showTopics() filters them by m_query and
 * m_selected while reusing cards that still fit. A source chip under an answer joins the halves by
 * selecting its topic. Support tickets go through a dialog and report back by a message.
 */
#include "screens/link/VexoHelpPage.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "link/VexoTexts.h"
#include "platform/Desktop.h"
#include "screens/link/LinkWidgets.h"
#include "screens/link/VexoHelpWidgets.h"
#include "widgets/FlowLayout.h"
#include "widgets/IconLineEdit.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/Progress.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Makes a bare vertical container without margins. With a null parent, the caller must place it
// where something takes ownership.
QWidget* column(QWidget* parent, int spacing)
{
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return w;
}

// Empties a layout and disposes of its widgets. takeAt() hands over the item, and deleting the
// item does not delete its widget, hence the separate steps. The widgets are hidden at once
// because deleteLater() waits for the event loop.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace

VexoHelpPage::VexoHelpPage(AppContext& ctx, QWidget* parent)
    : Page(QString(), parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("vexoHelpPage"));
    const HudTheme& theme = hudTheme();

    // The question box and the answers of this visit.
    auto* askCard = new PlainCard;
    askCard->setObjectName(QStringLiteral("askCard"));
    auto* askRow = new QHBoxLayout;
    askRow->setSpacing(8);
    m_question = new QLineEdit(askCard);
    m_question->setObjectName(QStringLiteral("vexo-help-ask"));
    // Return and the Ask button lead to the same method, which does its own checks.
    connect(m_question, &QLineEdit::returnPressed, this, &VexoHelpPage::sendQuestion);
    askRow->addWidget(m_question, 1);
    m_ask = new FitButton(QString(), askCard);
    m_ask->setObjectName(QStringLiteral("ask"));
    m_askSpinner = new Spinner(16, 2, QColor::fromRgba(theme.palette.onAccent), m_ask);
    m_askSpinner->hide();
    connect(m_ask, &QPushButton::clicked, this, &VexoHelpPage::sendQuestion);
    askRow->addWidget(m_ask);
    askCard->column()->addLayout(askRow);
    m_chatList = column(askCard, 14);
    m_chatList->setObjectName(QStringLiteral("chats"));
    askCard->column()->addWidget(m_chatList);

    HudTextStyle noteStyle = theme.text.bodySmall;
    noteStyle.size = 12;
    m_offlineNote = new TextLabel(QString(), noteStyle);
    m_offlineNote->setObjectName(QStringLiteral("offlineNote"));
    m_offlineNote->setColor(QColor::fromRgba(theme.palette.error));
    m_offlineNote->hide();

    m_search = new IconLineEdit(icon(QStringLiteral("search"), QColor::fromRgba(theme.palette.muted), 20));
    m_search->setObjectName(QStringLiteral("vexo-help-search"));
    m_search->setClearButtonEnabled(true);
    // m_query mirrors the search box, so the topics are filtered again on each change of the text,
    // including a press of the clear button.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text;
        showTopics();
    });

    m_topicList = column(nullptr, 10);
    m_topicList->setObjectName(QStringLiteral("topics"));

    auto* actions = new QWidget;
    auto* flow = new FlowLayout(actions, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    m_contact = new FitButton(QString(), actions);
    m_contact->setObjectName(QStringLiteral("contactSupport"));
    setHudRole(m_contact, HudRole::Outlined);
    connect(m_contact, &QPushButton::clicked, this, [this] { contactSupport(); });
    m_fullHelp = new FitButton(QString(), actions);
    m_fullHelp->setObjectName(QStringLiteral("fullHelp"));
    setHudRole(m_fullHelp, HudRole::Text);
    // The tests stop at the first failure, so a missing help service, a missing opener and a
    // failed opening end in the same message.
    connect(m_fullHelp, &QPushButton::clicked, this, [this] {
        if (!m_ctx.help || !m_ctx.urls || !m_ctx.urls->openUrl(m_ctx.help->helpCentreUrl()))
            toast(rt("Could not open it."));
    });
    flow->addWidget(m_contact);
    flow->addWidget(m_fullHelp);

    auto* gap = new QWidget;
    gap->setFixedHeight(24);
    // The order here is the order on the page; the last entry leaves 24 pixels free below the
    // buttons.
    setBody(new PlainBackground(new PageList({askCard, m_offlineNote, m_search, m_topicList, actions, gap})));

    connect(&AppLang::instance(), &AppLang::changed, this, &VexoHelpPage::retranslate);
    // The widgets were made without texts, which are filled in here, so this has to come after the
    // last of them is created.
    retranslate();
    updateAsk();

    // Without the help service the page stays as built, with no topics.
    if (!m_ctx.help)
        return;
    // The refresh starts only after the saved topics are in place, so a slow read of the saved
    // copy cannot overwrite newer ones.
    QCoro::connect(m_ctx.help->vexoHelpSaved(), this, [this](HelpTopics saved) {
        if (isClosing())
            return;
        m_topics = std::move(saved);
        showTopics();
        QCoro::connect(m_ctx.help->vexoHelpRefresh(), this, [this](std::optional<HelpTopics> fresh) {
            if (isClosing())
                return;
            m_refreshed = true;
            // A failed refresh leaves the saved topics on the page and shows the note; a
            // successful one hides it.
            m_offline = !fresh.has_value();
            m_offlineNote->setVisible(m_offline);
            if (fresh) {
                m_topics = std::move(*fresh);
                showTopics();
            }
        });
    });
}

void VexoHelpPage::retranslate()
{
    setTitle(QStringLiteral("🛟 ") + rt("Help & support"));
    m_question->setPlaceholderText(rt("Ask a question about this app"));
    m_ask->setFullText(rt("Ask"));
    m_offlineNote->setText(rt("No internet — showing the help saved on this device."));
    m_search->setPlaceholderText(rt("Search help"));
    m_contact->setFullText(QStringLiteral("🎫 ") + rt("Contact support"));
    m_fullHelp->setFullText(QStringLiteral("📚 ") + rt("Open the full Help Center"));
    // Cards translate themselves, which keeps them open or closed as they are. The pointers turn
    // null if a card is destroyed, hence the test.
    for (const auto& card : std::as_const(m_cards))
        if (card)
            card->retranslate();
    // Answers written by the page itself are stored untranslated, so a redraw brings them into the
    // new language.
    showChats();
}

QList<VexoTopicCard*> VexoHelpPage::topicCards() const
{
    QList<VexoTopicCard*> out;
    for (const auto& card : m_shownCards)
        if (card)
            out << card.data();
    return out;
}

// Rebuilds the topic list while reusing cards. Cards are taken out of m_cards as they are matched,
// so what remains there at the end is no longer needed.
void VexoHelpPage::showTopics()
{
    auto* layout = static_cast<QVBoxLayout*>(m_topicList->layout());
    // Only the layout items go here. The cards stay children of m_topicList, ready to be used
    // again, which is why clearLayout() would be wrong.
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
    // A card keeps its opened state while its topic and selection stay; a change of selection makes a new
    // card in the new initial state.
    QHash<QString, QPointer<VexoTopicCard>> kept;
    QHash<QString, int> seen;
    m_shownCards.clear();
    for (const Json& topic : shownHelpTopics(m_topics, m_query, m_selected)) {
        const QString id = json::str(topic, "id");
        const bool selected = !m_selected.isEmpty() && id == m_selected;
        // The selection is part of the key, so selecting topic "a" changes its key from
        // help-a-false to help-a-true and the old card no longer matches.
        QString key = QStringLiteral("help-") + id + QLatin1Char('-') +
                      (selected ? QStringLiteral("true") : QStringLiteral("false"));
        // Three unselected entries with the id "a" get help-a-false, help-a-false#1 and
        // help-a-false#2. Without the suffix they would share one key and one card.
        if (const int n = seen[key]++; n > 0) // a list that repeats an id still shows every entry
            key += QLatin1Char('#') + QString::number(n);
        QPointer<VexoTopicCard> card = m_cards.take(key);
        if (card && card->topic() != topic) {
            // Fresh topics replace saved ones under the same ids: the card is redrawn and stays as opened.
            const bool open = card->isOpen();
            card->hide();
            card->deleteLater();
            card = new VexoTopicCard(topic, open, m_topicList);
            card->setObjectName(key);
        } else if (!card) {
            // A new card starts open if its topic is the selected one.
            card = new VexoTopicCard(topic, selected, m_topicList);
            card->setObjectName(key);
        }
        kept.insert(key, card);
        layout->addWidget(card);
        card->show();
        m_shownCards << card;
    }
    // These cards match nothing in the current list, for example because the search hides their
    // topics. Their opened state goes with them: a topic that returns later gets a new card.
    for (const auto& unused : std::as_const(m_cards))
        if (unused) {
            unused->hide();
            unused->deleteLater();
        }
    m_cards = kept;
}

// Draws the chats anew from m_chats, newest first. The widgets hold nothing that must survive, so
// they are not reused as the topic cards are.
void VexoHelpPage::showChats()
{
    clearLayout(m_chatList->layout());
    const HudTheme& theme = hudTheme();
    HudTextStyle questionStyle = theme.text.bodyMedium;
    questionStyle.weight = 600;
    for (const Chat& chat : std::as_const(m_chats)) {
        auto* box = column(m_chatList, 6);
        box->setObjectName(QStringLiteral("chat"));
        auto* question = new TextLabel(QStringLiteral("❓ ") + chat.question, questionStyle, box);
        question->setObjectName(QStringLiteral("question"));
        box->layout()->addWidget(question);
        // A question still waiting for its reply is shown alone.
        if (chat.answer) {
            // The page's own messages are translated as they are drawn; text from the help service
            // is shown as received.
            auto* answer = new TextLabel(chat.ownAnswer ? rt(*chat.answer) : *chat.answer, theme.text.bodyMedium, box);
            answer->setObjectName(QStringLiteral("answer"));
            box->layout()->addWidget(answer);
        }
        if (!chat.sources.isEmpty()) {
            auto* chips = new QWidget(box);
            chips->setObjectName(QStringLiteral("sources"));
            auto* flow = new FlowLayout(chips, 6, 6);
            flow->setContentsMargins(0, 0, 0, 0);
            for (const Json& source : chat.sources) {
                auto* chip = new TextChip(QStringLiteral("📖 ") + json::text(source, "title"), true, 12, chips);
                connect(chip, &TextChip::clicked, this, [this, source] {
                    // The chip goes with the next redraw of the chats; let its click finish first.
                    QTimer::singleShot(0, this, [this, source] { chooseSource(source); });
                });
                flow->addWidget(chip);
            }
            box->layout()->addWidget(chips);
        }
        m_chatList->layout()->addWidget(box);
    }
    // A hidden widget takes no room in the card's layout, so before the first question there is no
    // gap under the input row.
    m_chatList->setVisible(!m_chats.isEmpty());
}

// Brings the Ask button in line with m_pending, so callers change the flag first.
void VexoHelpPage::updateAsk()
{
    m_ask->setEnabled(!m_pending);
    m_askSpinner->setVisible(m_pending);
    if (m_pending) {
        m_ask->setText(QString());
        // Centres the 16 pixel spinner in the button, falling back to the size hint if the width
        // or height is zero. A button of 80 by 36 puts it at x = 32, y = 10.
        const QSize hint = m_ask->size().isEmpty() ? m_ask->sizeHint() : m_ask->size();
        m_askSpinner->move((hint.width() - 16) / 2, (hint.height() - 16) / 2);
    } else {
        m_ask->setFullText(rt("Ask"));
    }
}

void VexoHelpPage::sendQuestion()
{
    const QString question = m_question->text().trimmed();
    // The pending test matters for Return, which still arrives while the button is disabled.
    if (question.isEmpty() || m_pending || !m_ctx.help)
        return;
    // The entry goes in front without an answer; the reply handler relies on finding it there.
    m_chats.prepend(Chat{question, std::nullopt, false, {}});
    m_pending = true;
    m_question->clear();
    showChats();
    updateAsk();
    QCoro::connect(m_ctx.help->ask(question, appLang()), this, [this](std::optional<Json> reply) {
        if (isClosing())
            return;
        m_pending = false;
        // Only one question waits at a time, and a new one goes first, so the one answered is the first.
        Chat& chat = m_chats.first();
        // No reply at all is taken as being offline. The message is stored in its source wording
        // and marked as the page's own, so showChats() can translate it.
        if (!reply) {
            chat.answer = QStringLiteral("No internet — showing the help saved on this device.");
            chat.ownAnswer = true;
        } else if (json::integer(*reply, "_status", 0) == 429) {
            // 429 is the HTTP status for too many requests.
            chat.answer = QStringLiteral("Too many requests — please try again later.");
            chat.ownAnswer = true;
        } else {
            // Bold marks are removed, so "**Yes**, you can" is shown as "Yes, you can". Sources
            // that are not objects are skipped below.
            chat.answer = json::text(*reply, "answer").remove(QStringLiteral("**"));
            for (const Json& source : json::array(*reply, "sources"))
                if (source.is_object())
                    chat.sources << source;
        }
        showChats();
        updateAsk();
    });
}

// Shows the topic behind a source chip. The search text is cleared as well, since it could filter
// that topic out.
void VexoHelpPage::chooseSource(const Json& source)
{
    // Set first, because clearing the search box below already redraws the topics and must see the
    // new selection.
    m_selected = json::text(source, "id");
    m_query.clear();
    if (!m_search->text().isEmpty())
        m_search->clear(); // comes back through textChanged
    // Needed when the box was already empty and sent no signal. After a clear it is a second pass
    // that finds its cards ready.
    showTopics();
}

// Opens the dialog and returns it at once, while it is still on screen. It deletes itself after
// closing, so callers must not keep the pointer beyond that.
VexoContactDialog* VexoHelpPage::contactSupport()
{
    auto* dialog = new VexoContactDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes before the delayed deletion, so the fields can still be read here.
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        if (result != QDialog::Accepted || isClosing())
            return;
        sendTicket(dialog->name(), dialog->contact(), dialog->message());
    });
    dialog->open();
    return dialog;
}

void VexoHelpPage::sendTicket(const QString& name, const QString& contact, const QString& message)
{
    // The contact and the message must hold more than spaces; the name may be blank.
    const QString who = contact.trimmed();
    const QString what = message.trimmed();
    if (who.isEmpty() || what.isEmpty()) {
        toast(rt("Please write your message and a phone number or email."));
        return;
    }
    if (!m_ctx.help)
        return;
    QCoro::connect(m_ctx.help->ticket(name.trimmed(), who, what), this, [this](std::optional<Json> reply) {
        if (isClosing())
            return;
        // Success needs both a reply and a true "ok". The last branch takes the rest, including no
        // reply at all.
        if (reply && json::isTrue(*reply, "ok"))
            toast(rt("Thank you — we will reply on your phone or email. Ticket no.") + QLatin1Char(' ') +
                  json::text(*reply, "ticket_id"));
        else if (reply && json::integer(*reply, "_status", 0) == 429)
            toast(rt("Too many requests — please try again later."));
        else
            toast(rt("Could not send — please try again."));
    });
}

void VexoHelpPage::toast(const QString& text)
{
    // Without a host in the context or around this widget, the text is not shown.
    if (PageHost* host = m_ctx.pages ? m_ctx.pages : PageHost::of(this))
        host->showMessage(text);
}
