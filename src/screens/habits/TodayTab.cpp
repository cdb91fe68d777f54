/*
 * Shows today's habits as cards grouped by time, under a count and a progress bar, and turns
 * clicks on a card into marks in the store. A control calls markDay(), the store saves and
 * signals, and TodayTab::refresh() hands each card its habit again. refresh() rebuilds the page
 * only when the sections or the habits in them differ from last time; otherwise the cards are
 * updated in place. Cards are built late, so their methods also have to work before build(). A
 * timer runs the same refresh when the day turns.
 */
#include "screens/habits/TodayTab.h"

#include "context/AppContext.h"
#include "engine/habits/HabitViews.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "screens/habits/HabitWidgets.h"
#include "screens/habits/UrgeSurfer.h"
#include "store/HabitStore.h"
#include "utils/DayKey.h"
#include "widgets/Chip.h"
#include "widgets/Common.h"
#include "widgets/EmptyState.h"
#include "widgets/FlowLayout.h"
#include "widgets/HudPanel.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/PaintedItems.h"
#include "widgets/ProgressRow.h"
#include "widgets/TextLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The day's box on a card. A layout asks every card's box for its size, and a box under the style sheet works it
// out from the sheet's rules, reading the tick's image, once per box: the boxes are all alike, so one answers
// for all until the sheet or the font changes.
class DayCheckBox final : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

    QSize sizeHint() const override
    {
        QHash<QString, QSize>& kept = hints();
        // The key holds what tells one box's size from another's here: font, checked state and
        // text. A checked box is therefore measured apart from an unchecked one.
        const QString key = font().key() + QLatin1Char(isChecked() ? '1' : '0') + text();
        if (const auto it = kept.constFind(key); it != kept.cend())
            return *it;
        const QSize hint = QCheckBox::sizeHint();
        kept.insert(key, hint);
        return hint;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The table is shared, so a change to one box empties it for all, and the next question about
    // a size measures again.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
            hints().clear();
        QCheckBox::changeEvent(event);
    }

private:
    // Made on first use and kept for the whole run. It needs no lock, since widgets are used from
    // the GUI thread alone.
    static QHash<QString, QSize>& hints()
    {
        static QHash<QString, QSize> kept;
        return kept;
    }
};

} // namespace

// Only stores its arguments. The items and controls wait for build(), so a card far down the page
// costs little until its turn comes.
HabitCard::HabitCard(AppContext& ctx, HabitData doc, const Habit& habit, QWidget* parent)
    : HudPanel(0.3, std::nullopt, parent)
    , m_ctx(ctx)
    , m_data(std::move(doc))
    , m_habit(habit)
{
    setObjectName(QStringLiteral("habitCard"));
}

// Makes the card's contents once; a second call returns at once. The items start out empty, and
// the closing redraw() gives them their texts and states, so it has to stay last.
void HabitCard::build()
{
    if (isBuilt())
        return;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 12, 12);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // These are layout items, not child widgets: nothing paints them or tells them of a new font
    // by itself. An item added here also has to go into the lists in paintEvent() and
    // changeEvent().
    m_name = new TextItem(this, {}, habitui::boldStyle());
    m_stack = new TextItem(this, {}, hudTheme().text.bodySmall);
    m_stack->setColor(habitui::smallColor());
    texts->addItem(m_name);
    texts->addItem(m_stack);
    top->addLayout(texts, 1);

    auto* flameRow = new QHBoxLayout;
    flameRow->setSpacing(2);
    m_fire = new IconItem(this,
                          iconPixmap(QStringLiteral("local_fire_department"), argb(hud::Gold), 20, devicePixelRatioF()),
                          QSize(20, 20));
    flameRow->addItem(m_fire);
    HudTextStyle flameStyle = hudTheme().text.titleMedium;
    flameStyle.weight = 800;
    m_flameCount = new TextItem(this, {}, flameStyle);
    m_flameCount->setColor(argb(hud::Gold));
    m_flameCount->setMaxLines(1);
    flameRow->addItem(m_flameCount);
    top->addLayout(flameRow);
    top->setAlignment(flameRow, Qt::AlignTop);

    // The kind is looked at only while building: the controls of the other kind stay null, and
    // redraw() goes by those pointers. A habit that changes kind needs a new card, which is why
    // TodayTab::refresh() puts the kind into its shape.
    if (!m_habit.isBreak()) {
        m_check = new DayCheckBox(this);
        m_check->setCursor(Qt::PointingHandCursor);
        top->addWidget(m_check, 0, Qt::AlignTop);
        // clicked comes from the user's action, not from setChecked(). With toggled, redraw()
        // would mark the day again each time it set the box.
        connect(m_check, &QCheckBox::clicked, this, [this](bool on) {
            const CardOutcome out = cardToggle(CardControl::Done, on);
            markDay(out.status, out.celebrate, out.slipHelp);
        });
    }
    column->addLayout(top);

    if (m_habit.isBreak()) {
        auto* flow = new FlowLayout(nullptr, 8, 8);
        const QColor iconColor = QColor::fromRgba(hudTheme().palette.onSurface);
        auto chip = [&](const QString& iconName, bool checkable) {
            QPushButton* c = makeChip({}, checkable, this);
            c->setIcon(icon(iconName, iconColor, 18));
            c->setIconSize(QSize(18, 18));
            flow->addWidget(c);
            return c;
        };
        column->addLayout(flow);
        m_held = chip(QStringLiteral("shield"), true);
        m_slipped = chip(QStringLiteral("undo"), true);
        m_urge = chip(QStringLiteral("waves"), false);
        // Held and Slipped exclude each other, yet both may be off, so each unchecks the other by
        // hand. Unchecking from code sends no clicked signal, so one click makes one mark.
        connect(m_held, &QPushButton::clicked, this, [this](bool on) {
            if (on)
                m_slipped->setChecked(false);
            const CardOutcome out = cardToggle(CardControl::Held, on);
            markDay(out.status, out.celebrate, out.slipHelp);
        });
        connect(m_slipped, &QPushButton::clicked, this, [this](bool on) {
            if (on)
                m_held->setChecked(false);
            const CardOutcome out = cardToggle(CardControl::Slipped, on);
            markDay(out.status, out.celebrate, out.slipHelp);
        });
        // Marks nothing itself. Without a page host the chip does nothing.
        connect(m_urge, &QPushButton::clicked, this, [this] {
            if (m_ctx.pages)
                m_ctx.pages->push(new UrgeSurfer(m_ctx, m_data, m_habit));
        });
    }

    m_alert = new TextItem(this, {}, hudTheme().text.bodySmall);
    m_alert->setColor(argb(hud::Warning));
    column->addItem(m_alert);
    m_note = new TextItem(this, {}, hudTheme().text.bodySmall);
    m_note->setColor(argb(hud::Warning));
    column->addItem(m_note);
    redraw(m_habit);
}

void HabitCard::redraw(const Habit& habit)
{
    // Stored even when the card is not built yet, so a later build() starts from the newest habit.
    m_habit = habit;
    if (!isBuilt())
        return;
    // markDay() writes to this day and not to the clock's: a click after midnight on a card not
    // yet redrawn still marks the day it shows.
    m_day = m_ctx.clock->now().date();
    const HabitCardView v = habitCardView(m_habit, m_ctx.habits->logOf(m_habit.id()), m_day);
    m_name->setText(t(m_habit.name()));
    m_stack->setText(stackLine(m_habit));
    // A streak of 0 hides the flame and its number together.
    m_fire->setVisible(v.streak > 0);
    m_flameCount->setVisible(v.streak > 0);
    m_flameCount->setText(QString::number(v.streak));
    // Every card has the same controls: their names say which habit they act on.
    const auto named = [&](const char* pattern) { return tf(pattern, {{QStringLiteral("name"), t(m_habit.name())}}); };
    if (m_check) {
        m_check->setChecked(v.checked);
        m_check->setAccessibleName(named("Mark {name} done"));
    }
    if (m_held) {
        m_held->setText(t("Held today"));
        m_held->setAccessibleName(named("Held today: {name}"));
        m_held->setChecked(v.held);
        m_slipped->setText(t("Slipped"));
        m_slipped->setAccessibleName(named("Slipped: {name}"));
        m_slipped->setChecked(v.slipped);
        m_urge->setText(t("Urge? Surf it"));
        m_urge->setAccessibleName(named("Urge? Surf it: {name}"));
    }
    m_alert->setText(QStringLiteral("\u26A0 ") + t(m_data.neverMissTwice()) + QLatin1Char(' ') +
                     t("Do the 2-minute version today."));
    // The text above is set either way; alertText() hands it out only while the line is visible.
    m_alert->setVisible(v.alert);
    m_note->setText(QStringLiteral("\u24D8 ") + t(m_habit.note()));
    m_note->setVisible(v.note);
}

// Empty before build(). After that it gives the number even while the flame is hidden, so callers
// check flameShown() or flameRect() first.
QString HabitCard::flameText() const
{
    return m_flameCount ? QStringLiteral("\U0001F525 ") + m_flameCount->text() : QString();
}

bool HabitCard::flameShown() const
{
    return m_flameCount && m_flameCount->isVisible();
}

QString HabitCard::alertText() const
{
    return m_alert && m_alert->isVisible() ? m_alert->text() : QString();
}

QString HabitCard::noteText() const
{
    return m_note && m_note->isVisible() ? m_note->text() : QString();
}

// Before build() there are no items to read, so the habit's name stands alone. Afterwards the
// visible parts are joined with commas: name, stack line, flame, alert, note.
QString HabitCard::a11yText() const
{
    if (!isBuilt())
        return t(m_habit.name());
    QStringList parts{m_name->text(), m_stack->text()};
    if (flameShown())
        parts << flameText();
    for (const QString& line : {alertText(), noteText()})
        if (!line.isEmpty())
            parts << line;
    return parts.join(QStringLiteral(", "));
}

// Covers the icon and the number together. A hidden flame gives a null rectangle, which contains
// no point, so event() shows no tip.
QRect HabitCard::flameRect() const
{
    return flameShown() ? m_fire->geometry().united(m_flameCount->geometry()) : QRect();
}

bool HabitCard::event(QEvent* event)
{
    // The flame says what it counts when the pointer rests on it.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const QRect flame = flameRect(); flame.contains(help->pos()))
            QToolTip::showText(help->globalPos(), flameText(), this, flame);
        else
            QToolTip::hideText();
        // Handled in both cases, so the base class never gets to answer a tooltip event.
        return true;
    }
    return HudPanel::event(event);
}

void HabitCard::paintEvent(QPaintEvent* event)
{
    // The panel goes first, as the items are drawn on top of it. An unbuilt card stops there, its
    // item pointers being null.
    HudPanel::paintEvent(event);
    if (!isBuilt())
        return;
    QPainter p(this);
    for (TextItem* text : {m_name, m_stack, m_flameCount, m_alert, m_note})
        text->paint(p);
    m_fire->paint(p);
}

void HabitCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && isBuilt()) {
        // The items hear of the new font first. The layout is invalidated after that, so it asks
        // for their new sizes and not the old ones.
        for (TextItem* text : {m_name, m_stack, m_flameCount, m_alert, m_note})
            text->fontChanged();
        layout()->invalidate();
    }
    HudPanel::changeEvent(event);
}

void HabitCard::markDay(const std::optional<QString>& status, bool celebrate, bool slipHelp)
{
    // Not awaited: the card is drawn again when the store has saved and notified.
    m_ctx.habits->mark(m_habit.id(), m_day, status);
    // Neither the celebration nor the help waits for the save to finish.
    if (celebrate)
        habitui::celebrate(m_ctx);
    if (slipHelp)
        habitui::showSlipHelp(m_ctx, m_data);
}

// ---------------------------------------------------------------------------------------------------------

TodayTab::TodayTab(AppContext& ctx, HabitData doc, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_data(std::move(doc))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    auto* emptyView = new QWidget(m_stack);
    auto* emptyLayout = new QVBoxLayout(emptyView);
    // Spare height is shared 1 above to 2 below, so the message stands a little over the middle.
    emptyLayout->addStretch(1);
    m_empty = new EmptyState(QStringLiteral("track_changes"), {}, emptyView);
    emptyLayout->addWidget(m_empty);
    // A long translation takes a second line (or, a word too long for it, ends in "…") rather than holding the
    // whole tab, hidden or not, wider than a phone.
    m_first = new Chip(QString(), emptyView);
    m_first->setWraps(true);
    // An invalid QVariant removes a dynamic property. Qt does not apply the style sheet again when
    // a property changes, hence the unpolish and polish that follow.
    m_first->setProperty("hud", QVariant());
    m_first->style()->unpolish(m_first);
    m_first->style()->polish(m_first);
    m_first->setObjectName(QStringLiteral("chooseFirstHabit"));
    m_first->setIcon(icon(QStringLiteral("add"), QColor::fromRgba(hudTheme().palette.onAccent), 20));
    emptyLayout->addWidget(m_first, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(2);
    // Added first, so it is index 0 of the stack and the page is index 1, as refresh() expects.
    m_stack->addWidget(emptyView);
    connect(m_first, &QPushButton::clicked, this, &TodayTab::chooseFirstHabit);

    m_page = habitui::makePage(m_stack);
    m_stack->addWidget(m_page);

    m_midnight.setSingleShot(true);
    m_midnight.setObjectName(QStringLiteral("midnight"));
    connect(&m_midnight, &QTimer::timeout, this, &TodayTab::dayTurned);
    connect(m_ctx.habits, &HabitStore::changed, this, &TodayTab::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, [this] {
        // Section headers and the title are translated only in rebuild(). An empty shape makes
        // refresh() see a difference and build them again in the new language.
        m_shape.clear();
        refresh();
    });
    armMidnight();
    refresh();
}

// The wait is capped at 24 hours, 86,400,000 ms, which fits the timer's int. On a 25-hour day a
// timer armed at its start would fire an hour early, and dayTurned() would arm it for the rest.
void TodayTab::armMidnight()
{
    m_midnight.start(static_cast<int>(std::min<qint64>(msUntilNextMidnight(m_ctx.clock->now()), 24LL * 3600 * 1000)));
}

// The shot is single, so it is armed again each time. Should it come a little early, refresh()
// still draws the old day and the next wait covers the short remainder.
void TodayTab::dayTurned()
{
    refresh();
    armMidnight();
}

QString TodayTab::countText() const
{
    return m_count ? m_count->text() : QString();
}

// Brings the whole tab in line with the store. The two texts of the empty view are set on each
// call, so they follow the language as well.
void TodayTab::refresh()
{
    const QList<Habit> active = m_ctx.habits->active();
    m_empty->setText(t("No habits yet. Start with one small habit."));
    m_first->setText(t("Choose your first habit"));
    if (active.isEmpty()) {
        m_stack->setCurrentIndex(0);
        if (!m_shape.isEmpty()) {
            // The page owns these widgets, so the pointers are dropped before the page lets go of
            // them. The test on m_shape spares a page that is already empty.
            m_shape.clear();
            m_cards.clear();
            m_count = nullptr;
            m_bar = nullptr;
            habitui::setPageChildren(m_page, {});
        }
        return;
    }
    m_stack->setCurrentIndex(1);

    // The shape is an ordered list: a section called Morning gives "#Morning", followed by an
    // entry of id and kind for each of its habits. A new order or kind therefore rebuilds the
    // page, while a new name or mark does not.
    QStringList shape;
    for (const TimeSection& section : todaySections(m_data.times(), active)) {
        shape << QLatin1Char('#') + section.time;
        for (const Habit& h : section.habits)
            shape << h.id() + QLatin1Char(':') + h.kind();
    }
    if (shape != m_shape || !m_count) {
        m_shape = shape;
        rebuild();
    }

    const QDate today = m_ctx.clock->now().date();
    const TodayCount count = todayCount(active, m_ctx.habits->logs(), today);
    m_count->setText(todayCountText(count));
    // The cast avoids whole-number division, so 3 of 4 gives 0.75. The test avoids dividing by 0.
    m_bar->setValue(count.total > 0 ? double(count.done) / count.total : 0.0);
    // A card holds the habit as it was at its last redraw, so the current one is fetched by id;
    // one the store no longer finds is left as it is. Unbuilt cards only store it.
    for (HabitCard* card : std::as_const(m_cards))
        if (const auto h = m_ctx.habits->habit(card->habit().id()))
            card->redraw(*h);
}

// Leaves out the cards still waiting for their turn, which m_cards holds as well.
QList<HabitCard*> TodayTab::cards() const
{
    QList<HabitCard*> out;
    for (HabitCard* card : m_cards)
        if (card->isBuilt())
            out << card;
    return out;
}

void TodayTab::rebuild()
{
    QList<QWidget*> children;
    auto* head = new QWidget;
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    HudTextStyle big = hudTheme().text.headlineSmall;
    big.weight = 800;
    headRow->addWidget(habitui::label(t("Today"), big, head), 1);
    HudTextStyle countStyle = hudTheme().text.titleSmall;
    countStyle.weight = 700;
    // The count and the bar start empty; refresh() fills them right after rebuild() returns.
    m_count = habitui::label({}, countStyle, head);
    m_count->setObjectName(QStringLiteral("todayCount"));
    m_count->setColor(argb(hud::Good));
    m_count->setMaxLines(1);
    headRow->addWidget(m_count, 0, Qt::AlignVCenter);
    children << head;
    m_bar = new ProgressRow(0, argb(hud::Accent));
    children << m_bar;

    // Replaces everything on the page with the head and the bar. The rest is added one by one,
    // because cards go in through addDeferred().
    habitui::setPageChildren(m_page, children);
    m_cards.clear();
    const auto add = [this](QWidget* child) {
        child->setMaximumWidth(habitui::pageWidth);
        m_page->addWidget(child);
    };
    // The same grouping as in refresh(), so the cards stand in the order just recorded in m_shape.
    for (const TimeSection& section : todaySections(m_data.times(), m_ctx.habits->active())) {
        HudTextStyle s = hudTheme().text.labelLarge;
        s.weight = 800;
        s.letterSpacing = 1.6;
        auto* header = habitui::label(t(section.time).toUpper(), s);
        header->setColor(argb(hud::Accent));
        add(header);
        // Each card takes its rows as it comes near the view, the others a few at a time in the turns after this
        // one, shown or not; until then it stands at about its height, hidden, so nothing polishes or measures it.
        for (const Habit& h : section.habits) {
            auto* card = new HabitCard(m_ctx, m_data, h);
            card->setMaximumWidth(habitui::pageWidth);
            // Listed before it is built, so refresh() can hand it a newer habit while it waits.
            m_cards << card;
            // A break card gets the larger figure, as it carries a row of chips besides its texts.
            m_page->addDeferred(
                card, [card] { card->build(); }, h.isBreak() ? 150 : 100);
        }
    }
    add(habitui::disclaimer(t(m_data.disclaimer())));
    // Comes last, when the page already has each card's step.
    m_page->fillInSteps();
}
