/*
 * Shows a card for each active habit, with a ring, a few lines of figures and a strip of recent
 * days, or an empty state when there are none. refresh() reads the store, picks the page of the
 * stack and lays out an empty holder per habit; the page later runs the step that fills a holder
 * through habitCard(). The ring and the strip keep their own copy of what they paint, so new data
 * means new widgets. Painting, tooltips and accessible rectangles of the strip all take their
 * geometry from squareRect().
 */
#include "screens/habits/ProgressTab.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "screens/habits/HabitWidgets.h"
#include "store/HabitStore.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/EmptyState.h"
#include "widgets/HudPanel.h"
#include "widgets/PageList.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The empty track and the unmarked days: the raised surface alone is too close to the card to be seen.
QColor neutralShade()
{
    // Both colours are read from the theme at each call, so the next paint after a change of theme
    // uses the new ones.
    return alphaBlend(withAlpha(QColor::fromRgba(hudTheme().palette.onSurface), 0.12),
                      QColor::fromRgba(hudTheme().palette.raised));
}

} // namespace

// The share is clamped once here, so paintEvent() can turn it into an angle unchecked: 1.3 becomes
// 1, -0.2 becomes 0.
ProgressRing::ProgressRing(double share, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_share(std::clamp(share, 0.0, 1.0))
    , m_text(text)
{
    setObjectName(QStringLiteral("progressRing"));
    setFixedSize(sizeHint());
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 5;
    // A pen is centred on the line it draws, so half the stroke falls outside the shape. Pulling
    // each side in by 5 / 2 + 1 = 3.5 keeps it whole inside the widget: 56 pixels leave a box of
    // 49.
    const QRectF box = QRectF(rect()).adjusted(stroke / 2 + 1, stroke / 2 + 1, -stroke / 2 - 1, -stroke / 2 - 1);
    p.setPen(QPen(neutralShade(), stroke));
    p.drawEllipse(box);
    QPen arc(argb(hud::Accent), stroke);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. 90 * 16 starts
    // at the top and the minus sign runs clockwise: a share of 0.25 spans -1440, a quarter turn
    // that ends at three o'clock.
    p.drawArc(box, 90 * 16, -qRound(m_share * 360 * 16));
    HudTextStyle s = hudTheme().text.titleMedium;
    s.weight = 800;
    p.setFont(s.font());
    p.setPen(QColor::fromRgba(hudTheme().palette.onSurface));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

namespace {

// Side and gap together make a step of 23 pixels, across and down.
constexpr int kSquare = 18;
constexpr int kGap = 5;

} // namespace

// The keys start on the newest day, the last one. m_current is counted from m_days because the
// argument has been moved from by then, which relies on m_days being declared first. An empty
// strip gets -1, for which paintEvent() draws no ring.
DayStrip::DayStrip(std::vector<StripDay> days, QWidget* parent)
    : QWidget(parent)
    , m_days(std::move(days))
    , m_current(int(m_days.size()) - 1)
{
    setObjectName(QStringLiteral("strip"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(t("Last 14 days"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    a11y::setRingShape(this, 6);
}

// The strip's last day counts as today. A kept or slipped day reads so whatever its date; of the
// others only today reads "not marked yet", an earlier one reads "missed".
QStringList DayStrip::a11yItems() const
{
    // back() on an empty vector is undefined, hence the null date for a strip without days.
    const QDate today = m_days.empty() ? QDate() : m_days.back().day;
    QStringList items;
    for (const StripDay& d : m_days) {
        // The month in full, as it is spoken, in the language of the texts.
        const std::initializer_list<std::pair<QString, QString>> day{
            {QStringLiteral("day"), QString::number(d.day.day()) + u' ' + QLocale(appLang()).monthName(d.day.month())}};
        items << (d.shade == StripDay::Good   ? tf("{day}, kept", day)
                  : d.shade == StripDay::Slip ? tf("{day}, slipped", day)
                  : d.day == today            ? tf("{day}, not marked yet", day)
                                              : tf("{day}, missed", day));
    }
    return items;
}

// The last square in a row needs no gap after it, so one gap is added to the width before
// dividing: 317 pixels hold (317 + 5) / 23 = 14 squares, 316 hold 13. The result is at least 1,
// since squareRect() and heightForWidth() divide by it.
int DayStrip::perRow(int width) const
{
    return std::max(1, (width + kGap) / (kSquare + kGap));
}

// Depends on the widget's present width, so the squares move when the strip wraps differently.
// With 5 in a row, day 7 is in column 2 of row 1, at (46, 23).
QRect DayStrip::squareRect(int n) const
{
    const int row = perRow(width());
    return QRect((n % row) * (kSquare + kGap), (n / row) * (kSquare + kGap), kSquare, kSquare);
}

// Asks for all days in one row: 14 days want 14 * 23 - 5 = 317 pixels. The max keeps an empty
// strip from asking for -5.
QSize DayStrip::sizeHint() const
{
    const int n = int(m_days.size());
    return QSize(std::max(0, n * (kSquare + kGap) - kGap), kSquare);
}

// One square is enough, so a narrow layout can wrap the strip instead of being held wide by it.
QSize DayStrip::minimumSizeHint() const
{
    return QSize(kSquare, kSquare);
}

// Rounds the number of rows up, and an empty strip still counts as one. 14 days at 200 pixels go 8
// to a row, so 2 rows and 2 * 23 - 5 = 41 pixels.
int DayStrip::heightForWidth(int width) const
{
    const int n = int(m_days.size());
    const int rows = n == 0 ? 1 : (n + perRow(width) - 1) / perRow(width);
    return rows * (kSquare + kGap) - kGap;
}

bool DayStrip::event(QEvent* event)
{
    // Each square tells its day as the tooltip of the square under the pointer.
    if (event->type() == QEvent::ToolTip) {
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        for (int i = 0; i < int(m_days.size()); ++i)
            if (squareRect(i).contains(at)) {
                // Given the square's rectangle, Qt hides the tip once the pointer leaves that
                // square, so a neighbour can show its own.
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_days[size_t(i)].tooltip, this,
                                   squareRect(i));
                return true;
            }
        // The pointer is in a gap or beyond the last square: a tip still showing would name the
        // wrong day.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void DayStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < int(m_days.size()); ++i) {
        const StripDay::Shade shade = m_days[size_t(i)].shade;
        const QRectF box = QRectF(squareRect(i)).adjusted(1, 1, -1, -1);
        QColor c = neutralShade();
        if (shade == StripDay::Good)
            c = argb(hud::Good);
        else if (shade == StripDay::Slip)
            c = withAlpha(argb(hud::Alarm), 0.6);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(box, 4, 4);
        // The mark says what the colour says: a tick on a kept day, a cross on a slip.
        const QPointF o = box.topLeft();
        // The marks are placed as fractions of the box, 16 pixels after the inset, so they follow
        // a change of kSquare.
        const qreal w = box.width();
        if (shade == StripDay::Good) {
            QPen pen(QColor::fromRgba(hudTheme().palette.onAccent), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const QPointF tick[] = {o + QPointF(w * 0.24, w * 0.52), o + QPointF(w * 0.43, w * 0.70),
                                    o + QPointF(w * 0.76, w * 0.32)};
            p.drawPolyline(tick, 3);
        } else if (shade == StripDay::Slip) {
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(o + QPointF(w * 0.3, w * 0.3), o + QPointF(w * 0.7, w * 0.7));
            p.drawLine(o + QPointF(w * 0.7, w * 0.3), o + QPointF(w * 0.3, w * 0.7));
        }
    }
    // The day the keys are on, while the keys are on the strip.
    if (hasFocus() && a11y::ringTarget() == this && m_current >= 0 && m_current < int(m_days.size())) {
        p.setPen(QPen(QColor::fromRgba(hudTheme().palette.accent), 2));
        p.setBrush(Qt::NoBrush);
        // The outline reaches 1.5 pixels plus half its pen, 2.5 in all, beyond the square. That is
        // half of kGap, so it does not touch the next one.
        p.drawRoundedRect(QRectF(squareRect(m_current)).adjusted(-1.5, -1.5, 1.5, 1.5), 6, 6);
    }
}

void DayStrip::keyPressEvent(QKeyEvent* event)
{
    const int last = int(m_days.size()) - 1;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrent(std::clamp(m_current + (rtl ? 1 : -1), 0, last));
        return;
    case Qt::Key_Right:
        setCurrent(std::clamp(m_current + (rtl ? -1 : 1), 0, last));
        return;
    // Up and Down move by one row at the present width, and the clamp stops them at the ends.
    // Among 14 days, 8 to a row, Down goes from day 3 to 11 and from there to 13, counted from 0.
    case Qt::Key_Up:
        setCurrent(std::clamp(m_current - perRow(width()), 0, last));
        return;
    case Qt::Key_Down:
        setCurrent(std::clamp(m_current + perRow(width()), 0, last));
        return;
    case Qt::Key_Home:
        setCurrent(0);
        return;
    case Qt::Key_End:
        setCurrent(last);
        return;
    default:
        // The base class ignores the key, so it travels on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

// A move to the same day returns early, so End pressed on the last day neither repaints nor
// announces anything. m_current is stored before the notice goes out, so whoever reads a11yCurrent
// in answer gets the new day.
void DayStrip::setCurrent(int n)
{
    if (n < 0 || n == m_current)
        return;
    m_current = n;
    update();
    a11y::currentChanged(this);
}

// The ring round the current day depends on the focus, so gaining or losing it needs a repaint.
void DayStrip::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void DayStrip::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// ---------------------------------------------------------------------------------------------------------

ProgressTab::ProgressTab(AppContext& ctx, HabitData doc, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_data(std::move(doc))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_empty = new EmptyState(QStringLiteral("insights"), {}, m_stack);
    // The order of adding sets the indexes refresh() switches between: 0 for the empty state, 1
    // for the page.
    m_stack->addWidget(m_empty);
    m_page = habitui::makePage(m_stack);
    m_stack->addWidget(m_page);
    connect(m_ctx.habits, &HabitStore::changed, this, &ProgressTab::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &ProgressTab::refresh);
    // The tab is not visible yet, so this leaves m_dirty set and the first show does the drawing.
    refresh();
}

// Qt marks a widget visible before it sends the show event, so refresh() gets past its isVisible()
// test when called from here.
void ProgressTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_dirty)
        refresh();
}

void ProgressTab::refresh()
{
    // Every mark changes the store; a hidden tab draws the last state when it is next shown.
    if (!isVisible()) {
        m_dirty = true;
        return;
    }
    m_dirty = false;
    const QList<Habit> active = m_ctx.habits->active();
    m_empty->setText(t("Add a habit to see your progress."));
    m_stack->setCurrentIndex(active.isEmpty() ? 0 : 1);
    QList<QWidget*> children;
    QList<QWidget*> holders;
    if (!active.isEmpty()) {
        children << habitui::smallLabel(
            tf("Habits take about two months to become automatic. Aim for {n} days, one day at a time.",
               {{QStringLiteral("n"), QString::number(m_data.challengeDays())}}));
        for (qsizetype i = 0; i < active.size(); ++i) {
            auto* holder = new QWidget;
            auto* column = new QVBoxLayout(holder);
            column->setContentsMargins(0, 0, 0, 0);
            children << holder;
            holders << holder;
        }
    }
    // The holders go onto the page before any step is registered for them. With no active habits
    // the list is empty and the old cards simply go.
    habitui::setPageChildren(m_page, children);
    for (qsizetype i = 0; i < holders.size(); ++i) {
        QWidget* holder = holders[i];
        // holders and active run in step, as the loop above made one holder per habit. The step
        // needs its own copy, since it can run after this function has returned.
        const Habit habit = active[i];
        m_page->defer(
            holder, [this, holder, habit] { holder->layout()->addWidget(habitCard(habit)); }, 150);
    }
}

QWidget* ProgressTab::habitCard(const Habit& habit)
{
    // The log and the date are read when the card is made, which can be some turns after refresh()
    // ran.
    const ProgressView v = progressView(m_data, habit, m_ctx.habits->logOf(habit.id()), m_ctx.clock->now().date());
    auto* card = new HudPanel(0.3);
    card->setObjectName(QStringLiteral("progress:") + habit.id());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(new ProgressRing(v.ring, QString::number(v.day), card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(habitui::boldLabel(t(habit.name()), card));
    auto* dayLine =
        habitui::smallLabel(tf("Day {a} of {b} · kept on {c} days", {{QStringLiteral("a"), QString::number(v.day)},
                                                                     {QStringLiteral("b"), QString::number(v.days)},
                                                                     {QStringLiteral("c"), QString::number(v.kept)}}),
                            card);
    dayLine->setObjectName(QStringLiteral("dayLine"));
    texts->addWidget(dayLine);
    // v.rate is printed as it is, so it has to be a percentage already, unlike v.ring, which is a
    // share from 0 to 1.
    auto* rateLine =
        habitui::smallLabel(tf("Last 7 days: {p}%", {{QStringLiteral("p"), QString::number(v.rate)}}), card);
    rateLine->setObjectName(QStringLiteral("rateLine"));
    texts->addWidget(rateLine);
    if (v.milestone) {
        auto* star = habitui::smallLabel(QStringLiteral("\u2605 ") + t(*v.milestone), card);
        star->setObjectName(QStringLiteral("milestone"));
        star->setColor(argb(hud::Gold));
        texts->addWidget(star);
    }
    top->addLayout(texts, 1);
    column->addLayout(top);

    // The alignment keeps the strip at its preferred width where there is room, rather than
    // stretched across the card.
    column->addWidget(new DayStrip(v.strip, card), 0, Qt::AlignLeft);
    return card;
}
