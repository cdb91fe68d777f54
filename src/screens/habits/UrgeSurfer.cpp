/*
 * Shows a countdown page for riding out an urge. Each tick of the countdown leads to redraw(),
 * which hands a diameter and a text to the disc; the disc keeps no time itself and paints what it
 * was last given. The page's content is put together in retranslate(), once from the constructor
 * and again at each language change, while the disc and the countdown live on through it. The
 * button at the end marks the habit as held and closes the page.
 */
#include "screens/habits/UrgeSurfer.h"

#include "context/AppContext.h"
#include "engine/habits/UrgeCountdown.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "screens/habits/HabitWidgets.h"
#include "store/HabitStore.h"
#include "widgets/BoxDecoration.h"
#include "widgets/Common.h"
#include "widgets/Icons.h"
#include "widgets/Page.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>

namespace {

// Room around the 220-unit square for the disc's glow.
constexpr int glowRoom = 20;

} // namespace

UrgeDisc::UrgeDisc(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("urgeDisc"));
    setFixedSize(sizeHint());
}

QSize UrgeDisc::sizeHint() const
{
    // Room on both sides: 220 + 2 * 20 gives a square of 260.
    const int side = int(UrgeCountdown::discBox) + 2 * glowRoom;
    return QSize(side, side);
}

void UrgeDisc::setState(double diameter, const QString& text)
{
    m_diameter = diameter;
    m_text = text;
    update();
}

void UrgeDisc::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = m_diameter / 2;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // The diameter is 0 until the first setState(); then only the text is painted, with no glow or
    // gradient of zero radius.
    if (r > 0) {
        const QColor green = argb(hud::Accent);
        paintShadows(p, box, r, neonGlow(green, 0.5), true);
        QRadialGradient g(c, r);
        g.setColorAt(0, withAlpha(green, 0.7));
        g.setColorAt(1, QColor(0xFF064E3Bu));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(box);
    }
    HudTextStyle s = hudTheme().text.displaySmall;
    s.weight = 800;
    p.setFont(fontForText(s.font(), m_text));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// ---------------------------------------------------------------------------------------------------------

UrgeSurfer::UrgeSurfer(AppContext& ctx, HabitData doc, Habit habit, QWidget* parent)
    : Page(t("Surf the urge"), parent)
    , m_ctx(ctx)
    , m_data(std::move(doc))
    , m_habit(std::move(habit))
    , m_countdown(new UrgeCountdown(*ctx.clock, m_data.urgeMinutes(), ctx.cues, this))
{
    // The initialisers run in the order the members are declared, so the countdown reads its
    // minutes from m_data, after doc was moved into it. m_data must stay declared before
    // m_countdown.
    setObjectName(QStringLiteral("urgeSurfer"));
    m_disc = new UrgeDisc;
    // Made once and put back into the list by every retranslate(), so the disc keeps its state
    // when the language changes.
    m_discRow = new QWidget;
    auto* discLayout = new QHBoxLayout(m_discRow);
    discLayout->setContentsMargins(0, 0, 0, 0);
    discLayout->addWidget(m_disc, 0, Qt::AlignCenter);
    m_list = new PageList;
    setBody(m_list);

    connect(m_countdown, &UrgeCountdown::ticked, this, &UrgeSurfer::redraw);
    connect(&AppLang::instance(), &AppLang::changed, this, &UrgeSurfer::retranslate);
    retranslate();
}

void UrgeSurfer::retranslate()
{
    setTitle(t("Surf the urge"));
    QList<QWidget*> children;
    auto* name = habitui::boldLabel(t(m_habit.name()));
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    children << name << m_discRow;
    children << habitui::stepLines(m_data.urgeSteps(), QStringLiteral("waves"));
    // Cleared first, because the line is made only for a habit with a tiny() text; without one
    // insteadLine() returns null.
    m_instead = nullptr;
    if (!m_habit.tiny().isEmpty()) {
        m_instead = habitui::boldLabel(t("Instead") + QStringLiteral(": ") + t(m_habit.tiny()));
        m_instead->setObjectName(QStringLiteral("instead"));
        children << m_instead;
    }
    // A new button each time, so its click is connected here and not in the constructor.
    m_passed = new QPushButton(t("The urge passed"));
    m_passed->setObjectName(QStringLiteral("urgePassed"));
    m_passed->setIcon(icon(QStringLiteral("shield"), QColor::fromRgba(hudTheme().palette.onAccent), 20));
    m_passed->setIconSize(QSize(20, 20));
    connect(m_passed, &QPushButton::clicked, this, &UrgeSurfer::passed);
    children << m_passed;
    habitui::setPageChildren(m_list, children, 560);
    redraw();
}

void UrgeSurfer::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // The countdown starts the first time the page is shown and then runs on, whatever is shown over it.
    if (!m_countdown->isRunning() && !m_countdown->hasEnded()) {
        m_countdown->start();
        // Draws the started countdown at once instead of waiting for its first tick.
        redraw();
    }
}

void UrgeSurfer::redraw()
{
    m_disc->setState(m_countdown->discDiameter(), m_countdown->countdownText());
}

// Marks the day of the tap, not the day the page opened: opened at 23:55 and tapped at 00:03, it
// marks the new day.
void UrgeSurfer::passed()
{
    // Not awaited: the page closes at once and the store saves and notifies afterwards.
    m_ctx.habits->mark(m_habit.id(), m_ctx.clock->now().date(), QStringLiteral("held"));
    // Taken before finish(), so that no member of the page is needed once it has closed.
    PageHost* host = m_ctx.pages;
    finish(true);
    if (host)
        host->showMessage(t("Well done! Celebrate this small win."));
}
