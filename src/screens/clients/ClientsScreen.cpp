#include "screens/clients/ClientsScreen.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "screens/clients/CardColumn.h"
#include "screens/clients/ChipFlow.h"
#include "screens/clients/ClientDialogs.h"
#include "screens/clients/ClientKit.h"
#include "screens/clients/ClientScreen.h"
#include "screens/yoga/YogaKit.h"
#include "store/ClientStore.h"
#include "widgets/Chip.h"
#include "widgets/Common.h"
#include "widgets/EmptyState.h"
#include "widgets/IconLineEdit.h"
#include "widgets/Icons.h"
#include "widgets/LoadStates.h"
#include "widgets/PageHost.h"
#include "widgets/ScrollPage.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace clientui;

namespace {

// Replaces what a slot holds; the old content goes once the current event is done, since the widget whose
// signal asked for the change may live in it.
QWidget* renewSlot(QVBoxLayout* slot)
{
    while (QLayoutItem* item = slot->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    auto* content = new QWidget;
    slot->addWidget(content);
    return content;
}

QLabel* avatar(const QString& name, QWidget* parent)
{
    auto* a = new QLabel(clientInitial(name), parent);
    a->setTextFormat(Qt::PlainText);
    a->setFixedSize(40, 40);
    a->setAlignment(Qt::AlignCenter);
    QFont f = hudTheme().text.titleMedium.font();
    f.setWeight(QFont::Bold);
    a->setFont(f);
    a->setStyleSheet(QStringLiteral("QLabel { border-radius: 20px; background: %1; color: %2; }")
                         .arg(withAlpha(QColor(Green), 0.18).name(QColor::HexArgb), QColor(Green).name()));
    return a;
}

QString lastSessionDate(const Client& c)
{
    return json::text(c.sessions.first(), "date");
}

// Whether the card has a line under its title, without making the line.
bool hasSubtitle(const Client& c)
{
    return !c.goal.isEmpty() || !c.next.isEmpty() || !lastSessionDate(c).isEmpty();
}

QString subtitleOf(const Client& c)
{
    QStringList parts;
    if (!c.goal.isEmpty())
        parts << c.goal;
    const QString last = lastSessionDate(c);
    if (!last.isEmpty())
        parts << t("Last session") + QStringLiteral(": ") + last;
    if (!c.next.isEmpty())
        parts << t("Next") + QStringLiteral(": ") + c.next;
    return parts.join(QStringLiteral(" · "));
}

// The least height of a card: its avatar and the margins around it.
constexpr int cardLeast = 40 + 2 * 10;
constexpr int cardSpacing = 8;

QWidget* clientCard(const Client& c, QWidget* parent)
{
    const HudTheme& theme = hudTheme();
    auto* card = new yogakit::TapCard(parent);
    card->setGlow(0.2);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, (cardLeast - 40) / 2, 12, (cardLeast - 40) / 2);
    row->setSpacing(12);
    row->addWidget(avatar(c.name, card), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = titleLabel(c.name.isEmpty() ? t("Unnamed client") : c.name, card);
    title->setMaxLines(1);
    texts->addWidget(title);
    const QString line = subtitleOf(c);
    if (!line.isEmpty()) {
        auto* sub = new TextLabel(line, theme.text.bodySmall, card);
        sub->setColor(QColor::fromRgba(theme.palette.muted));
        sub->setMaxLines(1);
        texts->addWidget(sub);
    }
    // A card without a line under its title keeps the title in the middle, beside the avatar.
    texts->insertStretch(0, 1);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    if (!c.cautions.isEmpty()) {
        QStringList shown;
        for (const QString& caution : c.cautions)
            shown << t(caution);
        auto* mark = new QLabel(card);
        mark->setObjectName(QStringLiteral("cautionMark"));
        mark->setPixmap(iconPixmap(QStringLiteral("health_and_safety"), QColor(Amber), 22, card->devicePixelRatioF()));
        mark->setToolTip(shown.join(QStringLiteral(", ")));
        row->addWidget(mark, 0, Qt::AlignVCenter);
    }
    return card;
}

} // namespace

ClientsScreen::ClientsScreen(AppContext& ctx, QWidget* parent, PlanPdfSettings pdf)
    : Page(QString(), parent)
    , m_ctx(ctx)
    , m_store(*ctx.clients)
    , m_pdf(std::move(pdf))
{
    setObjectName(QStringLiteral("clientsScreen"));
    m_coachButton = makeIconButton(QStringLiteral("badge"), QString());
    connect(m_coachButton, &QToolButton::clicked, this, &ClientsScreen::editCoach);
    setActions({m_coachButton});
    m_add = new QPushButton;
    setHudRole(m_add, HudRole::Fab);
    m_add->setIcon(icon(QStringLiteral("person_add"), QColor::fromRgba(hudTheme().palette.onAccent)));
    m_add->setIconSize(QSize(22, 22));
    connect(m_add, &QPushButton::clicked, this, &ClientsScreen::addClient);
    setFloatingButton(m_add);

    m_stack = new QStackedWidget;
    m_stack->addWidget(new LoadingView(QColor(Green), m_stack));
    m_page = new ScrollPage(900, m_stack);
    m_stack->addWidget(m_page);
    QVBoxLayout* column = m_page->column();
    m_intro = smallLabel(QString(), m_page);
    m_intro->setColor(QColor::fromRgba(hudTheme().palette.muted));
    column->addWidget(m_intro);
    m_search = new IconLineEdit(icon(QStringLiteral("search"), QColor::fromRgba(hudTheme().palette.muted), 18), m_page);
    m_search->setObjectName(QStringLiteral("clientSearch"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &ClientsScreen::setSearch);
    column->addWidget(m_search);
    m_dueBox = new QWidget(m_page);
    m_dueSlot = new QVBoxLayout(m_dueBox);
    m_dueSlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_dueBox);
    m_cards = new QWidget(m_page);
    m_cardSlot = new QVBoxLayout(m_cards);
    m_cardSlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_cards);
    setBody(m_stack);

    connect(&m_store, &ClientStore::changed, this, &ClientsScreen::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &ClientsScreen::retranslate);
    retranslate();
}

void ClientsScreen::retranslate()
{
    setTitle(QStringLiteral("👥 ") + t("My clients"));
    m_coachButton->setToolTip(t("Your name on shared plans"));
    m_coachButton->setAccessibleName(m_coachButton->toolTip());
    m_add->setText(t("Add client"));
    m_intro->setText(t("For yoga and pranayama teachers and habit coaches: health cautions, a class plan, a "
                       "breathing routine, a habit plan and session notes for each client. Kept on this device."));
    m_search->setPlaceholderText(t("Search by name or phone"));
    m_dirty = true;
    refresh();
}

void ClientsScreen::refresh()
{
    if (!m_store.isLoaded()) {
        m_stack->setCurrentIndex(0);
        return;
    }
    m_stack->setCurrentIndex(1);
    if (m_store.takeUnreadableNotice())
        toast(m_ctx, this, t("Some client records could not be read. A copy of them is kept on this device."), 8000);
    // A page under another one is drawn again when it is shown.
    if (isVisible()) {
        rebuild();
    } else {
        m_dirty = true;
        dropCards();
    }
}

void ClientsScreen::dropCards()
{
    // The cards are made from the store's book by their place in it, which a change of the book can give to
    // another client: those of the old book go before anything can make one.
    if (m_cardColumn)
        m_cardColumn->setCards(0, {}, {});
    m_cardColumn = nullptr;
}

void ClientsScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (m_dirty && m_store.isLoaded())
        rebuild();
}

void ClientsScreen::reserveScrollBar(qsizetype cards)
{
    // The first build of a book whose cards alone are taller than the window shows the scroll bar from the start:
    // found by the scroll area only once the page is laid out, it would narrow the page a turn after its first
    // frame, flow the chips again and draw the page a second time. Once the page has its height, the bar comes
    // and goes with it again.
    if (m_barDecided)
        return;
    m_barDecided = true;
    if (!m_query.isEmpty() || cards * (cardLeast + cardSpacing) <= window()->height())
        return;
    QScrollArea* area = m_page->scroll();
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(
        area->verticalScrollBar(), &QScrollBar::rangeChanged, area,
        [area] { area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded); },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void ClientsScreen::rebuild()
{
    m_dirty = false;
    const QList<Client>& clients = m_store.clients();
    reserveScrollBar(clients.size());
    const bool searchable = clients.size() > 4;
    if (!searchable && !m_query.isEmpty()) {
        // A hidden field filters nothing: the text goes with it.
        m_search->clear();
        m_query.clear();
    }
    m_search->setVisible(searchable);

    m_dueIds.clear();
    QWidget* due = renewSlot(m_dueSlot);
    QStringList dueTexts;
    for (const qsizetype i : m_store.dueAt()) {
        const Client& c = clients.at(i);
        dueTexts << c.name + QStringLiteral(" · ") + c.next;
        m_dueIds << c.id;
    }
    m_dueBox->setVisible(!m_dueIds.isEmpty());
    if (!m_dueIds.isEmpty()) {
        auto* col = new QVBoxLayout(due);
        col->setContentsMargins(0, 0, 0, 0);
        // A chip is made when it first comes into or near the view, as a card is; those of hundreds due wait.
        auto* chips = new ChipFlow(8, 8);
        // A section card, as the sections of the other areas are. The chips are given once the flow is in it, so
        // the first, by which the others are measured, takes its look where they all stand.
        col->addWidget(
            new SectionCard(QStringLiteral("📅 ") + t("Due today or overdue"), chips, nullptr, QString(), due));
        // Shortened by the font a new chip has before the style sheet reaches it, as the label always was.
        const QFontMetrics metrics = Chip(QString()).fontMetrics();
        const auto label = [dueTexts, metrics](qsizetype i) {
            return metrics.elidedText(dueTexts[i], Qt::ElideRight, 280);
        };
        chips->setChips(
            dueTexts.size(), label, [dueTexts](qsizetype i) { return dueTexts[i]; },
            [this, ids = m_dueIds](qsizetype i) { openClient(ids[i]); });
    }

    dropCards();
    QWidget* list = renewSlot(m_cardSlot);
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(cardSpacing);
    m_empty = clients.isEmpty();
    if (m_empty) {
        col->addWidget(new EmptyState(QStringLiteral("groups"),
                                      t("No clients yet. Add your first client to plan their practice."), list));
    } else {
        m_cardColumn = new CardColumn(cardSpacing, list);
        // A card is made when it first comes into or near the view; the cards of a book of thousands wait until
        // then. It is made from the book as the store holds it: a copy held here would make the store's next
        // change copy every client (the book is shared until then), so the cards go as soon as the book changes.
        m_cardColumn->setCards(
            clients.size(),
            [this](qsizetype i) {
                const Client& c = m_store.clients().at(i);
                auto* card = static_cast<yogakit::TapCard*>(clientCard(c, nullptr));
                connect(card, &yogakit::TapCard::tapped, this, [this, id = c.id] { openClient(id); });
                return card;
            },
            [this](qsizetype i) { return hasSubtitle(m_store.clients().at(i)) ? 1 : 0; });
        col->addWidget(m_cardColumn);
    }
    applySearch();
}

void ClientsScreen::setSearch(const QString& text)
{
    const QString query = text.trimmed();
    if (query == m_query)
        return;
    m_query = query;
    applySearch();
}

void ClientsScreen::applySearch()
{
    const QList<Client>& clients = m_store.clients();
    if (!m_cardColumn || clients.size() != m_cardColumn->count())
        return; // the cards are drawn again before they are shown
    QList<bool> listed(clients.size());
    for (qsizetype i = 0; i < clients.size(); ++i)
        listed[i] = clientMatches(clients[i], m_query);
    m_cardColumn->setListed(listed);
}

QStringList ClientsScreen::shownCards() const
{
    // The cards show the store's book; while they are dropped (the book changed under another page) there are none.
    QStringList out;
    if (!m_cardColumn)
        return out;
    for (const Client& c : m_store.clients())
        if (clientMatches(c, m_query))
            out << c.id;
    return out;
}

QStringList ClientsScreen::dueChips() const
{
    return m_dueIds;
}

bool ClientsScreen::showsEmptyState() const
{
    return m_empty;
}

void ClientsScreen::openClient(const QString& id, bool added)
{
    if (isClosing())
        return;
    PageHost* host = hostOf(m_ctx, this);
    if (!host)
        return;
    auto* page = new ClientScreen(m_ctx, id, m_pdf);
    if (added)
        page->openOnProfile();
    host->push(page);
}

void ClientsScreen::addClient()
{
    askText(this, t("New client"), t("Name"), QString(), [this](std::optional<QString> answer) {
        if (!answer || answer->trimmed().isEmpty() || isClosing())
            return;
        // The new client is first in the book as soon as it is asked for; its page opens at once, so the focus
        // goes from the dialog straight to it while the book is written, and a failed write is told as it ends.
        QCoro::Task<ClientStore::Added> adding = m_store.add(*answer);
        openClient(m_store.clients().first().id, true);
        QCoro::connect(std::move(adding), this, [this](const ClientStore::Added& added) {
            if (!added.saved)
                toast(m_ctx, this, t("Could not save"));
        });
    });
}

void ClientsScreen::editCoach()
{
    askText(this, t("Your name on shared plans"), t("Teacher or coach name"), m_store.coach(),
            [this](std::optional<QString> answer) {
                if (answer)
                    reportSave(m_ctx, this, m_store.setCoach(*answer));
            });
}
