/*
 * Shows the day's practice record as cards that are built once and then only given new values.
 * rebuild() makes the widgets, at construction and again on a language change, and ends in
 * refresh(), which works out a new SadhanaDay from the practice store, the yoga data and the clock
 * and copies it into them. User input goes the other way: a click first brings a stale view up to
 * date, then hands the choice to the store, whose changed signal is connected to refresh(). The
 * lists of chips and boxes run parallel to the lists in the yoga data, so both functions must walk
 * them in the same order.
 */
#include "screens/yoga/SadhanaTab.h"

#include "context/AppContext.h"
#include "i18n/Fmt.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "screens/yoga/YogaKit.h"
#include "store/PracticeStore.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/ResponsiveGrid.h"
#include "widgets/ScrollPage.h"
#include "widgets/SectionCard.h"
#include "widgets/StatCard.h"
#include "widgets/TextLabel.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QLayoutItem>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolTip>
#include <QVBoxLayout>

using namespace yogakit;

namespace {

HudTextStyle bold(HudTextStyle s)
{
    s.weight = 700;
    return s;
}

QString minutesText(qint64 minutes)
{
    return QString::number(minutes) + QLatin1Char(' ') + t("min");
}

} // namespace

namespace {

// One size for layout and painting alike: seven squares with gaps of 6 take 7 × 38 + 6 × 6 = 302
// units.
constexpr QSize squareSize(38, 38);

// A day's square in the grid's flow: it takes its size, the grid paints it.
class SquareItem final : public QLayoutItem
{
public:
    QSize sizeHint() const override { return squareSize; }
    QSize minimumSize() const override { return squareSize; }
    QSize maximumSize() const override { return squareSize; }
    Qt::Orientations expandingDirections() const override { return {}; }
    // Only the position is taken from the layout, so a larger cell can't stretch the square.
    void setGeometry(const QRect& place) override { m_rect = QRect(place.topLeft(), squareSize); }
    QRect geometry() const override { return m_rect; }
    // The item holds no widget, yet must count as filled, since layouts may pass over empty items.
    bool isEmpty() const override { return false; }

private:
    QRect m_rect;
};

void paintSquare(QPainter& p, const QRect& box, const SadhanaDay::Tile& tile)
{
    const HudTheme& theme = hudTheme();
    // The inset leaves room for the ring around today: 38 units shrink to 35, and the 2-unit pen
    // reaches 1 unit beyond that edge, still inside the box.
    const QRectF r = QRectF(box).adjusted(1.5, 1.5, -1.5, -1.5);
    // Fill and ring are chosen independently, so today's square can be ringed whether or not the
    // day counts yet.
    p.setBrush(tile.counted ? withAlpha(QColor(Green), 0.75) : QColor::fromRgba(theme.palette.raised));
    p.setPen(tile.today ? QPen(QColor(Gold), 2) : QPen(Qt::NoPen));
    p.drawRoundedRect(r, 7, 7);
    HudTextStyle s = theme.text.labelMedium;
    s.weight = 700;
    p.setFont(s.font());
    p.setPen(tile.counted ? QColor(0xFF04231Au) : QColor::fromRgba(theme.palette.onSurface));
    p.drawText(r, Qt::AlignCenter, QString::number(tile.date.day()));
}

} // namespace

// The number of squares is fixed here, before any tile is known. Square i belongs to tile i from
// then on.
DayGrid::DayGrid(int days, QWidget* parent)
    : QWidget(parent)
{
    auto* flow = new FlowLayout(this, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < days; ++i) {
        auto* square = new SquareItem;
        flow->addItem(square);
        m_squares << square;
    }
}

void DayGrid::setTiles(const QList<SadhanaDay::Tile>& tiles)
{
    // The cut keeps m_tiles no longer than m_squares, which event() and paintEvent() rely on when
    // they index the squares by tile. With fewer tiles, the remaining squares keep their place but
    // stay unpainted.
    m_tiles = tiles.mid(0, m_squares.size());
    update();
}

QString DayGrid::a11yText(const SadhanaDay::Tile& tile)
{
    const QString date = fmtDate(tile.date.toString(Qt::ISODate));
    // Minutes take precedence over the tick: a day with 25 minutes reads "25 min" after its date,
    // while a counted day with 0 minutes reads "Practised".
    if (tile.minutes > 0)
        return date + QStringLiteral(": ") + minutesText(tile.minutes);
    return date + QStringLiteral(": ") + (tile.counted ? t("Practised") : t("Not practised"));
}

QStringList DayGrid::a11yItems() const
{
    QStringList out;
    for (const SadhanaDay::Tile& tile : m_tiles)
        out << a11yText(tile);
    return out;
}

QRect DayGrid::a11yItemRect(int n) const
{
    // The rectangle is in the grid's own coordinates; an index out of range gives an empty one.
    return n >= 0 && n < m_squares.size() ? m_squares[n]->geometry() : QRect();
}

bool DayGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (int i = 0; i < m_tiles.size(); ++i) {
            const QRect square = m_squares[i]->geometry();
            if (square.contains(help->pos()) && !m_tiles[i].tooltip.isEmpty()) {
                // Handing over the square's rectangle makes Qt drop the tip as soon as the pointer
                // leaves that square, so a neighbour can show its own.
                QToolTip::showText(help->globalPos(), m_tiles[i].tooltip, this, square);
                return true;
            }
        }
        // The pointer is in a gap or on a square without a tooltip, so a tip still showing from
        // another square is taken away.
        QToolTip::hideText();
    }
    return QWidget::event(event);
}

void DayGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_tiles.size(); ++i)
        paintSquare(p, m_squares[i]->geometry(), m_tiles[i]);
}

// Leaves the check state alone: refresh() sets the tick separately, before calling this. The empty
// description clears the one set while the tick was automatic.
void PracticeTick::setAutomatic(bool automatic)
{
    m_automatic = automatic;
    setCursor(automatic ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setAccessibleDescription(automatic ? t("Done in the app today") : QString());
}

void PracticeTick::nextCheckState()
{
    // Qt calls this on a click. Without the base call the state doesn't change, toggled isn't
    // emitted and nothing reaches tickPractice(). setChecked() doesn't pass through here, so
    // refresh() can still set an automatic box.
    if (!m_automatic)
        WrapCheckBox::nextCheckState();
}

SadhanaTab::SadhanaTab(AppContext& ctx, YogaData::Ptr doc, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_data(std::move(doc))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ScrollPage(820, this);
    layout->addWidget(m_page);
    connect(ctx.practice, &PracticeStore::changed, this, &SadhanaTab::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &SadhanaTab::rebuild);
    // Past midnight the record drawn is yesterday's: look again now and then.
    m_dayWatch.setInterval(30'000);
    // The timer only compares the view with the clock every 30 seconds; the full redraw happens
    // just when the view is stale.
    connect(&m_dayWatch, &QTimer::timeout, this, &SadhanaTab::refreshIfStale);
    m_dayWatch.start();
    rebuild();
}

// Every member pointer and list that refresh() uses is set anew here, because the former ones
// belong to the column that is cleared first. The widgets start without values, so refresh() has
// to come last.
void SadhanaTab::rebuild()
{
    const HudTheme& theme = hudTheme();
    m_page->clear();
    QVBoxLayout* column = m_page->column();

    // The order matters: refresh() addresses these cards by index, 0 for the streak, then
    // pranayama, yoga and meditation.
    m_stats = {
        new StatCard(t("Day streak"), QString(), QString(), QStringLiteral("local_fire_department"), QColor(Gold)),
        new StatCard(t("Pranayama"), QString(), t("This week"), QStringLiteral("air")),
        new StatCard(t("Yoga"), QString(), t("This week"), QStringLiteral("accessibility_new")),
        new StatCard(t("Meditation"), QString(), t("This week"), QStringLiteral("self_improvement"))};
    column->addWidget(new ResponsiveGrid(150, {m_stats.begin(), m_stats.end()}, 12));

    // Today's yama or niyama.
    auto* focus = new QWidget;
    auto* fc = new QVBoxLayout(focus);
    fc->setContentsMargins(0, 0, 0, 0);
    fc->setSpacing(10);
    fc->addWidget(label(t("Choose one to keep in mind today."), theme.text.bodySmall, QColor(), focus));
    auto* chips = new QWidget(focus);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    m_focusChips.clear();
    for (const Json& entry : m_data->yamaNiyama()) {
        // The names are Sanskrit and stay as they are.
        auto* chip = makeChip(json::text(entry, "name"), true, chips);
        // The key is copied so that the click handler doesn't depend on the entry; an entry
        // without one passes a null Json.
        const Json key = json::member(entry, "key") ? *json::member(entry, "key") : Json();
        connect(chip, &QPushButton::clicked, this, [this, key] {
            refreshIfStale();
            chooseFocus(*m_ctx.practice, key);
        });
        flow->addWidget(chip);
        m_focusChips << chip;
    }
    a11y::setChoiceGroup(m_focusChips);
    fc->addWidget(chips);
    m_focusDetails = new QWidget(focus);
    auto* dc = new QVBoxLayout(m_focusDetails);
    dc->setContentsMargins(0, 4, 0, 0);
    dc->setSpacing(6);
    m_focusLine = label(QString(), bold(theme.text.titleSmall), QColor(), m_focusDetails);
    dc->addWidget(m_focusLine);
    m_focusPrompt = label(QString(), theme.text.bodyMedium, QColor(), m_focusDetails);
    // The label's font is copied and changed, so that size and weight from the text style survive.
    QFont italic = m_focusPrompt->font();
    italic.setItalic(true);
    m_focusPrompt->setFont(italic);
    dc->addWidget(m_focusPrompt);
    m_kept = new WrapCheckBox(t("I kept it today"), m_focusDetails);
    connect(m_kept, &QCheckBox::toggled, this, [this](bool on) {
        // On a new day this may reset the box with its signals blocked. The argument still holds
        // what the user clicked, and that is what gets stored.
        refreshIfStale();
        keepFocus(*m_ctx.practice, on);
    });
    dc->addWidget(m_kept);
    fc->addWidget(m_focusDetails);
    column->addWidget(new SectionCard(t("Today's Yama / Niyama"), focus, nullptr, QStringLiteral("spa")));

    // Today's practices.
    auto* practices = new QWidget;
    auto* pc = new QVBoxLayout(practices);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(4);
    m_practiceBoxes.clear();
    m_autoLines.clear();
    for (const QString& name : m_data->dailyPractices()) {
        auto* box = new PracticeTick(t(name), practices);
        // The handler captures the untranslated name, so the store receives the same key in every
        // language; t(name) is for display only.
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) {
            refreshIfStale();
            tickPractice(*m_ctx.practice, name, on);
        });
        pc->addWidget(box);
        auto* line = label(t("Done in the app today"), theme.text.labelSmall, QColor(Green), practices);
        line->setContentsMargins(28, 0, 0, 4);
        pc->addWidget(line);
        m_practiceBoxes << box;
        // Box, line and practice name share one index, which refresh() uses to match them.
        m_autoLines << line;
    }
    column->addWidget(new SectionCard(t("Today's practice"), practices, nullptr, QStringLiteral("checklist")));

    // The last 28 days.
    m_days = new DayGrid(28);
    column->addWidget(new SectionCard(t("Last 28 days"), m_days, nullptr, QStringLiteral("calendar_today")));
    column->addWidget(smallNote(t(m_data->disclaimer())));
    refresh();
}

void SadhanaTab::refresh()
{
    // The whole view is replaced, never patched, so every value below comes from the same moment.
    m_view.emplace(*m_ctx.practice, *m_data, m_ctx.clock->now());
    const SadhanaDay& v = *m_view;
    if (m_stats.size() == 4) {
        m_stats[0]->setValue(QString::number(v.streak()));
        m_stats[1]->setValue(minutesText(v.pranayamaMinutes()));
        m_stats[2]->setValue(minutesText(v.yogaMinutes()));
        m_stats[3]->setValue(minutesText(v.meditationMinutes()));
    }

    const Json& entries = m_data->yamaNiyama();
    for (int i = 0; i < m_focusChips.size() && i < int(entries.size()); ++i)
        m_focusChips[i]->setChecked(v.isFocusChip(entries[size_t(i)]));
    const Json* entry = v.focusEntry();
    // The details need both a focus and its entry in the data; otherwise the whole block, with the
    // "kept" box, is hidden.
    m_focusDetails->setVisible(v.hasFocus() && entry);
    if (entry) {
        m_focusLine->setText(json::text(*entry, "name") + QStringLiteral(" — ") + t(json::text(*entry, "meaning")) +
                             QStringLiteral(" (") + t(json::text(*entry, "kind")) + QLatin1Char(')'));
        m_focusPrompt->setText(t(json::text(*entry, "prompt")));
    }
    {
        // Without the blocker, setChecked() would emit toggled and the handler would write the
        // value just read back to the store through keepFocus().
        const QSignalBlocker quiet(m_kept);
        m_kept->setChecked(v.focusKept());
    }

    const QStringList names = m_data->dailyPractices();
    for (int i = 0; i < m_practiceBoxes.size() && i < names.size(); ++i) {
        const bool automatic = v.autoTicks().contains(names[i]);
        // Blocked for the same reason: drawing an automatic tick must not be recorded as one made
        // by hand through tickPractice().
        const QSignalBlocker quiet(m_practiceBoxes[i]);
        m_practiceBoxes[i]->setChecked(v.isTicked(names[i]));
        m_practiceBoxes[i]->setAutomatic(automatic);
        m_autoLines[i]->setVisible(automatic);
    }

    m_days->setTiles(v.tiles());
}

const QList<SadhanaDay::Tile>& SadhanaTab::tiles() const
{
    return m_days->tiles();
}

void SadhanaTab::refreshIfStale()
{
    // An empty view counts as stale, so the check can be made before the first drawing too.
    if (!m_view || m_view->isStale(m_ctx.clock->now()))
        refresh();
}

void SadhanaTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A tab that comes back into view is checked at once instead of waiting up to 30 seconds for
    // the timer.
    refreshIfStale();
}
