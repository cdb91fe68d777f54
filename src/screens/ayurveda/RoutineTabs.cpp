/*
 * Builds two read-only pages from the Ayurveda document: one with the day clock, the daily routine
 * and the seasons, the other with children's doses and home care. Each rebuild clears the page and
 * the list it keeps about it, then adds new cards from the document's JSON in document order, so
 * it can run again without leaving old entries behind. The day page also depends on the local hour
 * and date: it keeps the hour it was drawn for and, when shown at another hour, is built anew.
 */
#include "screens/ayurveda/RoutineTabs.h"

#include "context/AppContext.h"
#include "engine/ayurveda/AyurvedaDisplay.h"
#include "i18n/I18n.h"
#include "widgets/BoxDecoration.h"
#include "widgets/DecoratedBox.h"
#include "widgets/Icons.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace ayurui;

namespace {

// The widgets passed in here are made without a parent, so it is the stack they go into that has
// to take them over.
QWidget* column(const QList<QWidget*>& items, int spacing = 8)
{
    return stack(items, spacing);
}

} // namespace

RoutineTab::RoutineTab(AppContext& ctx, AyurSource& source, QWidget* parent)
    : AyurTab(ctx, source, parent)
{
    // The first build is started here because a base class constructor cannot reach an override of
    // this class. AyurTab has to be set up by then, as the build reads the document, the page and
    // the context.
    rebuild();
}

void RoutineTab::showEvent(QShowEvent* event)
{
    AyurTab::showEvent(event);
    // The current period moves on while the application runs.
    if (localHour(m_ctx) != m_drawnHour)
        rebuild();
}

void RoutineTab::rebuild()
{
    const Ayurveda& ay = doc();
    const bool hi = ay.lang() == QLatin1String("hi");
    m_page->clear();
    m_highlights.clear();
    m_seasons.clear();
    // Read once, so that the highlight of every row and the later check in showEvent rest on the
    // same hour. A page drawn at 9 and shown again at 9 is left as it is; shown at 10 it is
    // rebuilt.
    m_drawnHour = localHour(m_ctx);

    QList<QWidget*> clockRows;
    for (const Json& row : ay.data().at("clock")) {
        // A row without a colour is still drawn: hexArgb is given no value and picks the colour
        // for that case.
        const Json* colourText = json::member(row, "colour");
        const QColor colour =
            argb(hexArgb(colourText ? std::optional<QString>(json::textForm(*colourText)) : std::nullopt));
        const bool now = clockRowHolds(row, m_drawnHour);
        m_highlights << now;
        auto* box = new DecoratedBox;
        BoxDecoration d;
        d.fill = withAlpha(colour, now ? 0.35 : 0.12);
        d.radius = 10;
        box->setDecoration(d);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(boldText(json::text(row, "label"), QColor(), box), 1);
        TextLabel* dosha = boldText(json::text(row, hi ? "hi" : "dosha"), colour, box);
        head->addWidget(dosha, 0, Qt::AlignTop);
        layout->addLayout(head);
        layout->addWidget(smallText(json::text(row, "act"), QColor(), box));
        clockRows << box;
    }
    m_page->add(
        new SectionCard(t("The Ayurvedic day clock"), column(clockRows, 6), nullptr, QStringLiteral("schedule")));

    QList<QWidget*> steps;
    int n = 0;
    for (const QString& step : ay.dinacharya())
        steps << bodyText(QString::number(++n) + QStringLiteral(". ") + step);
    m_page->add(
        new SectionCard(t("Daily routine (Dinacharya)"), column(steps, 4), nullptr, QStringLiteral("checklist")));

    // If the answer holds no index, 0 stands in and the first season is marked as the current one.
    const std::int64_t current = json::integer(ay.currentRitu(localToday(m_ctx)), "index", 0);
    QList<QWidget*> seasons;
    std::int64_t i = 0;
    for (const Json& season : ay.data().at("ritucharya")) {
        // Compares the position before the increment: with current at 2, the third season gets the
        // mark.
        const bool now = i++ == current;
        const QString title =
            now ? json::text(season, "season") + QStringLiteral(" · ") + t("now") : json::text(season, "season");
        m_seasons << title;
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        auto* mark = new QLabel(row);
        mark->setPixmap(
            iconPixmap(now ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                       now ? QColor(Teal) : QColor::fromRgba(hudTheme().palette.muted), 20, row->devicePixelRatioF()));
        mark->setFixedSize(20, 20);
        line->addWidget(mark, 0, Qt::AlignTop);
        line->addWidget(
            column({boldText(title, now ? QColor(Teal) : QColor()),
                    smallText(json::text(season, "dosha") + QStringLiteral(" — ") + json::text(season, "care"))},
                   2),
            1);
        seasons << row;
    }
    m_page->add(
        new SectionCard(t("Seasonal routine (Ritucharya)"), column(seasons, 4), nullptr, QStringLiteral("nature")));
}

KidsTab::KidsTab(AppContext& ctx, AyurSource& source, QWidget* parent)
    : AyurTab(ctx, source, parent)
{
    rebuild();
}

void KidsTab::rebuild()
{
    const Ayurveda& ay = doc();
    m_page->clear();
    // Emptied together with the page, so careCards() lists just the cards of this build.
    m_cards.clear();
    m_page->add(disclaimerBox(ay));
    QList<QWidget*> doses;
    for (const Json& d : ay.data().at("kids_dose"))
        doses << column({boldText(json::text(d, "age")), smallText(json::text(d, "frac"))}, 2);
    m_page->add(new SectionCard(t("Dose by age"), column(doses, 10), nullptr, QStringLiteral("child_care")));
    for (const Json& c : ay.data().at("kids_care")) {
        QWidget* body =
            column({bodyText(QStringLiteral("🌿 ") + json::text(c, "remedy")),
                    smallText(QStringLiteral("🩺 ") + t("See a doctor") + QStringLiteral(": ") + json::text(c, "see"),
                              QColor(Amber))},
                   6);
        auto* card = new ExpandCard(json::text(c, "topic"), QString(), body);
        m_cards << card;
        m_page->add(card);
    }
}
