#include "screens/habits/ProgressTab.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "screens/habits/HabitWidgets.h"
#include "store/HabitStore.h"
#include "widgets/Common.h"
#include "widgets/EmptyState.h"
#include "widgets/FlowLayout.h"
#include "widgets/HudPanel.h"
#include "widgets/PageList.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The empty track and the unmarked days: the raised surface alone is too close to the card to be seen.
QColor neutralShade()
{
    return alphaBlend(withAlpha(QColor::fromRgba(hudTheme().palette.onSurface), 0.12),
                      QColor::fromRgba(hudTheme().palette.raised));
}

} // namespace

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
    const QRectF box = QRectF(rect()).adjusted(stroke / 2 + 1, stroke / 2 + 1, -stroke / 2 - 1, -stroke / 2 - 1);
    p.setPen(QPen(neutralShade(), stroke));
    p.drawEllipse(box);
    QPen arc(argb(hud::Accent), stroke);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    p.drawArc(box, 90 * 16, -qRound(m_share * 360 * 16));
    HudTextStyle s = hudTheme().text.titleMedium;
    s.weight = 800;
    p.setFont(s.font());
    p.setPen(QColor::fromRgba(hudTheme().palette.onSurface));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

StripSquare::StripSquare(StripDay::Shade shade, QWidget* parent)
    : QWidget(parent)
    , m_shade(shade)
{
    setFixedSize(sizeHint());
}

void StripSquare::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = neutralShade();
    if (m_shade == StripDay::Good)
        c = argb(hud::Good);
    else if (m_shade == StripDay::Slip)
        c = withAlpha(argb(hud::Alarm), 0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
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
    m_stack->addWidget(m_empty);
    m_page = habitui::makePage(m_stack);
    m_stack->addWidget(m_page);
    connect(m_ctx.habits, &HabitStore::changed, this, &ProgressTab::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &ProgressTab::refresh);
    refresh();
}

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
    habitui::setPageChildren(m_page, children);
    for (qsizetype i = 0; i < holders.size(); ++i) {
        QWidget* holder = holders[i];
        const Habit habit = active[i];
        m_page->defer(
            holder, [this, holder, habit] { holder->layout()->addWidget(habitCard(habit)); }, 150);
    }
}

QWidget* ProgressTab::habitCard(const Habit& habit)
{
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

    auto* strip = new QWidget(card);
    strip->setObjectName(QStringLiteral("strip"));
    auto* flow = new FlowLayout(strip, 5, 5);
    for (const StripDay& d : v.strip) {
        auto* square = new StripSquare(d.shade, strip);
        square->setToolTip(d.tooltip);
        flow->addWidget(square);
    }
    column->addWidget(strip);
    return card;
}
