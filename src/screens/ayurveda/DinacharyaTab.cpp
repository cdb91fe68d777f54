/*
 * Shows today's routine: a progress ring, a streak, a week of dots, tick rows grouped by time of
 * day, and the reminder settings. rebuild creates the widgets from the document, while refresh
 * only writes the store's state into them, so a change in the store needs no new widgets. A click
 * never changes a mark itself: it goes to the store, and refresh draws what the store then holds.
 * Reminder changes run asynchronously; m_busy locks their controls from the start until changed
 * receives the outcome.
 */
#include "screens/ayurveda/DinacharyaTab.h"

#include "context/AppContext.h"
#include "engine/ayurveda/AyurvedaDisplay.h"
#include "i18n/I18n.h"
#include "utils/DayKey.h"
#include "widgets/Access.h"
#include "widgets/ClickArea.h"
#include "widgets/HudPanel.h"
#include "widgets/Icons.h"
#include "widgets/Pickers.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

using namespace ayurui;

namespace {

// A dot is 18 wide and the next starts 8 further on, so centres lie 26 apart. sizeHint, dotAt and
// paintEvent all build on these two numbers and must keep the same layout.
constexpr int dotRadius = 9;
constexpr int dotGap = 8;

// The pixmap is made for the parent's pixel ratio, so parent must not be null; the label's size
// stays in logical pixels.
QLabel* iconLabel(const QString& name, const QColor& colour, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(iconPixmap(name, colour, size, parent->devicePixelRatioF()));
    l->setFixedSize(size, size);
    return l;
}

} // namespace

RoutineRing::RoutineRing(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(64, 64);
}

void RoutineRing::setCounts(int ticked, int steps)
{
    m_ticked = ticked;
    m_steps = steps;
    update();
}

// Clamped because the counts come from two places, ticks from the store and steps from the
// document, and the arc must not pass a full turn.
double RoutineRing::share() const
{
    return std::clamp(shareOf(m_ticked, m_steps), 0.0, 1.0);
}

QString RoutineRing::centreText() const
{
    return QString::number(m_ticked) + QLatin1Char('/') + QString::number(m_steps);
}

QString RoutineRing::a11yText() const
{
    return tf("{a} of {b} done",
              {{QStringLiteral("a"), QString::number(m_ticked)}, {QStringLiteral("b"), QString::number(m_steps)}});
}

void RoutineRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor teal(Teal);
    // Inset by half the 7 wide pen, so the stroke stays inside the 64 by 64 widget.
    const QRectF arc = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
    p.setPen(QPen(withAlpha(teal, 0.15), 7));
    p.drawEllipse(arc);
    if (share() > 0) {
        p.setPen(QPen(teal, 7, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. 90 *
        // 16 therefore starts at the top, and the minus sign runs clockwise: a share of 0.25 spans
        // -1440, a quarter turn.
        p.drawArc(arc, 90 * 16, -int(std::lround(share() * 360 * 16)));
    }
    HudTextStyle style = hudTheme().text.titleSmall;
    style.weight = 800;
    p.setFont(style.font());
    p.setPen(QColor::fromRgba(hudTheme().palette.onSurface));
    p.drawText(rect(), Qt::AlignCenter, centreText());
}

WeekDots::WeekDots(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The width depends on the number of days, so the layout is told to ask for the size hint again
// before the repaint.
void WeekDots::setDays(const QList<Day>& days, int steps)
{
    m_days = days;
    m_steps = steps;
    updateGeometry();
    update();
}

// The ticks are scaled by 0.8 before the share is taken and 0.12 is added after it, so 5 ticks of
// 10 steps give shareOf(4, 10) + 0.12. The sum is not capped here; paintEvent limits it to 1.
double WeekDots::alphaOf(int index) const
{
    if (index < 0 || index >= m_days.size())
        return 0;
    return shareOf(m_days[index].ticked * 0.8, m_steps) + 0.12;
}

QString WeekDots::tipOf(int index) const
{
    if (index < 0 || index >= m_days.size())
        return {};
    return niceDay(dayKey(m_days[index].date)) + QStringLiteral(": ") + QString::number(m_days[index].ticked) +
           QLatin1Char('/') + QString::number(m_steps);
}

QStringList WeekDots::a11yItems() const
{
    QStringList items;
    for (int i = 0; i < m_days.size(); ++i)
        items << tipOf(i);
    return items;
}

QSize WeekDots::sizeHint() const
{
    const int n = int(m_days.size());
    // Seven days give 7 * 18 + 6 * 8 = 174 by 20. The max keeps the gap count from going to -1
    // when there are no days.
    return QSize(n * 2 * dotRadius + std::max(0, n - 1) * dotGap, 2 * dotRadius + 2);
}

int WeekDots::dotAt(const QPoint& pos) const
{
    for (int i = 0; i < m_days.size(); ++i) {
        // The same centre as in paintEvent: dot 2 lies at 9 + 2 * 26 = 61.
        const QPoint centre(dotRadius + i * (2 * dotRadius + dotGap), height() / 2);
        if ((pos - centre).manhattanLength() <= 2 * dotRadius)
            return i;
    }
    return -1;
}

bool WeekDots::event(QEvent* event)
{
    // The tip depends on the dot under the pointer, so the event is answered here and not passed
    // on to QWidget, which knows only one tip per widget.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = dotAt(help->pos());
        if (i >= 0)
            QToolTip::showText(help->globalPos(), tipOf(i), this);
        else
            QToolTip::hideText();
        return true;
    }
    // A press shows the tip at once, without waiting for a hover, and then still goes through the
    // normal handling.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int i = dotAt(mouse->position().toPoint());
        if (i >= 0)
            QToolTip::showText(mouse->globalPosition().toPoint(), tipOf(i), this);
    }
    return QWidget::event(event);
}

void WeekDots::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < m_days.size(); ++i) {
        p.setBrush(withAlpha(QColor(Teal), std::min(1.0, alphaOf(i))));
        p.drawEllipse(QPointF(dotRadius + i * (2 * dotRadius + dotGap), height() / 2.0), dotRadius, dotRadius);
    }
}

// ---------------------------------------------------------------------------------------------------------

DinacharyaTab::DinacharyaTab(AppContext& ctx, AyurSource& source, QWidget* parent)
    : AyurTab(ctx, source, parent)
{
    // The store pointer is used unchecked throughout this class. AyurvedaScreen keeps that sound
    // by building sub-tabs only once the store exists and has loaded.
    connect(m_ctx.ayur, &AyurStore::changed, this, &DinacharyaTab::refresh);
    // The base constructor cannot reach this class's override, so the first drawing is started
    // here.
    rebuild();
}

void DinacharyaTab::rebuild()
{
    const Ayurveda& ay = doc();
    const QStringList steps = ay.dinacharya();
    // The lists below point at widgets of the page being cleared, so they are emptied along with
    // it; otherwise refresh would go on writing to the old rows.
    m_page->clear();
    m_steps.clear();
    m_cardTimes.clear();
    m_rowTimes.clear();
    m_timeRows.clear();

    auto* day = new HudPanel(0.3);
    auto* dayRow = new QHBoxLayout(day);
    dayRow->setContentsMargins(16, 14, 16, 14);
    dayRow->setSpacing(16);
    m_ring = new RoutineRing(day);
    dayRow->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(styled(t("Today's Dinacharya"), hudTheme().text.titleMedium, QColor(), 0, day));
    // Created empty, like the time labels further down; the refresh at the end of rebuild fills
    // them in.
    m_streak = smallText(QString(), QColor(), day);
    texts->addWidget(m_streak);
    m_dots = new WeekDots(day);
    texts->addWidget(m_dots);
    dayRow->addLayout(texts, 1);
    m_page->add(day);

    const std::vector<Json> slots = ay.dinaSlots();
    for (const Json& slot : slots) {
        auto* rows = new QWidget;
        auto* column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (const Json& index : slot.at("steps")) {
            // The document's check keeps every index inside the routine.
            const int step = index.get<int>();
            auto* row = new MarkRow(MarkRow::Mark::Check, steps.value(step), QColor(), rows);
            // MarkRow does not flip itself on a click, so isChecked is still the old state and its
            // opposite is what the user wants. The step's index goes to the store, not its text,
            // which differs between languages.
            connect(row, &MarkRow::clicked, this, [this, step, row] { tick(step, !row->isChecked()); });
            column->addWidget(row);
            // Kept as pairs of step and row, so a step listed in two slots has both its rows
            // marked.
            m_steps.emplace_back(step, row);
        }
        TextLabel* time = smallText(QString(), QColor::fromRgba(hudTheme().palette.muted));
        time->setMaxLines(1);
        m_cardTimes << time;
        m_page->add(new SectionCard(json::text(slot, "label"), rows, time, QStringLiteral("wb_twilight")));
    }

    auto* reminders = new QWidget;
    auto* column = new QVBoxLayout(reminders);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(12);
    auto* switchTexts = new QVBoxLayout;
    switchTexts->setSpacing(2);
    switchTexts->addWidget(bodyText(t("Remind me through the day"), reminders));
    switchTexts->addWidget(
        smallText(t("Times are Indian Standard Time."), QColor::fromRgba(hudTheme().palette.muted), reminders));
    switchRow->addLayout(switchTexts, 1);
    m_switch = new ToggleSwitch(reminders);
    m_switch->setObjectName(QStringLiteral("reminderSwitch"));
    m_switch->setAccessibleName(t("Remind me through the day"));
    // ToggleSwitch does not flip itself either, so the wish is again the opposite of what it
    // shows.
    connect(m_switch, &ToggleSwitch::clicked, this, [this] { toggleReminders(!m_switch->isChecked()); });
    switchRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addLayout(switchRow);
    for (int i = 0; i < int(slots.size()); ++i) {
        auto* row = new ClickArea(reminders);
        // Only the slot's position is captured; pickTime looks the slot up in the document held at
        // the time of the tap.
        connect(row, &ClickArea::tapped, this, [this, i] { pickTime(i); });
        row->setAccessibleName(json::text(slots[size_t(i)], "label"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(12);
        line->addWidget(iconLabel(QStringLiteral("schedule"), QColor::fromRgba(hudTheme().palette.muted), 20, row));
        line->addWidget(bodyText(json::text(slots[size_t(i)], "label"), row), 1);
        TextLabel* time = boldText(QString(), QColor(), row);
        time->setMaxLines(1);
        line->addWidget(time);
        // One label per slot in document order, just as in m_cardTimes, so one index in refresh
        // serves both lists.
        m_rowTimes << time;
        m_timeRows << row;
        column->addWidget(row);
    }
    m_page->add(new SectionCard(t("Reminders"), reminders, nullptr, QStringLiteral("notifications_active")));
    refresh();
}

// Safe to repeat at any moment, since it only reads the store and overwrites what the widgets
// show. It runs on each store change, after a rebuild, and at both ends of a reminder change.
void DinacharyaTab::refresh()
{
    if (!m_ring)
        return;
    const Ayurveda& ay = doc();
    const AyurStore& store = *m_ctx.ayur;
    // The day is worked out afresh on each call, with the same function tick uses, so a new tick
    // lands on the day being shown.
    const QDate today = istToday(m_ctx);
    const int steps = int(ay.dinacharya().size());
    const QSet<int> ticked = store.ticksOn(today);
    m_ring->setCounts(int(ticked.size()), steps);
    m_streak->setText(QStringLiteral("🔥 ") + QString::number(store.dinaStreak(today)) + QLatin1Char(' ') +
                      t("days in a row (6 or more steps)"));
    QList<WeekDots::Day> week;
    for (const QDate& d : daysEndingOn(today, 7))
        week.push_back({d, int(store.ticksOn(d).size())});
    m_dots->setDays(week, steps);
    // setChecked does not emit clicked, so writing the marks cannot lead back into tick.
    for (const auto& [step, row] : m_steps)
        row->setChecked(ticked.contains(step));

    const std::vector<Json> slots = ay.dinaSlots();
    // The second bound matters if the document has changed but rebuild has not yet run: with six
    // slots and five labels, only five are written.
    for (int i = 0; i < int(slots.size()) && i < m_cardTimes.size(); ++i) {
        const QString time = routineTime(slots[size_t(i)], store.times());
        m_cardTimes[i]->setText(time);
        m_rowTimes[i]->setText(time);
    }
    m_switch->setChecked(store.remindersOn());
    // Applied from m_busy on each refresh, so controls recreated by a language switch during a
    // pending change come up locked as well.
    m_switch->setEnabled(!m_busy && m_ctx.reminders && !slots.empty());
    for (QWidget* row : m_timeRows)
        row->setEnabled(!m_busy);
}

// Nothing is drawn here. The row keeps its old mark until the store reports a change, and a failed
// save is announced by watchSave.
void DinacharyaTab::tick(int step, bool on)
{
    watchSave(m_ctx, this, m_ctx.ayur->tick(istToday(m_ctx), step, on));
}

void DinacharyaTab::toggleReminders(bool on)
{
    if (m_busy || !m_ctx.reminders)
        return;
    // The switch keeps showing what is in place until the change has gone through.
    m_busy = true;
    refresh();
    QCoro::connect(switchDinaReminders(*m_ctx.ayur, *m_ctx.reminders, docPtr(), on), this,
                   [this](ReminderChange change) { changed(change); });
}

// The slot is a position in the document's list and is checked against the current one. The picker
// opens at the time now in force, and a dismissed picker, which hands back no value, changes
// nothing.
void DinacharyaTab::pickTime(int slot)
{
    const std::vector<Json> slots = doc().dinaSlots();
    if (m_busy || slot < 0 || size_t(slot) >= slots.size())
        return;
    const QTime initial =
        QTime::fromString(routineTime(slots[size_t(slot)], m_ctx.ayur->times()), QStringLiteral("HH:mm"));
    ::pickTime(this, initial, [this, slot](std::optional<QTime> picked) {
        if (picked)
            setTime(slot, *picked);
    });
}

void DinacharyaTab::setTime(int slot, const QTime& time)
{
    const std::vector<Json> slots = doc().dinaSlots();
    // Everything is checked again because time passes while the picker is open: another change may
    // have started, or the document may have been replaced by one with fewer slots.
    if (m_busy || !m_ctx.reminders || slot < 0 || size_t(slot) >= slots.size() || !time.isValid())
        return;
    m_busy = true;
    refresh();
    // Saved under the slot's key rather than its position, in the same HH:mm form pickTime reads
    // back; five past seven becomes "07:05".
    QCoro::connect(setDinaReminderTime(*m_ctx.ayur, *m_ctx.reminders, docPtr(), json::text(slots[size_t(slot)], "key"),
                                       time.toString(QStringLiteral("HH:mm"))),
                   this, [this](ReminderChange change) { changed(change); });
}

// The lock is lifted first, whatever the outcome, so that the refresh at the end enables the
// controls again. That refresh also puts the switch back to the store's state when a change did
// not go through.
void DinacharyaTab::changed(ReminderChange change)
{
    m_busy = false;
    switch (change) {
    case ReminderChange::Done:
        break;
    case ReminderChange::Refused:
        toast(m_ctx, t("Allow notifications for Health in the phone settings."));
        break;
    case ReminderChange::NotSaved:
        sayIfNotSaved(m_ctx, false);
        break;
    case ReminderChange::NotScheduled:
        toast(m_ctx, t("The reminders could not be set."));
        break;
    }
    refresh();
}

// Read from the labels themselves, in slot order, so the result is what is on screen and not a
// fresh calculation.
QStringList DinacharyaTab::cardTimes() const
{
    QStringList out;
    for (const TextLabel* l : m_cardTimes)
        out << l->text();
    return out;
}

QStringList DinacharyaTab::reminderTimes() const
{
    QStringList out;
    for (const TextLabel* l : m_rowTimes)
        out << l->text();
    return out;
}
