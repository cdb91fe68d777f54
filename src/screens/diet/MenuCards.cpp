/*
 * Fills the cards of a menu page from a menu answer, the choices made and the meals as they now
 * stand. Each fill function sets its card's title, builds a fresh column of widgets and hands it
 * to replaceChild, so a redraw is the same call as the first drawing. The menu data is read and
 * not altered here: buttons and drop-downs call the actions they were given, and the owner changes
 * its state and fills the card again. conditionsSheet keeps a working set of its own until one of
 * its two buttons reports back.
 */
#include "screens/diet/MenuCards.h"

#include "engine/diet/Intake.h"
#include "engine/nutrition/Nutrition.h"
#include "i18n/Fmt.h"
#include "i18n/I18n.h"
#include "screens/diet/DietWidgets.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/Icons.h"
#include "widgets/ProgressRow.h"
#include "widgets/ResponsiveGrid.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Hiding the old widget at once matters because it can outlive this call, and would otherwise
// still be drawn beside the new one. The body may be null: fillNotes passes that when it has no
// rows.
void replaceChild(SectionCard* card, QWidget* body)
{
    // The old content may hold the button whose click is being handled: it goes once the event is done.
    if (card->child())
        card->child()->hide();
    card->setChild(body);
}

QWidget* flowOf(const QList<QWidget*>& widgets)
{
    auto* w = new QWidget;
    auto* flow = new FlowLayout(w, 8, 8);
    for (QWidget* x : widgets)
        flow->addWidget(x);
    return w;
}

// An invalid colour, the default, leaves the label with the colour it has by itself.
TextLabel* text(const QString& s, const HudTextStyle& style, const QColor& color = QColor())
{
    auto* label = new TextLabel(s, style);
    if (color.isValid())
        label->setColor(color);
    return label;
}

TextLabel* muted(const QString& s)
{
    return text(s, hudTheme().text.bodySmall, QColor::fromRgba(hudTheme().palette.muted));
}

// Takes the style by value, so the theme's own style keeps its weight.
HudTextStyle bold(HudTextStyle style)
{
    style.weight = 700;
    return style;
}

} // namespace

void fillOptions(SectionCard* card, const MenuAnswer& answer, const MenuChoices& choices,
                 const MenuOptionActions& actions)
{
    card->setTitle(t("For whom"));
    // Makes the handler for one drop-down: the outer call fixes which choice it is, the inner one
    // receives the picked key. The actions are copied, since the caller's struct may be a local
    // that is gone by the time a choice is made. Keeping the bare pointer is fine as long as
    // string literals are passed, as they are below.
    auto choose = [actions](const char* which) {
        return [actions, which](const QString& key) { actions.choose(QString::fromLatin1(which), key); };
    };
    QList<QPair<QString, QString>> genders{{QStringLiteral("f"), t("Female")}, {QStringLiteral("m"), t("Male")}};
    QList<QPair<QString, QString>> goals;
    for (const DietGoal& g : dietGoals())
        goals.append({g.key, t(g.label)});
    QList<QPair<QString, QString>> levels;
    for (const ActivityLevel& a : activityLevels())
        levels.append({a.key, t(a.description)});
    QList<QPair<QString, QString>> seasons;
    for (const QString& s : answer.seasons)
        seasons.append({s, t(capFirst(s))});
    // The stages are filtered by the gender in the choices, not by anything in the answer, so the
    // drop-down follows a new gender while the menu for it is still being fetched.
    QList<QPair<QString, QString>> stages;
    for (const MenuStage& s : offeredStages(answer.stages, choices.gender))
        stages.append({s.key, t(s.label)});

    // The drop-downs share the card's width in as many columns as 200 wide ones fit.
    auto* drops =
        new ResponsiveGrid(200,
                           {
                               labelledDrop(t("Gender"), choices.gender, genders, choose("gender"), nullptr, 0),
                               labelledDrop(t("Goal"), choices.goal, goals, choose("goal"), nullptr, 0),
                               labelledDrop(t("Activity"), choices.activity, levels, choose("activity"), nullptr, 0),
                               labelledDrop(t("Season"), choices.season, seasons, choose("season"), nullptr, 0),
                               labelledDrop(t("Stage"), choices.stage, stages, choose("stage"), nullptr, 0),
                           },
                           12);
    // A drop-down of long choices (the goal, the activity) takes as much of its row as its longest one needs.
    drops->setWideTiles(ResponsiveGridLayout::WideTiles::SpanColumns);

    // Conditions without a value mean the health profile decides; a list, even an empty one, is
    // the user's own choice and gives the short label. The button is made before the rest of the
    // line, though it stands last, because its size hint sets the height of the other parts.
    auto* change = new ElidedButton(choices.conditions ? t("Change") : t("From my profile — change"));
    change->setCursor(Qt::PointingHandCursor);
    setHudRole(change, HudRole::Chip);
    change->setObjectName(QStringLiteral("changeConditions"));
    change->setIcon(icon(QStringLiteral("edit"), argb(hud::Accent), 16));
    // The button is its own context object, so the connection and the copied actions go with it
    // when the card is filled again.
    QObject::connect(change, &QPushButton::clicked, change, [actions] { actions.chooseConditions(); });
    // The texts of the line stand as high as its chips, centred on it.
    const int lineHeight = change->sizeHint().height();
    auto centred = [lineHeight](TextLabel* label) {
        label->setMaxLines(1);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFixedHeight(lineHeight);
        return label;
    };
    QList<QWidget*> line{centred(text(t("Conditions") + u':', hudTheme().text.bodyMedium))};
    if (answer.condKeys.isEmpty())
        line << centred(muted(t("none")));
    // The chips show the conditions the answer was made with, while the button's label follows the
    // choices. Between a change and its answer the two can differ.
    for (const QString& key : answer.condKeys) {
        auto* chip = new StatusChip(t(conditionLabel(answer, key)), QColor::fromRgba(hudTheme().palette.outline));
        chip->setFixedHeight(lineHeight);
        line << chip;
    }
    line << change;
    replaceChild(card, columnOf({drops, flowOf(line)}, 14));
}

// Works out the day's figures from the meals passed in, not from those inside the answer, so
// edited portions count. The answer supplies the cuisine, the needs and the labels of the small
// nutrients.
void fillSummary(SectionCard* card, const MenuAnswer& answer, const std::vector<Meal>& meals, bool changed)
{
    const QString cuisine = t(answer.cuisine);
    card->setTitle(cuisine.isEmpty() ? t("Day total") : cuisine + QStringLiteral(" · ") + t("Day total"));
    QList<QWidget*> rows;
    for (const MainNutrient& m : mainNutrients()) {
        const double total = menuTotal(meals, m.key);
        // The need can be absent. The figures still show the total, but the bar stands at 0 and
        // its colour is asked for with no percentage, so nothing is divided by a missing or zero
        // need.
        const std::optional<double> need = json::number(answer.target, m.key);
        const QString figures =
            fmtNum(total, 0) + QStringLiteral(" / ") + fmtNum(need, 0) + u' ' + QString::fromLatin1(m.unit);
        const bool hasNeed = need && *need > 0;
        // The share is not capped here: a total of 2500 against a need of 2000 gives 1.25 for the
        // bar and 125 for its colour.
        const double share = hasNeed ? total / *need : 0;
        auto* bar = new ProgressRow(share, pctQColor(hasNeed ? std::optional<double>(share * 100) : std::nullopt), 8);
        rows << columnOf({figureLine(t(m.label), figures), bar}, 6);
    }
    QList<QWidget*> chips;
    for (const auto& [key, label] : answer.microLabels) {
        // The temporary byte array lives until the end of the full expression, which is long
        // enough for the call; storing the pointer for later use would leave it dangling.
        const std::optional<double> need = json::number(answer.target, key.toUtf8().constData());
        // Written as a negated comparison so that a need that is not a number is skipped as well
        // as zero and negative ones.
        if (!need || !(*need > 0))
            continue;
        // A total of 45 against a need of 60 gives 75, shown as "75%". The colour is chosen from
        // the rounded figure, so it agrees with the number on the chip.
        const qint64 pct = roundAway(menuTotal(meals, key.toUtf8().constData()) / *need * 100);
        chips << new StatusChip(t(label) + u' ' + QString::number(pct) + u'%',
                                argb(microShareColour(key, double(pct))));
    }
    if (!chips.isEmpty())
        rows << flowOf(chips);
    // The line has its place from the start: the first edit must not push the meals under the pointer.
    auto* mark = text(t("Changed — save to keep it."), hudTheme().text.bodyMedium, argb(hud::Warning));
    mark->setObjectName(QStringLiteral("changed"));
    rows << mark;
    showReserved(mark, changed);
    replaceChild(card, columnOf(rows, 12));
}

// Rebuilds the whole card for one meal. The item indexes bound to the buttons are positions in
// meal.items at this moment, so the card has to be filled again after a food is added or removed.
void fillMeal(SectionCard* card, const Meal& meal, const MealActions& actions)
{
    const HudTheme& theme = hudTheme();
    card->setTitle(t(meal.label) + QStringLiteral(" · ") + fmtNum(mealKcal(meal), 0) + QStringLiteral(" kcal"));
    QToolButton* add = makeIconButton(QStringLiteral("add"), t("Add a food"), argb(hud::Accent));
    add->setObjectName(QStringLiteral("addFood"));
    add->setAccessibleName(tf("Add a food to {name}", {{QStringLiteral("name"), t(meal.label)}}));
    QObject::connect(add, &QToolButton::clicked, add, [actions] { actions.add(); });
    // Earlier add buttons are hidden so that two do not show together. The search has to run
    // before setTrailing: the new button has the same object name and would be found and hidden
    // too once it is in the card.
    for (QToolButton* old : card->findChildren<QToolButton*>(QStringLiteral("addFood")))
        old->hide();
    card->setTrailing(add);

    QList<QWidget*> rows;
    if (meal.dish && !meal.dish->isEmpty())
        rows << text(QStringLiteral("🍲 ") + t(*meal.dish), bold(theme.text.bodyMedium));
    for (size_t i = 0; i < meal.items.size(); ++i) {
        const MenuItem& item = meal.items[i];
        const int index = static_cast<int>(i);
        // A food can stand in more than one meal: its buttons say which meal's portion they change.
        const QString inMeal = t(item.name) + QStringLiteral(" · ") + t(meal.label);
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("item"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        QString sub = fmtNum(itemAmount(item, "kcal"), 0) + QStringLiteral(" kcal · ") +
                      fmtNum(itemAmount(item, "protein_g"), 1) + QStringLiteral(" g ") + t("protein");
        // The preparation note is optional at three levels: the item may have none, it may lack
        // "text", or the text may be null. In each case the line ends after the protein.
        if (item.prep) {
            const Json* note = json::member(*item.prep, "text");
            if (note && !note->is_null())
                sub += QStringLiteral(" · ") + t(json::textForm(*note));
        }
        h->addWidget(columnOf({text(t(item.name), theme.text.bodyMedium), muted(sub)}, 2), 1);
        QToolButton* minus = stepButton(QStringLiteral("remove"), QString());
        minus->setObjectName(QStringLiteral("minus"));
        minus->setAccessibleName(tf("Less {name}", {{QStringLiteral("name"), inMeal}}));
        // The button is off when no smaller portion is allowed. MenuScreen::stepDown makes the
        // same test again, as it can be called without the button.
        minus->setEnabled(canStepDown(item.grams));
        auto* grams = text(fmtNum(item.grams, 0) + QStringLiteral(" g"), theme.text.bodyMedium);
        grams->setObjectName(QStringLiteral("grams"));
        grams->setAlignment(Qt::AlignCenter);
        // A fixed width keeps the plus and minus buttons in place when the figure gains or loses a
        // digit, for example from 90 g to 100 g.
        grams->setFixedWidth(56);
        grams->setMaxLines(1);
        QToolButton* plus = stepButton(QStringLiteral("add"), QString());
        plus->setObjectName(QStringLiteral("plus"));
        plus->setAccessibleName(tf("More {name}", {{QStringLiteral("name"), inMeal}}));
        QToolButton* remove = stepButton(QStringLiteral("close"), t("Remove"));
        remove->setObjectName(QStringLiteral("remove"));
        remove->setAccessibleName(tf("Remove {name}", {{QStringLiteral("name"), inMeal}}));
        // The index is captured by value: the loop variable is gone when a click arrives.
        QObject::connect(minus, &QToolButton::clicked, minus, [actions, index] { actions.stepDown(index); });
        QObject::connect(plus, &QToolButton::clicked, plus, [actions, index] { actions.stepUp(index); });
        QObject::connect(remove, &QToolButton::clicked, remove, [actions, index] { actions.remove(index); });
        h->addWidget(minus, 0, Qt::AlignVCenter);
        h->addWidget(grams, 0, Qt::AlignVCenter);
        h->addWidget(plus, 0, Qt::AlignVCenter);
        h->addWidget(remove, 0, Qt::AlignVCenter);
        rows << row;
    }
    replaceChild(card, columnOf(rows, 10));
}

// Each part adds a row when the answer has something for it, in a fixed order with the caution
// last.
void fillNotes(SectionCard* card, const MenuAnswer& answer)
{
    const HudTheme& theme = hudTheme();
    card->setTitle(t("Notes"));
    QList<QWidget*> rows;
    if (!answer.seasonTip.isEmpty())
        rows << text(QStringLiteral("🌦 ") + t(answer.seasonTip), theme.text.bodyMedium);
    for (const auto& [label, note] : answer.guidance)
        rows << columnOf({text(QStringLiteral("🩺 ") + t(label), bold(theme.text.bodyMedium)), muted(t(note))}, 2);
    if (!answer.carryAdd.empty()) {
        QStringList parts;
        for (const auto& [key, amount] : answer.carryAdd) {
            // The key is passed as the fallback, so an amount without a label of its own still has
            // something to stand before its figure.
            const QString label = json::str(answer.carryLabel, key.toUtf8().constData(), key);
            parts << t(label) + QStringLiteral(" +") + fmtNum(amount, 1);
        }
        rows << text(QStringLiteral("➕ ") + t("Making up recent shortfalls") + QStringLiteral(": ") +
                         parts.join(QStringLiteral(", ")),
                     theme.text.bodyMedium);
    }
    if (!answer.avoid.isEmpty()) {
        QStringList shown;
        for (const QString& a : answer.avoid)
            shown << t(a);
        rows << text(QStringLiteral("⛔ ") + t("Left out for you") + QStringLiteral(": ") +
                         shown.join(QStringLiteral(", ")),
                     theme.text.bodyMedium);
    }
    if (answer.caution)
        rows << text(t("Follow your doctor or dietitian for portions — this is general guidance."),
                     theme.text.bodySmall, argb(hud::Warning));
    // With no rows the card keeps its title and loses its content, which also clears notes left
    // from an earlier fill.
    replaceChild(card, rows.isEmpty() ? nullptr : columnOf(rows, 10));
}

// The two results of done must stay distinct: no value means the health profile, while an empty
// list means that no conditions are wanted. It runs on a button click, and closing the sheet is
// left to the caller.
QWidget* conditionsSheet(const MenuAnswer& answer, std::function<void(std::optional<QStringList>)> done)
{
    const HudTheme& theme = hudTheme();
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("conditionsSheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(14);
    column->addWidget(text(t("Health conditions for this menu"), theme.text.titleLarge));

    // The working set, in the order keys entered it.
    auto chosen = std::make_shared<QStringList>(answer.condKeys);
    QList<QWidget*> chips;
    for (const MenuCondition& c : answer.conditions) {
        auto* chip = new ElidedButton(t(c.label));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        setHudRole(chip, HudRole::Chip);
        chip->setProperty("conditionKey", c.key);
        // The state is set before the signal is connected. Otherwise each ticked chip would run
        // the handler and move its key to the end, losing the answer's order.
        chip->setChecked(chosen->contains(c.key));
        QObject::connect(chip, &QPushButton::toggled, chip, [chosen, key = c.key](bool on) {
            // Removing first keeps a key from standing twice. It also sets the order: with A and B
            // chosen, unticking A and ticking it again gives B, A.
            chosen->removeAll(key);
            if (on)
                chosen->append(key);
        });
        chips << chip;
    }
    column->addWidget(flowOf(chips));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* profile = new QPushButton(t("Use my health profile"));
    profile->setObjectName(QStringLiteral("useProfile"));
    setHudRole(profile, HudRole::Text);
    auto* apply = new QPushButton(t("Apply"));
    apply->setObjectName(QStringLiteral("apply"));
    buttons->addWidget(profile);
    buttons->addStretch(1);
    buttons->addWidget(apply);
    column->addLayout(buttons);
    auto finish = std::make_shared<std::function<void(std::optional<QStringList>)>>(std::move(done));
    QObject::connect(profile, &QPushButton::clicked, sheet, [finish] { (*finish)(std::nullopt); });
    // Reads the set at the time of the click, so it holds the last state of the chips.
    QObject::connect(apply, &QPushButton::clicked, sheet, [finish, chosen] { (*finish)(*chosen); });
    return sheet;
}
