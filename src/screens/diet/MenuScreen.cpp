/*
 * Shows a generated day menu and lets the user change its choices, portions and foods, then save
 * it as a plan. load numbers and sends a request; applied accepts the latest answer, keeps it in
 * m_answer and copies its meals to m_meals, the working copy that edits change and a save sends.
 * Changes to the meals go through edited, which sets the changed mark and refills the cards
 * concerned, while new choices go back through load. redrawChrome picks the visible view from
 * m_answer, m_error and m_busy, so it follows changes to them.
 */
#include "screens/diet/MenuScreen.h"

#include "context/AppContext.h"
#include "engine/diet/DietAnswers.h"
#include "i18n/Fmt.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "screens/diet/DietRequests.h"
#include "screens/diet/MenuCards.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "widgets/Access.h"
#include "widgets/BottomSheet.h"
#include "widgets/Common.h"
#include "widgets/FoodPicker.h"
#include "widgets/FormDialog.h"
#include "widgets/Icons.h"
#include "widgets/LoadStates.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/SectionCard.h"
#include "widgets/Theme.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <memory>

namespace {

const QString kSavePath = QStringLiteral("/lms/health/menu/save");

} // namespace

MenuScreen::MenuScreen(AppContext& ctx, QWidget* parent)
    : Page(QString(), parent)
    , m_ctx(ctx)
{
    // Both pointers are used without a null test from here on, and the check vanishes in builds
    // without assertions.
    Q_ASSERT(ctx.records && ctx.session);
    m_views = new QStackedWidget;
    // The spinner has to be the first view: no member points to it, and redrawChrome selects it by
    // index 0.
    m_views->addWidget(new LoadingView(argb(hud::Accent)));
    m_retry = new RetryView;
    connect(m_retry, &RetryView::retry, this, &MenuScreen::load);
    m_views->addWidget(m_retry);
    m_list = new PageList;
    m_views->addWidget(m_list);
    setBody(m_views);

    m_another = makeIconButton(QStringLiteral("casino"), QString());
    m_another->setObjectName(QStringLiteral("anotherMenu"));
    connect(m_another, &QToolButton::clicked, this, &MenuScreen::anotherMenu);
    setActions({m_another});

    connect(ctx.records, &RecordsStore::changed, this, &MenuScreen::redrawChrome);
    connect(&AppLang::instance(), &AppLang::changed, this, &MenuScreen::retranslate);
    // These two calls come last because they reach redrawChrome, which uses the views, the retry
    // view and the action button made above. With no answer yet, retranslate builds no cards.
    retranslate();
    load();
}

MenuScreen::~MenuScreen() = default;

// A menu on screen outranks an error: when a later load fails, the state stays Shown although
// m_error is set.
MenuScreen::State MenuScreen::state() const
{
    if (m_answer)
        return State::Shown;
    return m_error ? State::Failed : State::Loading;
}

// Gives null for an index without a card, which includes each index before the first menu arrives.
SectionCard* MenuScreen::mealCard(int meal) const
{
    return meal >= 0 && meal < m_mealCards.size() ? m_mealCards[meal] : nullptr;
}

// May be called while another request is running: the new number makes applied drop the older
// answer. Clearing the error brings the spinner back after a failed first load, while a menu
// already shown stays in place.
void MenuScreen::load()
{
    if (isClosing())
        return;
    const quint64 request = ++m_requests;
    m_busy = true;
    m_error.reset();
    redrawChrome();
    QCoro::connect(fetchMenu(*m_ctx.session, menuRequestPairs(m_ctx.records->subject(), m_choices)), this,
                   [this, request](const MenuOutcome& outcome) { applied(request, outcome); });
}

void MenuScreen::applied(quint64 request, const MenuOutcome& outcome)
{
    // Only the answer to the latest request is shown: choices changed since an older one was sent.
    if (request != m_requests || isClosing())
        return;
    m_busy = false;
    std::optional<QString> failure;
    if (outcome.answer) {
        Result<MenuAnswer> read = readMenuAnswer(*outcome.answer);
        // A stage drop-down needs at least one stage for the gender asked for.
        if (read && offeredStages(read->stages, m_choices.gender).empty())
            read = Result<MenuAnswer>::failure(QStringLiteral("no stage to choose"));
        if (read) {
            m_answer = std::move(read).value();
            // The season the answer reports replaces the one in the choices, so the drop-down
            // shows it and the next request sends it.
            if (m_answer->season)
                m_choices.season = *m_answer->season;
            m_meals = m_answer->meals;
            m_changed = false;
            // A new menu number lets a food picker opened for the previous menu notice that its
            // meal index no longer applies.
            ++m_menus;
            rebuild();
        } else {
            failure = unreadableAnswerText();
        }
    } else {
        failure = outcome.error;
    }
    // With a menu shown a failure keeps it on screen and says nothing.
    if (failure)
        m_error = failure;
    redrawChrome();
    // Sent after a failure too, once the state and the views are up to date. An outdated answer
    // does not send it.
    Q_EMIT answered();
}

// Ignored while a request runs, so repeated clicks do not skip through seeds. choose has no such
// guard, because there the latest choice should win.
void MenuScreen::anotherMenu()
{
    if (m_busy)
        return;
    ++m_choices.seed;
    load();
}

void MenuScreen::choose(const QString& which, const QString& key)
{
    if (which == u"gender")
        m_choices.gender = key;
    else if (which == u"goal")
        m_choices.goal = key;
    else if (which == u"activity")
        m_choices.activity = key;
    else if (which == u"season")
        m_choices.season = key;
    else if (which == u"stage")
        m_choices.stage = key;
    else
        return;
    // The stages offered follow the gender.
    rebuildOptions();
    load();
}

void MenuScreen::chooseConditions()
{
    PageHost* host = PageHost::of(this);
    if (!host)
        host = m_ctx.pages;
    if (!host || !m_answer)
        return;
    // The sheet closes itself from its buttons; "Apply" answers the chosen keys (even none), the rest nothing.
    auto holder = std::make_shared<QPointer<BottomSheet>>();
    QWidget* content = conditionsSheet(*m_answer, [holder](std::optional<QStringList> keys) {
        // An empty list still makes a valid QVariant, which is how choosing no conditions stays
        // apart from using the profile.
        if (*holder)
            (*holder)->finish(keys ? QVariant(*keys) : QVariant());
    });
    *holder = host->showSheet(content);
    connect(*holder, &BottomSheet::closed, this, [this](const QVariant& result) {
        if (isClosing())
            return;
        applyConditions(result.isValid() ? std::optional<QStringList>(result.toStringList()) : std::nullopt);
    });
}

// No value hands the decision back to the health profile. The button's label changes at once, but
// the condition chips come from m_answer and change with the next answer.
void MenuScreen::applyConditions(std::optional<QStringList> keys)
{
    m_choices.conditions = std::move(keys);
    rebuildOptions();
    load();
}

void MenuScreen::save()
{
    if (!m_answer)
        return;
    // Takes the date from the context's clock when there is one, so the suggested name follows
    // that clock.
    const QString today = m_ctx.clock ? isoToday(m_ctx.clock->now()) : isoToday();
    Fields initial;
    initial.set(QStringLiteral("name"), t("Auto Menu") + QStringLiteral(" — ") + fmtDate(today, true));
    const QList<FieldSpec> fields{{QStringLiteral("name"), t("Plan name"), false, true, false, std::nullopt}};
    formDialog(
        this, t("Save as my diet plan"), fields,
        [this](std::optional<Fields> answer) {
            if (answer && !isClosing())
                saveAs(answer->value(QStringLiteral("name")));
        },
        initial);
}

void MenuScreen::saveAs(const QString& name)
{
    RecordsStore& records = *m_ctx.records;
    // The pairs are built from m_meals, so the portions as edited are sent rather than those of
    // the answer.
    const FormPairs pairs = menuSavePairs(records.subject(), name, m_choices, m_meals);
    QCoro::connect(saveThrough(records, records.svc().actPairs(kSavePath, pairs)), this,
                   [this](const SaveOutcome& outcome) {
                       toast(outcome.message, !outcome.ok);
                       // A failed save keeps the edits and the mark, so nothing looks kept that was not.
                       if (outcome.ok && m_changed) {
                           m_changed = false;
                           if (m_answer)
                               fillSummary(m_summary, *m_answer, m_meals, m_changed);
                       }
                       Q_EMIT saveFinished(outcome.ok);
                   });
}

void MenuScreen::stepDown(int meal, int item)
{
    // The negative test comes before the cast: as a size_t, -1 would become a huge number. The
    // item test relies on the meal index having passed first.
    if (meal < 0 || size_t(meal) >= m_meals.size() || item < 0 || size_t(item) >= m_meals[size_t(meal)].items.size())
        return;
    MenuItem& it = m_meals[size_t(meal)].items[size_t(item)];
    if (!canStepDown(it.grams))
        return;
    it.grams = stepDownMenu(it.grams);
    edited(meal);
}

void MenuScreen::stepUp(int meal, int item)
{
    if (meal < 0 || size_t(meal) >= m_meals.size() || item < 0 || size_t(item) >= m_meals[size_t(meal)].items.size())
        return;
    MenuItem& it = m_meals[size_t(meal)].items[size_t(item)];
    // The leading :: is needed because the member of the same name hides the free function inside
    // this class.
    it.grams = ::stepUp(it.grams);
    edited(meal);
}

void MenuScreen::remove(int meal, int item)
{
    if (meal < 0 || size_t(meal) >= m_meals.size() || item < 0 || size_t(item) >= m_meals[size_t(meal)].items.size())
        return;
    auto& items = m_meals[size_t(meal)].items;
    // Later foods move up: with items 0, 1 and 2, removing 1 turns 2 into 1. The refill in edited
    // gives the remaining buttons their new indexes. A meal may end up empty and still keeps its
    // card and add button.
    items.erase(items.begin() + item);
    edited(meal);
}

void MenuScreen::addFood(int meal)
{
    const quint64 menu = m_menus;
    QCoro::connect(loadFoodsOrNull(m_ctx), this, [this, meal, menu](std::shared_ptr<const VexoFoods> foods) {
        // Without the table the action ends quietly; a menu replaced meanwhile has no such meal to add to.
        if (!foods || isClosing() || menu != m_menus)
            return;
        // The menu number is tested again after the picker, since a new menu can arrive while it
        // is open. The callback holds the food table's shared pointer, which keeps it alive until
        // the pick.
        pickFood(this, foods, [this, meal, menu, foods](std::optional<PickedFood> picked) {
            if (picked && !isClosing() && menu == m_menus)
                addPicked(meal, *picked, *foods);
        });
    });
}

void MenuScreen::addPicked(int meal, const PickedFood& picked, const VexoFoods& foods)
{
    if (meal < 0 || size_t(meal) >= m_meals.size())
        return;
    const auto id = json::integer(picked.food, "id");
    // A food without a whole-number id cannot be looked up in the table, so nothing is added and
    // no change is marked.
    if (!id)
        return;
    MenuItem item;
    item.foodId = *id;
    item.name = json::text(picked.food, "name");
    // The nutrient values below are asked for at the picked portion, so the base weight must be
    // that same portion. Later steps change grams and leave baseGrams and the values as they are.
    item.baseGrams = picked.grams;
    item.grams = picked.grams;
    const NutrientAmounts values = foods.of(*id, picked.grams);
    for (qsizetype k = 0; k < values.size(); ++k)
        item.values[values.keys()[k].toStdString()] = values.values()[size_t(k)];
    // Put together before the item is moved into the meal, after which its name can no longer be
    // relied on.
    const QString said = tf("Added: {name}", {{QStringLiteral("name"), t(item.name)}});
    m_meals[size_t(meal)].items.push_back(std::move(item));
    edited(meal);
    a11y::announce(this, said);
}

// Call this after m_meals has changed, as both cards are filled from it. The other meals' cards
// hold nothing that depends on this meal and are left alone.
void MenuScreen::edited(int meal)
{
    m_changed = true;
    if (!m_answer)
        return;
    fillSummary(m_summary, *m_answer, m_meals, m_changed);
    rebuildMeal(meal);
}

// Makes the cards anew for a new menu or a new language. It draws from m_meals and m_changed, so
// unsaved edits outlive a language change.
void MenuScreen::rebuild()
{
    if (!m_answer)
        return;
    m_options = new SectionCard(QString(), nullptr, nullptr, QStringLiteral("tune"));
    m_options->setObjectName(QStringLiteral("forWhom"));
    m_summary = new SectionCard(QString(), nullptr, nullptr, QStringLiteral("insights"));
    m_summary->setObjectName(QStringLiteral("dayTotal"));
    QList<QWidget*> cards{m_options, m_summary};
    // m_mealCards must match m_meals by position, as rebuildMeal uses one index for both.
    m_mealCards.clear();
    for (size_t i = 0; i < m_meals.size(); ++i) {
        auto* card = new SectionCard(QString(), nullptr, nullptr, QStringLiteral("restaurant_menu"));
        card->setObjectName(QStringLiteral("meal"));
        m_mealCards << card;
        cards << card;
    }
    m_notes = new SectionCard(QString(), nullptr, nullptr, QStringLiteral("lightbulb"));
    m_notes->setObjectName(QStringLiteral("notes"));
    cards << m_notes;
    // The card pointers have to be set before this, since rebuildOptions returns without a card.
    // The list gets the cards last, when they are already filled.
    rebuildOptions();
    fillSummary(m_summary, *m_answer, m_meals, m_changed);
    for (int i = 0; i < m_mealCards.size(); ++i)
        rebuildMeal(i);
    fillNotes(m_notes, *m_answer);
    m_list->setChildren(cards);
}

void MenuScreen::rebuildOptions()
{
    if (!m_answer || !m_options)
        return;
    MenuOptionActions actions;
    actions.choose = [this](const QString& which, const QString& key) { choose(which, key); };
    actions.chooseConditions = [this] { chooseConditions(); };
    fillOptions(m_options, *m_answer, m_choices, actions);
}

// Binds the meal's index to the card's actions and fillMeal adds the item's, so together they
// address one food in m_meals.
void MenuScreen::rebuildMeal(int meal)
{
    if (meal < 0 || meal >= m_mealCards.size() || size_t(meal) >= m_meals.size())
        return;
    MealActions actions;
    actions.stepDown = [this, meal](int item) { stepDown(meal, item); };
    actions.stepUp = [this, meal](int item) { stepUp(meal, item); };
    actions.remove = [this, meal](int item) { remove(meal, item); };
    actions.add = [this, meal] { addFood(meal); };
    fillMeal(m_mealCards[meal], m_meals[size_t(meal)], actions);
}

void MenuScreen::redrawChrome()
{
    if (isClosing())
        return;
    setSubtitle(m_ctx.records->subjectName());
    m_another->setEnabled(!m_busy);
    // The thin bar shows requests while a menu is shown; the first one has the spinner.
    setBusy(m_busy && m_answer);
    if (m_answer)
        m_views->setCurrentWidget(m_list);
    else if (m_error)
        m_views->setCurrentWidget(m_retry);
    else
        m_views->setCurrentIndex(0);
    m_retry->setTexts(m_error ? t(*m_error) : QString(), t("Try again"));
    // The save button appears with the first menu and is made once; later calls find it and skip
    // this. Its text is renewed in retranslate.
    if (m_answer && !floatingButton()) {
        auto* fab = new QPushButton(t("Save as my diet plan"));
        fab->setObjectName(QStringLiteral("saveMenu"));
        fab->setIcon(icon(QStringLiteral("save"), QColor::fromRgba(hudTheme().palette.onAccent), 20));
        setHudRole(fab, HudRole::Fab);
        connect(fab, &QPushButton::clicked, this, &MenuScreen::save);
        setFloatingButton(fab);
    }
}

void MenuScreen::retranslate()
{
    setTitle(t("Auto Menu"));
    m_another->setToolTip(t("Another menu"));
    m_another->setAccessibleName(t("Another menu"));
    if (auto* fab = qobject_cast<QPushButton*>(floatingButton()))
        fab->setText(t("Save as my diet plan"));
    rebuild();
    redrawChrome();
}

// Uses the host this page stands in, or else the context's. With neither, the message is dropped.
void MenuScreen::toast(const QString& message, bool failed)
{
    if (isClosing())
        return;
    PageHost* host = PageHost::of(this);
    if (!host)
        host = m_ctx.pages;
    if (host && failed)
        host->showError(t(message));
    else if (host)
        host->showMessage(t(message));
}
