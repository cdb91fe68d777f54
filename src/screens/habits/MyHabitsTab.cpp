/*
 * Builds the user's active habits and a library of templates as two cards on one page, and builds
 * both anew when the store, the language or the area filter changes. Store and language signals go
 * through refresh(), which only sets m_dirty while the tab is hidden; showEvent() then does the
 * postponed work. A rebuild drops the habit rows still queued, replaces the page's children and
 * lets the queue fill the new list over later turns. The Add button does not touch the widgets: it
 * writes to the store, whose signal brings the rebuild.
 */
#include "screens/habits/MyHabitsTab.h"

#include "context/AppContext.h"
#include "engine/habits/HabitViews.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "screens/habits/HabitEditor.h"
#include "screens/habits/HabitWidgets.h"
#include "store/HabitStore.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/SectionCard.h"
#include "widgets/StepQueue.h"
#include "widgets/TextLabel.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One list row: the kind's icon, a bold title over a small subtitle, and a trailing control.
QWidget* listRow(bool isBreak, const QString& title, const QString& subtitle, QWidget* trailing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    layout->addWidget(habitui::kindIcon(isBreak, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(habitui::boldLabel(title, row));
    texts->addWidget(habitui::smallLabel(subtitle, row));
    // The stretch of 1 gives the texts all the spare width, which keeps the trailing control at
    // the row's far edge.
    layout->addLayout(texts, 1);
    if (trailing) {
        // The control now belongs to the row, so a rebuild that deletes the row takes the control
        // with it.
        trailing->setParent(row);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return row;
}

} // namespace

MyHabitsTab::MyHabitsTab(AppContext& ctx, HabitData doc, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_data(std::move(doc))
    , m_rows(new StepQueue(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = habitui::makePage(this);
    layout->addWidget(m_page);
    connect(m_ctx.habits, &HabitStore::changed, this, &MyHabitsTab::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &MyHabitsTab::refresh);
    // Called directly, not through refresh(): a tab under construction is not visible, so
    // refresh() would only set m_dirty.
    rebuild();
}

void MyHabitsTab::setAreaFilter(const std::optional<QString>& area)
{
    // Copied before the rebuild, since the reference can point into the clicked chip's own lambda,
    // which goes when the chip does.
    m_area = area;
    rebuild();
}

void MyHabitsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_dirty)
        rebuild();
}

void MyHabitsTab::refresh()
{
    // Every mark on the Today tab changes the store; a hidden tab draws the last state when it is next shown.
    if (!isVisible()) {
        // However many changes come while the tab is hidden, they fold into this one flag and cost
        // one rebuild.
        m_dirty = true;
        return;
    }
    rebuild();
}

void MyHabitsTab::rebuild()
{
    m_dirty = false;
    // Queued steps hold a pointer to the old rows column, so they go before that column is
    // replaced. It also has to happen before habitsList(), which queues the new steps.
    m_rows->clear();
    habitui::setPageChildren(m_page, {habitsList(), library()});
}

QWidget* MyHabitsTab::habitsList()
{
    auto* add = new QPushButton(t("Add your own"));
    add->setObjectName(QStringLiteral("addOwn"));
    setHudRole(add, HudRole::Outlined);
    add->setIcon(icon(QStringLiteral("add"), argb(hud::Accent), 18));
    add->setIconSize(QSize(18, 18));
    connect(add, &QPushButton::clicked, this, [this] { HabitEditor::open(m_ctx, m_data, std::nullopt); });

    // The rows a turn's budget allows come at once, the rest in the turns after it.
    QWidget* rows = columnOf({}, 4);
    const QList<Habit> active = m_ctx.habits->active();
    // Each step keeps its own copy of the habit, because the local list is gone by the time a
    // later turn runs it.
    for (const Habit& h : active)
        m_rows->add([this, rows, h] { rows->layout()->addWidget(habitRow(h)); });
    m_rows->runSome();
    if (active.isEmpty())
        rows->layout()->addWidget(
            habitui::smallLabel(t("Pick one from the library below — one small habit is the best start.")));
    auto* card = new SectionCard(t("Your habits"), rows, add, QStringLiteral("track_changes"));
    card->setObjectName(QStringLiteral("yourHabits"));
    return card;
}

QWidget* MyHabitsTab::habitRow(const Habit& h)
{
    QToolButton* edit = makeIconButton(QStringLiteral("edit"), t("Edit"));
    // addTemplate() asks for the focus by this same "edit:" plus id, so the two must change
    // together.
    edit->setObjectName(QStringLiteral("edit:") + h.id());
    edit->setAccessibleName(tf("Edit {name}", {{QStringLiteral("name"), t(h.name())}}));
    connect(edit, &QToolButton::clicked, this, [this, h] { HabitEditor::open(m_ctx, m_data, h); });
    return listRow(h.isBreak(), t(h.name()),
                   t(h.area()) + QStringLiteral(" · ") + t(h.time()) + QLatin1Char('\n') + stackLine(h), edit);
}

QWidget* MyHabitsTab::library()
{
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    auto addChip = [&](const QString& text, std::optional<QString> area) {
        QPushButton* chip = makeChip(text, true, chips);
        // Compares optionals: "All" passes nullopt and is checked while no filter is set, an
        // area's chip only while m_area holds that same name.
        chip->setChecked(m_area == area);
        // The rebuild deletes this chip only once its click has been handled.
        connect(chip, &QPushButton::clicked, this, [this, area] { setAreaFilter(area); });
        flow->addWidget(chip);
    };
    addChip(t("All"), std::nullopt);
    // The chip shows the translated area but hands back the name as it stands in the data, so the
    // filter outlives a change of language.
    for (const QString& area : m_data.areas())
        addChip(t(area), area);
    a11y::setChoiceGroup(chips->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly));

    QList<QWidget*> rows{chips};
    const QList<Habit>& all = m_ctx.habits->habits();
    for (const Json& tpl : libraryTemplates(m_data, m_area)) {
        // The untranslated name is the key: it goes into the object names and to addTemplate(),
        // while the texts on screen pass through t().
        const QString name = json::text(tpl, "name");
        const bool isBreak = json::text(tpl, "kind") == QLatin1String("break");
        QWidget* trailing = nullptr;
        if (templateAdded(tpl, all)) {
            auto* done = new QLabel;
            done->setObjectName(QStringLiteral("added:") + name);
            done->setPixmap(iconPixmap(QStringLiteral("check_circle"), argb(hud::Good), 24, done->devicePixelRatioF()));
            trailing = done;
        } else {
            auto* add = new QPushButton(t("Add"));
            add->setObjectName(QStringLiteral("add:") + name);
            setHudRole(add, HudRole::Outlined);
            add->setIcon(icon(QStringLiteral("add"), argb(hud::Accent), 18));
            add->setIconSize(QSize(18, 18));
            add->setToolTip(t("Add"));
            add->setAccessibleName(tf("Add {name}", {{QStringLiteral("name"), t(name)}}));
            connect(add, &QPushButton::clicked, this, [this, name] { addTemplate(name); });
            trailing = add;
        }
        // In English, a template of another kind than "break" whose tiny text is "Open the book"
        // reads "Build · 2-minute version: Open the book".
        rows << listRow(isBreak, t(name),
                        (isBreak ? t("Break") : t("Build")) + QStringLiteral(" · ") + t("2-minute version") +
                            QStringLiteral(": ") + t(json::text(tpl, "tiny")),
                        trailing);
    }
    auto* card = new SectionCard(t("Habit library"), columnOf(rows, 4), nullptr, QStringLiteral("menu_book"));
    card->setObjectName(QStringLiteral("habitLibrary"));
    return card;
}

// Takes the first template whose untranslated name matches and turns it into a habit with a new id
// and the present time. A name that matches none changes nothing.
void MyHabitsTab::addTemplate(const QString& name)
{
    for (const Json& tpl : m_data.templates()) {
        if (json::text(tpl, "name") != name)
            continue;
        HabitStore* store = m_ctx.habits;
        const Habit habit = Habit::fromTemplate(tpl, store->newId(), m_ctx.clock->now());
        // The Add button goes with the rebuild; the new habit's row takes the focus.
        a11y::focusWhenShown(this, QStringLiteral("edit:") + habit.id());
        // The focus is asked for before this write, so the request already stands when the store's
        // signal rebuilds the list.
        habitui::tellSaved(m_ctx, store->upsert(habit), "Added. Your 66-day challenge starts today.");
        return;
    }
}
