/*
 * Draws one client's plan as a yoga, a breathing and a habit card, and turns the buttons on them
 * into edits of the stored client or into a player page. An edit takes a fresh copy of the client
 * from client(), alters it and hands it to the store through changed() or, for the plan name,
 * directly. The store's changed signal then runs refresh(), which builds the rows again from what
 * is stored; a change of language does the same. Rows know their entry only by its index, so the
 * handlers check that index against the fresh copy before using it.
 */
#include "screens/clients/PlanTab.h"

#include "context/AppContext.h"
#include "engine/clients/Plan.h"
#include "engine/yoga/PracticeSteps.h"
#include "i18n/I18n.h"
#include "screens/clients/ClientDialogs.h"
#include "screens/clients/ClientKit.h"
#include "screens/yoga/Players.h"
#include "screens/yoga/YogaKit.h"
#include "store/ClientStore.h"
#include "widgets/Common.h"
#include "widgets/HudPanel.h"
#include "widgets/PageHost.h"
#include "widgets/ScrollPage.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace clientui;

namespace {

// Seconds for a plan entry that has no "secs", and for a new entry whose pose gives no "hold".
constexpr int defaultSecs = 30;
// Minutes for a plan entry or a practice that gives none.
constexpr int defaultMinutes = 5;
// Key of the "My own habit" choice in addHabit(). The other keys there are decimal indexes, so a
// word cannot clash with them.
const QString ownHabit = QStringLiteral("own");

// Empties a slot and puts one fresh widget with a vertical column in it, which refresh() then
// fills. Everything drawn into the returned widget goes away as a whole at the next call.
QWidget* renewSlot(QVBoxLayout* slot)
{
    // takeAt() only detaches: the layout item and its widget both still exist afterwards and are
    // dealt with below. It gives null on an empty slot, so the first call goes straight on to the
    // new content.
    while (QLayoutItem* item = slot->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The button whose click asked for the change may live in it.
            w->hide();
            // Deletion waits for the event loop, so the old content outlives this call for a
            // moment; having been hidden, it does not show beside the new content.
            w->deleteLater();
        }
        // After takeAt() the item belongs to the caller. Deleting a widget's layout item does not
        // delete the widget.
        delete item;
    }
    // Made without a parent: addWidget() below gives it to the widget that the slot's layout
    // belongs to, so the slot must already sit in a widget's layout.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    slot->addWidget(content);
    return content;
}

// The tooltip text is used twice: translated for display, and as written in the "tip" property, so
// that byTip() finds the button in any language.
QToolButton* iconButton(const char* iconName, const char* tooltip, QWidget* parent = nullptr)
{
    auto* b = makeIconButton(QString::fromLatin1(iconName), t(tooltip), QColor(), parent);
    b->setProperty("tip", QString::fromLatin1(tooltip));
    return b;
}

// Gives one entry per row, null where a row has no button with that tooltip, so the position in
// the result is the row's index. With two breathing rows, the first of an unknown practice, "Play"
// gives null and then the second row's button.
QList<QToolButton*> byTip(const QList<QList<QToolButton*>>& cards, const char* tooltip)
{
    QList<QToolButton*> out;
    for (const auto& buttons : cards) {
        QToolButton* found = nullptr;
        for (QToolButton* b : buttons)
            if (b->property("tip").toString() == QLatin1String(tooltip))
                found = b;
        out << found;
    }
    return out;
}

QString joinedTranslated(const QStringList& texts)
{
    QStringList shown;
    for (const QString& s : texts)
        shown << t(s);
    return shown.join(QStringLiteral(", "));
}

} // namespace

// Builds the frame that lasts as long as the tab and leaves titles and rows to refresh(). The
// context's client store must exist and outlive the tab, as m_store is a reference to it.
PlanTab::PlanTab(AppContext& ctx, QString id, YogaData::Ptr yoga, HabitData habits, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_store(*ctx.clients)
    , m_id(std::move(id))
    , m_yoga(std::move(yoga))
    , m_habits(std::move(habits))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_page = new ScrollPage(900, this);
    outer->addWidget(m_page);
    QVBoxLayout* column = m_page->column();
    // The widget the page's column is laid out on; it is the parent of the section cards.
    QWidget* host = column->parentWidget();
    m_gateSlot = new QVBoxLayout;
    column->addLayout(m_gateSlot);

    // Each part of the plan is a section card that stays; only what it holds is drawn again, so the plan name
    // being typed keeps its field and its focus.
    auto* yogaBody = new QWidget(host);
    auto* yogaColumn = new QVBoxLayout(yogaBody);
    yogaColumn->setContentsMargins(0, 0, 0, 0);
    yogaColumn->setSpacing(8);
    m_yogaButtonsSlot = new QVBoxLayout;
    yogaColumn->addLayout(m_yogaButtonsSlot);
    m_planName = new QLineEdit(yogaBody);
    m_planName->setObjectName(QStringLiteral("planName"));
    yogaColumn->addWidget(m_planName);
    // Stored as typed, trimmed; the cards need not be drawn again for it.
    connect(m_planName, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires when the user types but not on setText(), so refresh() can fill the
        // field without causing another save.
        std::optional<Client> c = client();
        // Compared after trimming, so a space typed after "Morning" saves nothing.
        if (!c || c->planName == text.trimmed())
            return;
        c->planName = text.trimmed();
        reportSave(m_ctx, this, m_store.update(std::move(*c)));
    });
    m_posesSlot = new QVBoxLayout;
    yogaColumn->addLayout(m_posesSlot);
    m_yogaCard = new SectionCard(QString(), yogaBody, nullptr, QStringLiteral("self_improvement"), host);
    column->addWidget(m_yogaCard);

    // The slot is a reference to a member pointer: the helper makes the card and also sets the
    // member through which refresh() reaches its content. Titles start empty, as refresh() sets
    // them in the current language.
    auto section = [host, column](const QString& icon, QVBoxLayout*& slot) {
        auto* body = new QWidget(host);
        slot = new QVBoxLayout(body);
        slot->setContentsMargins(0, 0, 0, 0);
        auto* card = new SectionCard(QString(), body, nullptr, icon, host);
        column->addWidget(card);
        return card;
    };
    m_breathCard = section(QStringLiteral("air"), m_breathSlot);
    m_habitCard = section(QStringLiteral("track_changes"), m_habitSlot);
    connect(&m_store, &ClientStore::changed, this, &PlanTab::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &PlanTab::refresh);
    // Must come last: refresh() uses all the slots, the cards and the name field made above.
    refresh();
}

// Returns a copy, so a handler can alter it freely and the store sees nothing until update().
// Empty when the store has no client with this id, which callers treat as "do nothing".
std::optional<Client> PlanTab::client() const
{
    if (const Client* c = m_store.byId(m_id))
        return *c;
    return std::nullopt;
}

// The common end of the edits made by buttons and dialogs: saves the altered copy and passes on
// `said`, a message such as "Added: {name}", for reportSave().
void PlanTab::changed(Client client, const QString& said)
{
    reportSave(m_ctx, this, m_store.update(std::move(client)), said);
}

// Empty when no caution panel is drawn, since refresh() resets m_gateText each time.
QString PlanTab::gatePanelText() const
{
    return m_gateText ? m_gateText->text() : QString();
}

QList<QToolButton*> PlanTab::poseButtons(const char* tooltip) const
{
    return byTip(m_poseButtons, tooltip);
}

// Null entries are possible here: a row whose practice is not in the yoga data has no "Play"
// button.
QList<QToolButton*> PlanTab::breathButtons(const char* tooltip) const
{
    return byTip(m_breathButtons, tooltip);
}

// Draws the whole tab again from the stored client. The order matters: first the old content goes,
// then the pointers and lists that describe it, and only then are new rows added.
void PlanTab::refresh()
{
    QWidget* gate = renewSlot(m_gateSlot);
    QWidget* yogaButtons = renewSlot(m_yogaButtonsSlot);
    QWidget* poses = renewSlot(m_posesSlot);
    QWidget* breaths = renewSlot(m_breathSlot);
    QWidget* habits = renewSlot(m_habitSlot);
    // These pointers and lists refer to widgets that are now waiting for deletion. The row
    // builders append to the lists, so without clearing them row 0 would no longer be entry 0
    // after a second refresh.
    m_gatePanel = nullptr;
    m_gateText = nullptr;
    m_play = nullptr;
    m_poseTitles.clear();
    m_poseLines.clear();
    m_breathTitles.clear();
    m_breathLines.clear();
    m_breathWarned.clear();
    m_habitTitles.clear();
    m_poseButtons.clear();
    m_breathButtons.clear();
    m_yogaCard->setTitle(t("Yoga class plan"));
    m_breathCard->setTitle(t("Breathing routine"));
    m_habitCard->setTitle(t("Habit plan"));
    const std::optional<Client> c = client();
    const bool shown = c.has_value();
    m_yogaCard->setVisible(shown);
    m_breathCard->setVisible(shown);
    m_habitCard->setVisible(shown);
    // With no client the cards stay hidden and the slots stay empty; a later refresh that finds
    // the client shows them again.
    if (!c) {
        m_planName->hide();
        return;
    }
    // The cast holds because renewSlot() always gives its widget a QVBoxLayout.
    auto columnOf = [](QWidget* w) { return static_cast<QVBoxLayout*>(w->layout()); };

    // Worked out once and passed to each breathing row. The panel shows when there is at least one
    // gate caution, but its text lists all of the client's cautions, while the question in
    // addBreath() names the gate cautions only.
    const bool gateCaution = !gateCautions(*c, *m_yoga).isEmpty();
    if (gateCaution) {
        auto* panel = new HudPanel(0.5, QColor(Amber), gate);
        auto* row = new QVBoxLayout(panel);
        row->setContentsMargins(14, 12, 14, 12);
        m_gateText = new TextLabel(QStringLiteral("⚠ ") + t("Health cautions") + QStringLiteral(": ") +
                                       joinedTranslated(c->cautions),
                                   hudTheme().text.bodyMedium, panel);
        row->addWidget(m_gateText);
        columnOf(gate)->addWidget(panel);
        m_gatePanel = panel;
    }
    QList<QWidget*> yogaActions;
    auto* addPoseButton = outlinedButton(QStringLiteral("add"), t("Add pose"));
    connect(addPoseButton, &QPushButton::clicked, this, [this] { addPose(); });
    auto* routineButton = textButton(t("Start from a routine"));
    connect(routineButton, &QPushButton::clicked, this, [this] { addRoutine(); });
    yogaActions << addPoseButton << routineButton;
    // Without poses there is no Play button and m_play stays null, so code that uses it must
    // check.
    if (!c->yoga.empty()) {
        m_play = filledButton(QStringLiteral("play_arrow"), t("Play"));
        connect(m_play, &QPushButton::clicked, this, &PlanTab::play);
        yogaActions << m_play;
    }
    columnOf(yogaButtons)->addWidget(buttonRow(yogaActions, yogaButtons));

    m_planName->setPlaceholderText(t("Plan name"));
    m_planName->setAccessibleName(t("Plan name"));
    // The name is only offered once there are poses. Hiding the field does not clear the stored
    // name, so it is back when a pose is added.
    m_planName->setVisible(!c->yoga.empty());
    // Only a real difference rewrites the field. If the user has typed "Morning " and "Morning" is
    // stored, the two match after trimming and the space stays, so "Morning flow" can be typed;
    // setText() would drop the space and move the cursor.
    if (m_planName->text().trimmed() != c->planName)
        m_planName->setText(c->planName);

    for (int i = 0; i < int(c->yoga.size()); ++i)
        columnOf(poses)->addWidget(poseRow(*c, i, poses));

    auto* addBreathButton = outlinedButton(QStringLiteral("add"), t("Add practice"));
    connect(addBreathButton, &QPushButton::clicked, this, [this] { addBreath(); });
    columnOf(breaths)->addWidget(buttonRow({addBreathButton}, breaths));
    for (int i = 0; i < int(c->breath.size()); ++i)
        columnOf(breaths)->addWidget(breathRow(*c, i, gateCaution, breaths));

    auto* addHabitButton = outlinedButton(QStringLiteral("add"), t("Add habit"));
    connect(addHabitButton, &QPushButton::clicked, this, [this] { addHabit(); });
    columnOf(habits)->addWidget(buttonRow({addHabitButton}, habits));
    for (int i = 0; i < int(c->habits.size()); ++i)
        columnOf(habits)->addWidget(habitRow(c->habits[size_t(i)], i, habits));
}

// Builds the card of one pose, with a line such as "30 s · each side". A key that is not in the
// yoga data still gets a row, with the key as its title and no side or caution text, so it can be
// removed.
QWidget* PlanTab::poseRow(const Client& c, int index, QWidget* parent)
{
    const Json& item = c.yoga[size_t(index)];
    const QString key = json::text(item, "pose");
    const Json* pose = m_yoga->pose(key);
    const qint64 secs = json::integer(item, "secs", defaultSecs);
    const QString title = t(pose ? json::text(*pose, "name") : key);
    QString line = QString::number(secs) + QStringLiteral(" s");
    if (pose && json::isTrue(*pose, "sides"))
        line += QStringLiteral(" · ") + t("each side");
    if (const QString caution = pose ? json::text(*pose, "caution") : QString(); !caution.isEmpty())
        line += QStringLiteral(" · ") + t(caution);

    auto* shorter = iconButton("remove", "Shorter");
    // The same floor as in changeHold(), so the button is off exactly when a step down would be
    // refused.
    shorter->setEnabled(secs > 10);
    // Captures the index rather than the entry: `c` is a copy owned by refresh() and is gone by
    // the time of a click.
    connect(shorter, &QToolButton::clicked, this, [this, index] { changeHold(index, -10); });
    auto* longer = iconButton("add", "Longer");
    connect(longer, &QToolButton::clicked, this, [this, index] { changeHold(index, 10); });
    auto* up = iconButton("arrow_upward", "Move up");
    // The first row has nothing above it; movePoseUp() refuses index 0 as well.
    up->setEnabled(index > 0);
    connect(up, &QToolButton::clicked, this, [this, index] { movePoseUp(index); });
    auto* remove = iconButton("delete", "Remove");
    connect(remove, &QToolButton::clicked, this, [this, index] { removePose(index); });
    const QList<QToolButton*> buttons = {shorter, longer, up, remove};
    // Each button says the row's pose ("Remove Tadasana"), as the rows' buttons look alike.
    const std::initializer_list<std::pair<QString, QString>> named{{QStringLiteral("name"), title}};
    shorter->setAccessibleName(tf("Shorter {name}", named));
    longer->setAccessibleName(tf("Longer {name}", named));
    up->setAccessibleName(tf("Move up {name}", named));
    remove->setAccessibleName(tf("Remove {name}", named));
    // One entry goes into each list per row, so that position i in titles, lines and buttons is
    // the same pose.
    m_poseTitles << title;
    m_poseLines << line;
    m_poseButtons << buttons;
    return compactCard(title, line, QColor(), buttons, parent);
}

// Builds the card of one breathing practice. As with poses, an unknown key is shown as its own
// title and can still be changed in length or removed.
QWidget* PlanTab::breathRow(const Client& c, int index, bool gateCaution, QWidget* parent)
{
    const Json& item = c.breath[size_t(index)];
    const QString key = json::text(item, "key");
    const Json* practice = YogaData::byKey(m_yoga->breaths(), key);
    const qint64 minutes = json::integer(item, "minutes", defaultMinutes);
    const QString title = t(practice ? json::text(*practice, "name") : key);
    QString line = QString::number(minutes) + QLatin1Char(' ') + t("min");
    // Three things must hold: the practice is known, it is a gated one, and the client has a gate
    // caution. The warning is therefore worked out at each drawing and follows later changes to
    // the client's cautions.
    const bool warned = practice && isGated(*practice) && gateCaution;
    if (warned)
        line += QStringLiteral(" · ⚠ ") + t("Not advised for this client");

    QList<QToolButton*> buttons;
    // Each button says the row's practice, as the rows' buttons look alike.
    const std::initializer_list<std::pair<QString, QString>> named{{QStringLiteral("name"), title}};
    auto* shorter = iconButton("remove", "Shorter");
    shorter->setAccessibleName(tf("Shorter {name}", named));
    // One minute is the least; changeLength() keeps the same limit.
    shorter->setEnabled(minutes > 1);
    connect(shorter, &QToolButton::clicked, this, [this, index] { changeLength(index, -1); });
    auto* longer = iconButton("add", "Longer");
    longer->setAccessibleName(tf("Longer {name}", named));
    connect(longer, &QToolButton::clicked, this, [this, index] { changeLength(index, 1); });
    buttons << shorter << longer;
    // Playing needs the practice's own data, so an unknown key gets no Play button.
    if (practice) {
        auto* playIt = iconButton("play_arrow", "Play");
        playIt->setAccessibleName(tf("Play {name}", named));
        connect(playIt, &QToolButton::clicked, this, [this, index] { playBreath(index); });
        buttons << playIt;
    }
    auto* remove = iconButton("delete", "Remove");
    remove->setAccessibleName(tf("Remove {name}", named));
    connect(remove, &QToolButton::clicked, this, [this, index] { removeBreath(index); });
    buttons << remove;
    m_breathTitles << title;
    m_breathLines << line;
    m_breathWarned << warned;
    m_breathButtons << buttons;
    return compactCard(title, line, warned ? QColor(Amber) : QColor(), buttons, parent);
}

// Builds the card of one habit; a tap on it opens the edit dialog. The name and texts are shown as
// stored, without translation, because addHabit() stores them already in the user's language.
QWidget* PlanTab::habitRow(const Json& habit, int index, QWidget* parent)
{
    const HudTheme& theme = hudTheme();
    auto* card = new yogakit::TapCard(parent);
    card->setGlow(0.2);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 8, 6, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString name = json::text(habit, "name");
    auto* title = titleLabel(name, card);
    title->setMaxLines(2);
    texts->addWidget(title);
    // Pairs of the label to translate and the key of the habit's text. Empty texts are skipped, so
    // a habit with only a name shows just its title.
    const std::pair<const char*, const char*> parts[] = {{"When", "cue"}, {"Tiny start", "tiny"}, {"Reward", "reward"}};
    for (const auto& [label, key] : parts) {
        const QString text = json::text(habit, key);
        if (text.isEmpty())
            continue;
        auto* l = new TextLabel(t(label) + QStringLiteral(": ") + text, theme.text.bodySmall, card);
        l->setColor(QColor::fromRgba(theme.palette.muted));
        l->setMaxLines(3);
        texts->addWidget(l);
    }
    row->addLayout(texts, 1);
    auto* remove = iconButton("delete", "Remove", card);
    remove->setAccessibleName(tf("Remove {name}", {{QStringLiteral("name"), name}}));
    connect(remove, &QToolButton::clicked, this, [this, index] { removeHabit(index); });
    row->addWidget(remove, 0, Qt::AlignVCenter);
    connect(card, &yogakit::TapCard::tapped, this, [this, index] { editHabitAt(index); });
    m_habitTitles << name;
    return card;
}

// Offers the poses grouped under their families. The choice arrives in a callback, possibly after
// other changes, so the client is read there and not when the dialog opens.
ChoiceDialog* PlanTab::addPose()
{
    QList<ChoiceDialog::Item> items;
    for (const QString& family : m_yoga->poseFamilies()) {
        // A family heading has an empty key and the flag set, unlike the poses below it, which
        // carry their key.
        items.append({QString(), t(family), true});
        for (const Json& pose : m_yoga->poses())
            if (json::text(pose, "family") == family)
                items.append({json::text(pose, "key"), t(json::text(pose, "name")), false});
    }
    return askChoice(this, t("Add a pose"), items, [this](std::optional<QString> key) {
        std::optional<Client> c = client();
        // No choice and an unknown key both end as a null pose, and nothing is saved.
        const Json* pose = key ? m_yoga->pose(*key) : nullptr;
        if (!c || !pose)
            return;
        Json item = Json::object();
        item["pose"] = json::fromString(*key);
        // The pose's own hold is copied into the plan, 30 s if it has none; from then on the plan
        // entry has its own value.
        item["secs"] = json::integer(*pose, "hold").value_or(defaultSecs);
        c->yoga.push_back(std::move(item));
        changed(std::move(*c), tf("Added: {name}", {{QStringLiteral("name"), t(json::text(*pose, "name"))}}));
    });
}

// Replaces the pose list with that of a ready routine. The keys of the choices are the routines'
// indexes written as text.
ChoiceDialog* PlanTab::addRoutine()
{
    QList<ChoiceDialog::Item> items;
    const Json& routines = m_yoga->routines();
    for (size_t i = 0; i < routines.size(); ++i)
        items.append({QString::number(i), t(json::text(routines[i], "name")), false});
    return askChoice(this, t("Start from a routine"), items, [this](std::optional<QString> picked) {
        std::optional<Client> c = client();
        bool ok = false;
        // `ok` stays false both for no choice and for text that is not a number, so the 0 used in
        // the first case is never taken for the first routine.
        const size_t index = picked ? picked->toULongLong(&ok) : 0;
        const Json& all = m_yoga->routines();
        if (!c || !ok || index >= all.size())
            return;
        const Json& routine = all[index];
        // A name already given is kept. One taken from the routine is stored as translated now and
        // does not follow a later change of language.
        if (c->planName.isEmpty())
            c->planName = t(json::text(routine, "name"));
        // Assigned, not appended: the poses planned before are gone, while breathing and habits
        // stay as they were.
        c->yoga = objectsOf(json::array(routine, "items"));
        changed(std::move(*c));
    });
}

// Offers the breathing practices, the gated ones marked with a warning sign, and asks once more
// before adding a gated one to a client with a gate caution.
ChoiceDialog* PlanTab::addBreath()
{
    QList<ChoiceDialog::Item> items;
    for (const Json& b : m_yoga->breaths())
        items.append(
            {json::text(b, "key"), t(json::text(b, "name")) + (isGated(b) ? QStringLiteral("  ⚠") : QString()), false});
    return askChoice(this, t("Add a breathing practice"), items, [this](std::optional<QString> key) {
        std::optional<Client> c = client();
        const Json* practice = key ? YogaData::byKey(m_yoga->breaths(), *key) : nullptr;
        if (!c || !practice)
            return;
        const QStringList gates = gateCautions(*c, *m_yoga);
        // Adds at once if either side is clear: a practice that is not gated, or a client without
        // gate cautions.
        if (!isGated(*practice) || gates.isEmpty()) {
            appendBreath(*key);
            return;
        }
        // A copy for the second dialog, whose answer may come after this callback and its `key`
        // are gone.
        const QString k = *key;
        askConfirm(this, QStringLiteral("⚠ ") + t("Not advised for this client"),
                   t("This practice is not advised with") + QStringLiteral(": ") + joinedTranslated(gates) +
                       QLatin1Char('.'),
                   t("Cancel"), t("Add anyway (doctor has cleared it)"), [this, k](std::optional<bool> yes) {
                       // Only an explicit yes adds the practice; a dialog closed without an answer
                       // counts as no.
                       if (yes && *yes)
                           appendBreath(k);
                   });
    });
}

// Adds a practice to the plan without asking about cautions; that is up to addBreath(). It reads
// the client again, as time may have passed while the question was open.
void PlanTab::appendBreath(const QString& key)
{
    std::optional<Client> c = client();
    const Json* practice = YogaData::byKey(m_yoga->breaths(), key);
    if (!c || !practice)
        return;
    Json item = Json::object();
    item["key"] = json::fromString(key);
    item["minutes"] = json::integer(*practice, "minutes").value_or(defaultMinutes);
    c->breath.push_back(std::move(item));
    changed(std::move(*c), tf("Added: {name}", {{QStringLiteral("name"), t(json::text(*practice, "name"))}}));
}

// Picks a starting point, then opens the habit dialog on it. Nothing is stored until that second
// dialog returns a habit.
ChoiceDialog* PlanTab::addHabit()
{
    QList<ChoiceDialog::Item> items;
    items.append({ownHabit, QStringLiteral("✏️ ") + t("My own habit"), false});
    // A copy that the callback keeps, so the indexes used as keys still fit the same list when the
    // choice arrives. Keys count in the full list, not among those shown: with the kinds "build",
    // another and "build", the keys offered are 0 and 2.
    const std::vector<Json> templates = m_habits.templates();
    for (size_t i = 0; i < templates.size(); ++i)
        if (json::text(templates[i], "kind") == QLatin1String("build"))
            items.append({QString::number(i), t(json::text(templates[i], "name")), false});
    return askChoice(this, t("Add a habit"), items, [this, templates](std::optional<QString> picked) {
        if (!picked)
            return;
        Json start = Json::object();
        bool ok = false;
        const size_t index = picked->toULongLong(&ok);
        // The own habit skips the index check, which its key would fail, and opens the dialog on
        // an empty object.
        if (*picked != ownHabit) {
            if (!ok || index >= templates.size())
                return;
            const Json& tpl = templates[index];
            // Template texts are translated before they are stored, because from here on they are
            // the user's own words and open to editing.
            start["name"] = json::fromString(t(json::text(tpl, "name")));
            start["cue"] = json::fromString(t(json::text(tpl, "cue")));
            start["tiny"] = json::fromString(t(json::text(tpl, "tiny")));
            start["reward"] = "";
        }
        editHabit(this, start, [this](std::optional<Json> habit) {
            // Read only now, so changes made to the client while the dialog was open are kept.
            std::optional<Client> c = client();
            if (!c || !habit)
                return;
            c->habits.push_back(std::move(*habit));
            changed(std::move(*c));
        });
    });
}

// Opens the dialog on a copy of the habit at `index`, or returns null if there is no client or no
// such habit.
HabitDialog* PlanTab::editHabitAt(int index)
{
    const std::optional<Client> c = client();
    if (!c || index < 0 || size_t(index) >= c->habits.size())
        return nullptr;
    return editHabit(this, c->habits[size_t(index)], [this, index](std::optional<Json> habit) {
        // The index is checked again on the list as it is now, since it may have become shorter
        // while the dialog was open.
        std::optional<Client> now = client();
        if (!now || !habit || size_t(index) >= now->habits.size())
            return;
        now->habits[size_t(index)] = std::move(*habit);
        changed(std::move(*now));
    });
}

// Changes a hold by `delta` seconds, 10 up or down from the buttons. An entry without "secs"
// counts as 30, so the first "Longer" stores 40.
void PlanTab::changeHold(int index, int delta)
{
    std::optional<Client> c = client();
    if (!c || index < 0 || size_t(index) >= c->yoga.size())
        return;
    Json& item = c->yoga[size_t(index)];
    const qint64 secs = json::integer(item, "secs", defaultSecs);
    // Tests the hold before the step: 20 goes down to 10, and at 10 a further step is refused.
    // Steps up have no limit here.
    if (delta < 0 && secs <= 10)
        return;
    item["secs"] = secs + delta;
    changed(std::move(*c));
}

// The same for a practice, in minutes and in steps of one. An entry without "minutes" counts as 5,
// so "Shorter" stores 4; at 1 it refuses to go lower.
void PlanTab::changeLength(int index, int delta)
{
    std::optional<Client> c = client();
    if (!c || index < 0 || size_t(index) >= c->breath.size())
        return;
    Json& item = c->breath[size_t(index)];
    const qint64 minutes = json::integer(item, "minutes", defaultMinutes);
    if (delta < 0 && minutes <= 1)
        return;
    item["minutes"] = minutes + delta;
    changed(std::move(*c));
}

// Swaps a pose with the one before it: index 2 in A, B, C gives A, C, B. It starts at 1, as `index
// - 1` would otherwise run below the list.
void PlanTab::movePoseUp(int index)
{
    std::optional<Client> c = client();
    if (!c || index < 1 || size_t(index) >= c->yoga.size())
        return;
    std::swap(c->yoga[size_t(index)], c->yoga[size_t(index) - 1]);
    changed(std::move(*c));
}

// Removes by index, which moves the later poses down by one; the redraw then gives their buttons
// the new indexes. When the last pose goes, refresh() also hides the plan name and drops Play.
void PlanTab::removePose(int index)
{
    std::optional<Client> c = client();
    if (!c || index < 0 || size_t(index) >= c->yoga.size())
        return;
    c->yoga.erase(c->yoga.begin() + index);
    changed(std::move(*c));
}

// The bounds check must come before erase(), for which an index outside the list is undefined
// behaviour.
void PlanTab::removeBreath(int index)
{
    std::optional<Client> c = client();
    if (!c || index < 0 || size_t(index) >= c->breath.size())
        return;
    c->breath.erase(c->breath.begin() + index);
    changed(std::move(*c));
}

// Asks nothing before removing; the habit is gone from the plan as soon as the store takes the
// update.
void PlanTab::removeHabit(int index)
{
    std::optional<Client> c = client();
    if (!c || index < 0 || size_t(index) >= c->habits.size())
        return;
    c->habits.erase(c->habits.begin() + index);
    changed(std::move(*c));
}

// Turns the plan into a routine and its steps and opens the player over the current page. Does
// nothing without a client, a page host or at least one step.
void PlanTab::play()
{
    const std::optional<Client> c = client();
    PageHost* host = hostOf(m_ctx, this);
    if (!c || !host)
        return;
    const Json routine = planRoutine(*c);
    QList<PracticeStep> steps = routineSteps(*m_yoga, routine);
    if (steps.isEmpty())
        return;
    // Logged in the practitioner's own practice log under the key "client", whoever the plan is for.
    host->push(new YogaPlayer(m_ctx, routine, std::move(steps), QString()));
}

// Opens the player for one practice of the plan. The checks matter even though the button is only
// drawn for known practices, as the plan may have changed since the row was drawn.
void PlanTab::playBreath(int index)
{
    const std::optional<Client> c = client();
    PageHost* host = hostOf(m_ctx, this);
    if (!c || !host || index < 0 || size_t(index) >= c->breath.size())
        return;
    const Json& item = c->breath[size_t(index)];
    const Json* practice = YogaData::byKey(m_yoga->breaths(), json::text(item, "key"));
    if (!practice)
        return;
    // The length comes from the plan entry, as set with "Shorter" and "Longer", not from the
    // practice's own "minutes".
    const qint64 minutes = json::integer(item, "minutes", defaultMinutes);
    host->push(new BreathPlayer(m_ctx, *practice, breathTimeline(*practice, double(minutes), 1.0)));
}
