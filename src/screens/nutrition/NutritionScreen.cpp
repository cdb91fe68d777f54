/*
 * Turns a person's details into daily nutrition targets, and shows diet notes for chosen
 * conditions and a nutrient guide from a document loaded later. Edits go into m_inputs, whose
 * changed signal refreshes the fields, the figures and the condition panels, so no widget updates
 * another directly. build() lays out empty slots and hands PageList a function for each, so a
 * section may not exist yet when a refresh runs. The refresh methods therefore fill only what is
 * there, and each section is refreshed once more right after it is made.
 */
#include "screens/nutrition/NutritionScreen.h"

#include "context/AppContext.h"
#include "engine/nutrition/HealthData.h"
#include "engine/nutrition/Nutrition.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "screens/nutrition/NutrientGuide.h"
#include "store/RecordsStore.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/ElidedComboBox.h"
#include "widgets/FlowLayout.h"
#include "widgets/HudPanel.h"
#include "widgets/PageList.h"
#include "widgets/ProgressRow.h"
#include "widgets/ResponsiveGrid.h"
#include "widgets/SectionCard.h"
#include "widgets/StatCard.h"
#include "widgets/TextLabel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

using Field = NutritionInputs::Field;
using Options = std::vector<std::pair<QString, QString>>; // key -> shown text

// Held to one line, so that a long translation does not push the field under it out of step with
// its neighbours.
TextLabel* caption(const QString& text)
{
    auto* label = new TextLabel(text, hudTheme().text.labelMedium);
    label->setMaxLines(1);
    return label;
}

QString intakeChipText(const Intake& in)
{
    return t(in.name) + QStringLiteral(": ") + in.value.text() + QLatin1Char(' ') + in.unit;
}

// A macro with 120 g, 480 kcal and 24 percent reads "Protein — 120 g · 480 kcal (24%)".
QString macroLine(const Macro& m)
{
    return t(m.name) + QStringLiteral(" — ") + QString::number(m.grams) + QStringLiteral(" g · ") +
           QString::number(m.kcal) + QStringLiteral(" kcal (") + QString::number(m.pct) + QStringLiteral("%)");
}

const QColor& macroColor(size_t i)
{
    // Made on the first call and kept, so the returned reference stays valid. The index wraps
    // round: 3 gives the first colour again.
    static const QColor colors[] = {argb(hud::Accent), argb(hud::Pink), argb(hud::Gold)};
    return colors[i % 3];
}

QWidget* flowOf(const QList<QWidget*>& widgets)
{
    auto* w = new QWidget;
    auto* flow = new FlowLayout(w, 8, 8);
    for (QWidget* x : widgets)
        flow->addWidget(x);
    return w;
}

} // namespace

NutritionScreen::NutritionScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_inputs(new NutritionInputs(ctx.prefs, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new PageList({}, 12, this);
    layout->addWidget(m_list);

    // Read at once, so the restore comes before any prefill and can never land on top of an edit.
    m_inputs->applyRestored(ctx.prefs ? ctx.prefs->string(NutritionInputs::prefKey()) : std::nullopt);
    build();

    // Every change of the form arrives here, from typing, a combo box, a condition chip or the
    // records. syncInputs() leaves fields that already agree alone, so the one being edited is not
    // disturbed.
    connect(m_inputs, &NutritionInputs::changed, this, [this] {
        syncInputs();
        showTargets();
        showChosenConditions();
    });
    if (ctx.records)
        connect(ctx.records, &RecordsStore::changed, this, &NutritionScreen::offerSummary);
    connect(&AppLang::instance(), &AppLang::changed, this, &NutritionScreen::build);
    // Comes after the connection above, so a change signalled by the prefill reaches the fields
    // and the figures.
    offerSummary();
    // The documents are read and parsed in a turn of their own, not in the one that builds the screen.
    QTimer::singleShot(0, this, [this] { loadData(); });
}

void NutritionScreen::loadData()
{
    // One load at a time, and none once the data is there. m_data is therefore set at most once,
    // and the widgets that refer to it stay valid.
    if (m_data || m_loading)
        return;
    m_loading = true;
    m_dataFailed = false;
    // With the failure flag cleared and no data yet, this removes an old error message and its
    // button while the load runs.
    buildConditions();
    QCoro::connect(HealthData::load(m_ctx.content), this,
                   [this](const Result<std::shared_ptr<const HealthData>>& loaded) {
                       m_loading = false;
                       if (loaded)
                           m_data = loaded.value();
                       else
                           m_dataFailed = true;
                       // Runs after success and failure alike: it shows the chips and the guide,
                       // or the message with a button to try again.
                       buildConditions();
                   });
}

void NutritionScreen::offerSummary()
{
    // Without a records store there is nothing to fill in, and the form keeps what was saved or
    // typed.
    if (!m_ctx.records)
        return;
    // The context's clock comes first, so the day can be controlled from outside; the system date
    // is the fallback.
    const QDate today = m_ctx.clock ? m_ctx.clock->now().date() : QDate::currentDate();
    m_inputs->offerSummary(m_ctx.records->summary(), m_ctx.records->summaryVersion(), today);
}

QWidget* NutritionScreen::pick(const QString& label, Field field, const QString& name, const Options& options)
{
    auto* combo = new ElidedComboBox;
    combo->setObjectName(name);
    QStringList keys;
    for (const auto& [key, text] : options) {
        combo->addItem(text, key);
        keys << key;
    }
    // activated is emitted only when the user picks an entry, so the index set by syncInputs() is
    // not stored as a choice.
    connect(combo, &QComboBox::activated, this, [this, combo, field](int index) {
        const QString key = combo->itemData(index).toString();
        m_inputs->set(field, key);
    });
    combo->setAccessibleName(label);
    // The keys are kept in the order of the combo's entries, because syncInputs() uses the
    // position of a key as the index to select.
    m_choices.push_back({combo, field, keys});
    return columnOf({caption(label), combo}, 4);
}

QWidget* NutritionScreen::box(const QString& label, Field field, const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setAccessibleName(label);
    // Only the user's typing counts as a change; texts filled from the records are not saved until then.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) { m_inputs->set(field, text); });
    m_boxes.push_back({edit, field});
    return columnOf({caption(label), edit}, 4);
}

void NutritionScreen::build()
{
    // These lists and pointers refer to widgets of the sections about to be replaced. They are
    // emptied first, so that a refresh before the new sections exist finds nothing instead of old
    // widgets.
    m_choices.clear();
    m_boxes.clear();
    m_stats.clear();
    m_macros.clear();
    m_intakeChips.clear();
    m_filledNote = nullptr;
    m_theanine = nullptr;
    m_conditionsCard = nullptr;
    m_conditionChips = nullptr;
    m_conditionPanels = nullptr;
    m_guideSlot = nullptr;
    QList<QWidget*> sections;
    // Each section is built as it comes near the view, the rest in the turns after this one, a few at a time,
    // shown or not: building them all at once held the window.
    struct Later
    {
        QWidget* slot;
        std::function<QWidget*()> make;
        int estimate;
        void (NutritionScreen::*refreshPart)();
    };
    std::vector<Later> later;
    auto buildLater = [&](int estimate, std::function<QWidget*()> make,
                          void (NutritionScreen::*refreshPart)() = &NutritionScreen::showTargets) {
        // The slot takes its place in the page now and gets its content later, so the order of the
        // sections does not depend on which is built first.
        auto* slot = new QWidget;
        auto* slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        sections << slot;
        later.push_back({slot, std::move(make), estimate, refreshPart});
    };

    // Your details. Every shown text is translated here, so a change of language rebuilds with the new texts.
    Options activities, goals, stages, climateOptions;
    // These lists are captured by value further down, because the function using them runs after
    // build() has returned.
    for (const auto& a : activityLevels())
        activities.emplace_back(a.key, t(a.description));
    for (const auto& g : dietGoals())
        goals.emplace_back(g.key, t(g.label));
    for (const auto& s : lifeStages())
        stages.emplace_back(s.key, t(s.stage.label));
    for (const auto& c : climates())
        climateOptions.emplace_back(c.key, t(c.label));
    const Options sexes = {{QStringLiteral("f"), t("Female")}, {QStringLiteral("m"), t("Male")}};
    const Options stress = {{QStringLiteral("low"), t("Low")},
                            {QStringLiteral("moderate"), t("Moderate")},
                            {QStringLiteral("high"), t("High")},
                            {QStringLiteral("very_high"), t("Very high")}};
    buildLater(
        320,
        [this, sexes, stress, activities, goals, stages, climateOptions] {
            auto* fields = new ResponsiveGrid(
                260, {pick(t("Sex"), Field::Gender, QStringLiteral("sex"), sexes),
                      box(t("Age"), Field::Age, QStringLiteral("age")),
                      box(t("Weight (kg)"), Field::Weight, QStringLiteral("weight")),
                      box(t("Height (cm)"), Field::Height, QStringLiteral("height")),
                      pick(t("Activity"), Field::Activity, QStringLiteral("activity"), activities),
                      pick(t("Goal"), Field::Goal, QStringLiteral("goal"), goals),
                      pick(t("Life stage"), Field::Stage, QStringLiteral("stage"), stages),
                      pick(t("Climate"), Field::Environment, QStringLiteral("climate"), climateOptions),
                      pick(t("Work stress"), Field::Stress, QStringLiteral("stress"), stress)});
            // The activity's choices are long: it takes as much of its row as the longest needs.
            fields->setWideTiles(ResponsiveGridLayout::WideTiles::SpanColumns);
            m_filledNote = new TextLabel(t("Filled in from your health records."), hudTheme().text.bodySmall);
            m_filledNote->setColor(QColor::fromRgba(hudTheme().palette.muted));
            m_filledNote->setObjectName(QStringLiteral("filledNote"));
            return new SectionCard(t("Your details"), columnOf({m_filledNote, fields}, 10), nullptr,
                                   QStringLiteral("person"));
        },
        &NutritionScreen::syncInputs);

    // The targets.
    buildLater(120, [this] {
        struct Tile
        {
            QString name; // for tests and tools
            QString label;
            QString sub;
            QString icon;
            QRgb color;
        };
        // The order matters: showTargets() fills the cards by position from its own list of
        // values, so a tile added or moved here needs the same change there.
        const Tile tiles[] = {
            {QStringLiteral("calories"), t("Daily calories"), t("kcal / day"), QStringLiteral("local_fire_department"),
             hud::Accent},
            {QStringLiteral("bmr"), t("BMR"), t("at rest"), QStringLiteral("bedtime"), hud::Pink},
            {QStringLiteral("tdee"), t("TDEE"), t("with activity"), QStringLiteral("show_chart"), hud::Gold},
            {QStringLiteral("protein"), t("Protein"), {}, QStringLiteral("fitness_center"), hud::Good},
            {QStringLiteral("water"), t("Water"), {}, QStringLiteral("water_drop"), 0xFF38BDF8},
            {QStringLiteral("fibre"), t("Fibre"), {}, QStringLiteral("spa"), hud::Warning},
        };
        QList<QWidget*> tileWidgets;
        for (const Tile& tile : tiles) {
            auto* card = new StatCard(tile.label, QString(), tile.sub, tile.icon, argb(tile.color));
            card->setObjectName(tile.name);
            m_stats.push_back(card);
            tileWidgets << card;
        }
        return new ResponsiveGrid(170, tileWidgets);
    });

    buildLater(200, [this] {
        QList<QWidget*> macroWidgets;
        // Line i and bar i show entry i of the result's macros, which showTargets() relies on.
        for (size_t i = 0; i < 3; ++i) {
            auto* line = new TextLabel(QString(), hudTheme().text.bodyMedium);
            line->setObjectName(QStringLiteral("macro%1").arg(i));
            auto* bar = new ProgressRow(0, macroColor(i));
            m_macros.push_back({line, bar});
            macroWidgets << columnOf({line, bar}, 6);
        }
        return new SectionCard(t("Macros"), columnOf(macroWidgets, 12), nullptr, QStringLiteral("bar_chart"));
    });

    // The intakes: one chip per table row, in table order; the values follow the inputs.
    const NutritionResult now = computeNutrition(m_inputs->calculatorInput());
    const std::pair<QString, size_t> groups[] = {
        {t("Vitamins"), now.vitamins.size()}, {t("Minerals"), now.minerals.size()}, {t("Essential fats"), now.fats.size()}};
    // Sized before any card is built, so each can fill its own place whichever comes first. Until
    // then that place is empty and showTargets() skips it.
    m_intakeChips.resize(std::size(groups));
    for (size_t g = 0; g < std::size(groups); ++g) {
        // The title and the count are copied into the function, since groups is gone by the time
        // it runs. g stays the index of the table in both m_intakeChips and showTargets().
        buildLater(200, [this, g, title = groups[g].first, count = groups[g].second] {
            QList<QWidget*> chips;
            std::vector<QPushButton*> kept;
            for (size_t i = 0; i < count; ++i) {
                QPushButton* chip = makeChip(QString(), false);
                a11y::setRole(chip, QAccessible::StaticText);
                chip->setCursor(Qt::ArrowCursor);
                chips << chip;
                kept.push_back(chip);
            }
            m_intakeChips[g] = std::move(kept);
            return new SectionCard(title, flowOf(chips), nullptr, QStringLiteral("science"));
        });
    }

    buildLater(100, [this] {
        m_theanine = new TextLabel(QString(), hudTheme().text.bodyMedium);
        m_theanine->setObjectName(QStringLiteral("theanine"));
        return new SectionCard(t("Focus & calm (L-theanine)"), m_theanine, nullptr, QStringLiteral("psychology"));
    });

    buildLater(150, [this] {
        // The chips and the panels are made together and reset together in build(), so when one
        // pointer is set the other is too.
        m_conditionChips = new QWidget;
        new FlowLayout(m_conditionChips, 8, 8);
        m_conditionPanels = new QWidget;
        auto* panels = new QVBoxLayout(m_conditionPanels);
        panels->setContentsMargins(0, 0, 0, 0);
        panels->setSpacing(10);
        m_conditionsCard = new SectionCard(t("Diet for a health condition"),
                                           columnOf({m_conditionChips, m_conditionPanels}, 12), nullptr,
                                           QStringLiteral("medication"));
        // The card is made empty. The refresh that follows fills in the chips, which in turn fills
        // in the panels, if the data has arrived.
        return m_conditionsCard;
    }, &NutritionScreen::buildConditionChips);

    // The guide, hidden until the data is there, waits in a slot of its own.
    m_guideSlot = new QWidget;
    auto* guide = new QVBoxLayout(m_guideSlot);
    guide->setContentsMargins(0, 0, 0, 0);
    sections << m_guideSlot;

    auto* note = new TextLabel(t("Educational guidance — not a prescription. Check with your doctor or dietitian, "
                                 "especially in pregnancy or illness."),
                               hudTheme().text.bodySmall);
    note->setColor(QColor::fromRgba(hudTheme().palette.muted));
    note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    sections << note;

    m_list->setChildren(sections);
    syncInputs();
    for (Later& part : later) {
        // The function is moved into the deferred call and the slot is copied as a pointer, so
        // nothing in it refers to the local list, which ends with build().
        m_list->defer(
            part.slot,
            [this, slot = part.slot, make = std::move(part.make), refreshPart = part.refreshPart] {
                slot->layout()->addWidget(make());
                // What the section shows follows the inputs and the data as they are now.
                (this->*refreshPart)();
            },
            part.estimate);
    }
    m_list->defer(m_guideSlot, [this] { buildGuide(); }, 400);
    // After a change of language the data may already be there, so the slot can be visible from
    // the start.
    m_guideSlot->setVisible(m_data != nullptr);
    m_list->fillInSteps();
}

void NutritionScreen::syncInputs()
{
    const NutritionForm& form = m_inputs->form();
    // Returns a reference into the form, so comparing texts copies nothing. Height leaves the
    // switch and is returned at the end, which gives the function a value on every path.
    auto textOf = [&form](Field f) -> const QString& {
        switch (f) {
        case Field::Gender:
            return form.gender;
        case Field::Activity:
            return form.activity;
        case Field::Goal:
            return form.goal;
        case Field::Stage:
            return form.stage;
        case Field::Environment:
            return form.environment;
        case Field::Stress:
            return form.stress;
        case Field::Age:
            return form.age;
        case Field::Weight:
            return form.weight;
        case Field::Height:
            break;
        }
        return form.height;
    };
    for (const Choice& c : m_choices) {
        // A saved key that is no longer offered shows the first option; the calculation falls back on its own.
        const int at = std::max(0, static_cast<int>(c.keys.indexOf(textOf(c.field))));
        // Left alone if it already shows the right entry. A missing key gives -1, which was raised
        // to 0 above. The blocker keeps the combo's other signals, such as currentIndexChanged,
        // from being sent for a change the user did not make.
        if (c.combo->currentIndex() != at) {
            const QSignalBlocker block(c.combo);
            c.combo->setCurrentIndex(at);
        }
    }
    // The comparison matters while the user types: each letter comes back here through changed,
    // and setText() on the field being edited would move the cursor to the end.
    for (const Box& b : m_boxes)
        if (b.edit->text() != textOf(b.field))
            b.edit->setText(textOf(b.field)); // setText does not count as the user's edit
    // The note is missing until its section is built, and it shows only while the form holds
    // values taken from the records.
    if (m_filledNote)
        m_filledNote->setVisible(m_inputs->filledFromRecords());
}

void NutritionScreen::showTargets()
{
    // Everything is calculated afresh from the current form, so no figure can lag behind another.
    const NutritionResult r = computeNutrition(m_inputs->calculatorInput());
    // In the order of the tiles in build(): calories, BMR, TDEE, protein, water, fibre. Water
    // keeps one decimal, so 2 litres reads "2.0 L".
    const QString values[] = {
        QString::number(r.target),
        QString::number(r.bmr),
        QString::number(r.tdee),
        QString::number(r.proteinTargetG) + QStringLiteral(" g"),
        QString::number(r.waterL, 'f', 1) + QStringLiteral(" L"),
        QString::number(r.fibreG) + QStringLiteral(" g"),
    };
    // The loops run over the widgets that exist, so before a section is built its loop does
    // nothing.
    for (size_t i = 0; i < m_stats.size(); ++i)
        m_stats[i]->setValue(values[i]);
    for (size_t i = 0; i < m_macros.size(); ++i) {
        m_macros[i].line->setText(macroLine(r.macros[i]));
        // The bar takes a fraction: 24 percent becomes 0.24.
        m_macros[i].bar->setValue(static_cast<double>(r.macros[i].pct) / 100.0);
    }
    // The same order as the groups in build(), because g picks both the chips and the table.
    const std::vector<Intake>* rows[] = {&r.vitamins, &r.minerals, &r.fats};
    for (size_t g = 0; g < m_intakeChips.size(); ++g)
        for (size_t i = 0; i < m_intakeChips[g].size() && i < rows[g]->size(); ++i)
            m_intakeChips[g][i]->setText(intakeChipText((*rows[g])[i]));
    if (m_theanine)
        m_theanine->setText(r.theanine.mg + QStringLiteral(" mg · ") + r.theanine.cups + QLatin1Char(' ') +
                        t("cups green tea") + QStringLiteral(" — ") + t(r.theanine.note));
}

void NutritionScreen::buildConditions()
{
    // Does nothing while the condition section is still waiting; that section calls the same
    // method when it is made.
    buildConditionChips();
    // Built as it comes near the view when it waits for that.
    if (m_guideSlot && !m_list->isDeferred(m_guideSlot))
        buildGuide();
    if (m_guideSlot)
        m_guideSlot->setVisible(m_data != nullptr);
}

void NutritionScreen::buildConditionChips()
{
    // Also reached from loadData() before the section exists, in which case there is nowhere to
    // put the chips.
    if (!m_conditionChips)
        return;
    auto* flow = m_conditionChips->layout();
    // The item is deleted at once, but the widget only when control returns to the event loop,
    // since it may still have events to handle.
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (m_data) {
        for (const Condition& c : m_data->conditions) {
            QPushButton* chip = makeChip(t(c.label), true, m_conditionChips);
            chip->setObjectName(QStringLiteral("cond:") + c.key);
            // Checked before toggled is connected, so showing a saved choice is not stored as a
            // new one.
            chip->setChecked(m_inputs->form().conds.contains(c.key));
            // A copy for the click handler, which also serves as the stable name of the condition:
            // the label is translated, the key is not.
            const QString key = c.key;
            connect(chip, &QPushButton::toggled, this, [this, key](bool on) { m_inputs->choose(key, on); });
            flow->addWidget(chip);
        }
        // Several conditions may be chosen: toggle buttons, one stop, the arrow keys go through them.
        QList<QAbstractButton*> chips;
        for (QPushButton* chip : m_conditionChips->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            if (!chip->isHidden())
                chips << chip;
        a11y::setChoiceGroup(chips, a11y::Choice::Many);
    } else if (m_dataFailed) {
        auto* message =
            new TextLabel(t("Could not load the diet notes."), hudTheme().text.bodyMedium, m_conditionChips);
        message->setColor(QColor::fromRgba(hudTheme().palette.muted));
        flow->addWidget(message);
        auto* retry = new QPushButton(t("Try again"), m_conditionChips);
        retry->setObjectName(QStringLiteral("retry"));
        setHudRole(retry, HudRole::Outlined);
        // The button goes with the next rebuild, so the load starts after its click has been handled.
        connect(retry, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { loadData(); }); });
        flow->addWidget(retry);
    }
    // The panels come from the same data as the chips, so they are brought up to date here as
    // well, and cleared when there is none.
    showChosenConditions();
}

void NutritionScreen::buildGuide()
{
    auto* guideLayout = m_guideSlot->layout();
    // Empties the slot first, so calling this again replaces the guide instead of adding a second
    // one.
    while (QLayoutItem* item = guideLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The guide keeps a reference to the data, not a share in it. m_data holds the document and is
    // not replaced once it is set.
    if (m_data)
        guideLayout->addWidget(new NutrientGuide(*m_data, m_guideSlot));
    m_guideSlot->setVisible(m_data != nullptr);
}

void NutritionScreen::showChosenConditions()
{
    // Checking the panels is enough for the chips used at the end, because both are made in the
    // same step.
    if (!m_conditionPanels)
        return;
    auto* panels = m_conditionPanels->layout();
    // The panels are rebuilt from nothing on each change. They hold only labels, none of which can
    // be the sender of the signal being handled, so they are deleted at once.
    while (QLayoutItem* item = panels->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_data) {
        // The panels follow the order of the keys in the form, not the order of the chips.
        for (const QString& key : m_inputs->form().conds) {
            const Condition* c = m_data->condition(key);
            if (!c)
                continue; // stays chosen, in case a later document has it again
            auto* panel = new HudPanel(0.5);
            auto* lines = new QVBoxLayout(panel);
            lines->setContentsMargins(14, 12, 14, 12);
            lines->setSpacing(6);
            HudTextStyle bold = hudTheme().text.titleSmall;
            bold.weight = 700;
            lines->addWidget(new TextLabel(t(c->label), bold));
            lines->addWidget(new TextLabel(t(c->note), hudTheme().text.bodyMedium));
            // Translates each item on its own and joins them into one line, so the document's
            // words need no translation as a whole list.
            auto joined = [](const QStringList& items) {
                QStringList out;
                for (const QString& s : items)
                    out << t(s);
                return out.join(QStringLiteral(", "));
            };
            // An empty list gets no line, so no symbol stands without text after it.
            if (!c->prefer.isEmpty())
                lines->addWidget(new TextLabel(QStringLiteral("✅ ") + joined(c->prefer), hudTheme().text.bodyMedium));
            if (!c->avoid.isEmpty())
                lines->addWidget(new TextLabel(QStringLiteral("⛔ ") + joined(c->avoid), hudTheme().text.bodyMedium));
            panel->setObjectName(QStringLiteral("panel:") + key);
            panels->addWidget(panel);
        }
    }
    // Brings the chips in step with the form when the choice was changed by something other than a
    // click on them.
    for (QPushButton* chip : m_conditionChips->findChildren<QPushButton*>()) {
        const QString name = chip->objectName();
        // The button for trying again lives in the same widget and is told apart by its name.
        if (!name.startsWith(u"cond:"))
            continue;
        // The prefix "cond:" is five characters long, so what follows it is the condition's key,
        // as buildConditionChips() put it there.
        const bool on = m_inputs->form().conds.contains(name.mid(5));
        if (chip->isChecked() != on) {
            // Without the blocker, setChecked() would emit toggled and call choose() again from
            // within the handling of a change.
            const QSignalBlocker block(chip);
            chip->setChecked(on);
        }
    }
}
