/*
 * Shows the latest lab report as a list of cards and leads to the form for adding another. An
 * answer is checked by loadLabs, parsed again by the page's builder and laid out by bodyFor, which
 * builds the headline and findings at once and leaves the other cards to deferred factories.
 * Buttons in the cards post through the act callback. The history chart reports the chosen test's
 * key through a second callback, and the page keeps it in m_chosen so that a rebuilt body opens on
 * the same test. A report saved in the entry page, or a change of language, reloads the page.
 */
#include "screens/records/LabsScreen.h"

#include "api/Api.h"
#include "context/AppContext.h"
#include "engine/records/RecordsColors.h"
#include "i18n/Fmt.h"
#include "i18n/I18n.h"
#include "screens/records/LabEntryScreen.h"
#include "screens/records/PaintedRow.h"
#include "screens/records/RecordsKit.h"
#include "store/RecordsStore.h"
#include "widgets/Access.h"
#include "widgets/Chip.h"
#include "widgets/Common.h"
#include "widgets/ElidedComboBox.h"
#include "widgets/FlowLayout.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/SectionCard.h"
#include "widgets/Sparkline.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

using namespace records;
using recordsui::label;

namespace {

// Kept untranslated, because this constant is set up at program start. footer() translates it each
// time it builds the label, in the language in use then.
const QString kFooter = QStringLiteral("Guidance, not diagnosis — always consult your doctor for medical decisions.");

// The parse only checks the answer: an unreadable one fails the load with the parser's text
// instead of reaching the builder, which has no message to give. The raw JSON is returned because
// the builder and openEntry each parse it for themselves. Unlike the family board, this read goes
// through the store's own page().
QCoro::Task<Json> loadLabs(RecordsStore& records)
{
    Json answer = co_await records.page(QStringLiteral("labs"));
    if (Result<LabsView> read = labsView(answer); !read)
        throw ApiException(0, read.error());
    co_return answer;
}

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores. 0x80FF0000
// therefore stays a half-transparent red.
QColor rgba(quint32 v)
{
    return QColor::fromRgba(v);
}

// The flag shares its colour with the row's mark. Without a flag text the row gets no trailing
// part at all, rather than an empty one.
QWidget* findingRow(const LabFindingView& f)
{
    std::optional<recordsui::PaintedRow::Trailing> flag;
    if (!f.flag.isEmpty()) {
        HudTextStyle bold = hudTheme().text.labelLarge;
        bold.weight = 700;
        flag = recordsui::trailingText(f.flag, bold, 1, rgba(f.color));
    }
    auto* row = new recordsui::PaintedRow({QString(), rgba(f.color), 12}, f.title, f.sub, flag);
    row->setObjectName(QStringLiteral("finding"));
    return row;
}

// The collapsed tile of the normal findings: its title row opens and closes it.
QWidget* normalTile(const LabsView& view)
{
    // The click handler keeps its own copy of the findings, since the view may be gone by the
    // first click. It uses the body as its context, so the connection ends with it.
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("normalTile"));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* head = new QPushButton(recordsui::buttonText(view.normalTitle));
    head->setObjectName(QStringLiteral("normalHead"));
    setHudRole(head, HudRole::Text);
    head->setLayoutDirection(Qt::RightToLeft); // the arrow at the far end, as an expandable tile has it
    head->setIcon(icon(QStringLiteral("expand_more"), rgba(hudTheme().palette.muted), 20));
    head->setCursor(Qt::PointingHandCursor);
    column->addWidget(head, 0, Qt::AlignLeft);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("normalBody"));
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // An explicit hide survives the showing of the parent, so the tile starts closed, in step with
    // the "expand_more" icon set above.
    body->hide();
    column->addWidget(body);
    // The rows are made when the tile is first opened: most readers never open it.
    QObject::connect(head, &QPushButton::clicked, body, [head, body, rows, normal = view.normalFindings] {
        if (rows->count() == 0)
            for (const LabFindingView& f : normal)
                rows->addWidget(findingRow(f));
        // isHidden() tells the body's own flag, whereas isVisible() would also be false while the
        // page around it is not shown. The icon is chosen after the switch and so follows the new
        // state.
        body->setVisible(body->isHidden());
        head->setIcon(icon(body->isHidden() ? QStringLiteral("expand_more") : QStringLiteral("expand_less"),
                           rgba(hudTheme().palette.muted), 20));
    });
    return tile;
}

QWidget* card(const QString& title, const QString& iconName, const QList<QWidget*>& items, const char* name)
{
    auto* c = new SectionCard(title, columnOf(items, 8), nullptr, iconName);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// A chip outlined in a status colour; the label is the server's text. Painted, not styled: a style sheet of its
// own per chip costs more than the rest of the card.
class OutlinedChip final : public QWidget
{
public:
    OutlinedChip(const QString& text, quint32 color)
        : m_color(rgba(color))
    {
        setObjectName(QStringLiteral("labChip"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 5, 12, 5);
        layout->addWidget(label(text, hudTheme().text.labelLarge, this, 2));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_color, 1));
        p.setBrush(Qt::NoBrush);
        // A pen one pixel wide is centred on its path. Moving the path in by half a pixel keeps
        // the whole line inside the widget: at a width of 100 the path runs from 0.5 to 99.5 and
        // the line covers 0 to 100.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(r, 14, 14);
    }

private:
    QColor m_color;
};

QWidget* outlinedChip(const QString& text, quint32 color)
{
    return new OutlinedChip(text, color);
}

// bodyFor asks for this card only if there is a condition or a deficiency, so the chip row has at
// least one chip. Conditions come first in amber, then deficiencies in red.
QWidget* dietCard(const LabsView& view, const LabsScreen::Act& act)
{
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& c : view.conditions)
        flow->addWidget(outlinedChip(c, colors::Amber));
    for (const QString& d : view.deficiencies)
        flow->addWidget(outlinedChip(d, colors::Red));
    // A chip's eliding (a long translation ends in "…" with the whole of it as tooltip, rather than widening a
    // narrow window), drawn as the plain accent button.
    auto* plan = new Chip(recordsui::buttonText(t("Auto-plan my diet & day")));
    // Setting an invalid QVariant removes a dynamic property in Qt, so no "hud" role is left on
    // the chip for the style to match.
    plan->setProperty("hud", QVariant());
    plan->setObjectName(QStringLiteral("autoplan"));
    plan->setIcon(icon(QStringLiteral("auto_fix_high"), rgba(hudTheme().palette.onAccent), 20));
    plan->setCursor(Qt::PointingHandCursor);
    // The callback is captured by value because the button outlives this function and its
    // reference parameter. The post carries no fields of its own.
    QObject::connect(plan, &QPushButton::clicked, plan,
                     [act] { act(QStringLiteral("/lms/health/labs/autoplan"), Fields()); });
    return card(t("What it means for your diet"), QStringLiteral("restaurant"),
                {chips,
                 recordsui::hint(t("Auto-plan sets these on your health profile so the Auto Menu adjusts, adds the "
                                   "daily activities below and books a re-check in 3 months.")),
                 plan},
                "diet");
}

QWidget* trendCard(const LabsView& view)
{
    QList<QWidget*> rows;
    const HudTheme& theme = hudTheme();
    for (const LabTrendView& e : view.trend) {
        recordsui::PaintedRow::Trailing values = recordsui::trailingText(e.values, theme.text.bodyMedium, 2);
        // Set after trailingText has returned, as that call is given neither an alignment nor a
        // width limit.
        values.alignment = Qt::AlignRight | Qt::AlignVCenter;
        values.maxWidth = 260;
        auto* row = new recordsui::PaintedRow({e.icon, rgba(e.color), 22}, e.title, e.word, values);
        row->setObjectName(QStringLiteral("trend"));
        rows << row;
    }
    return card(t("Since the last report"), QStringLiteral("compare_arrows"), rows, "trend");
}

QWidget* activitiesCard(const LabsView& view)
{
    QList<QWidget*> rows;
    for (const LabActivityView& a : view.activities) {
        auto* row = new recordsui::PaintedRow({}, a.title, a.sub, std::nullopt);
        row->setObjectName(QStringLiteral("activity"));
        rows << row;
    }
    return card(t("Suggested daily activities"), QStringLiteral("self_improvement"), rows, "activities");
}

// A booked re-check is shown as one line and takes the place of the buttons, so a second reminder
// cannot be asked for from this card while the view has one.
QWidget* recheckCard(const LabsView& view, const LabsScreen::Act& act)
{
    auto* body = new QWidget;
    if (view.recheck) {
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        TextLabel* booked = label(*view.recheck, hudTheme().text.bodyMedium);
        booked->setObjectName(QStringLiteral("recheckDate"));
        column->addWidget(booked);
    } else {
        auto* flow = new FlowLayout(body, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        TextLabel* ask = label(t("Remind me to re-check in"), hudTheme().text.bodyMedium, nullptr, 2);
        flow->addWidget(ask);
        // One string serves the label, the object name and the posted value: "3" gives "3 months"
        // in English, "remind3" and months=3. Only the word beside the number is translated.
        for (const char* months : {"3", "6", "12"}) {
            auto* b = new QPushButton(QString::fromLatin1(months) + QLatin1Char(' ') + t("months"));
            b->setObjectName(QStringLiteral("remind") + QString::fromLatin1(months));
            setHudRole(b, HudRole::Outlined);
            b->setCursor(Qt::PointingHandCursor);
            const QString m = QString::fromLatin1(months);
            QObject::connect(b, &QPushButton::clicked, b, [act, m] {
                act(QStringLiteral("/lms/health/labs/remind"), Fields{{QStringLiteral("months"), m}});
            });
            flow->addWidget(b);
        }
    }
    return card(t("Re-check"), QStringLiteral("event_repeat"), {body}, "recheck");
}

QWidget* footer()
{
    TextLabel* f = label(t(kFooter), hudTheme().text.bodySmall, nullptr, 0, rgba(hudTheme().palette.muted));
    f->setObjectName(QStringLiteral("footer"));
    f->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return f;
}

} // namespace

// The builder can run again after each load, so what must outlast a body is kept in the page:
// m_chosen is passed into bodyFor and written back by the callback when the reader picks another
// test.
LabsScreen::LabsScreen(AppContext& ctx, QWidget* parent)
    : RemotePage(
          ctx, t("Lab reports"), [](RecordsStore& records) { return loadLabs(records); },
          [this](const Json& data, RemoteCtl& ctl) -> QWidget* {
              Result<LabsView> read = labsView(data);
              // Data that came through loadLabs has already passed this same parse, so this is a
              // guard and not the place where a bad answer is reported.
              if (!read)
                  return nullptr;
              // The cards call act long after this builder has returned, so the control is
              // captured as a pointer and must live as long as the body does.
              RemoteCtl* c = &ctl;
              return bodyFor(
                  *read, m_chosen, [c](const QString& path, const Fields& fields) { c->act(path, fields, true); },
                  [this](const QString& key) { m_chosen = key; }, bodyParent());
          },
          parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("labs"));
    setSubjectLine(true);
    setFloatingButtonBuilder([this](const Json* data, RemoteCtl&) -> QWidget* {
        // Without an answer there is no list of parameters to build the entry form from, so the
        // button is left out until data is there.
        if (!data)
            return nullptr;
        auto* fab = new QPushButton(t("Add a report"));
        fab->setObjectName(QStringLiteral("addReport"));
        fab->setIcon(icon(QStringLiteral("add"), rgba(hudTheme().palette.onAccent), 20));
        setHudRole(fab, HudRole::Fab);
        connect(fab, &QPushButton::clicked, this, &LabsScreen::openEntry);
        return fab;
    });
    connect(&AppLang::instance(), &AppLang::changed, this, [this] {
        // The title is set directly, while the texts in the body and on the button were translated
        // when they were built and need the reload.
        setTitle(t("Lab reports"));
        reload();
    });
}

// Opens the entry form with the parameters of the answer now shown. It gives up quietly if there
// is no data, the data cannot be parsed or no host is found, the context's host being the fallback
// for a page outside one.
void LabsScreen::openEntry()
{
    if (!data())
        return;
    Result<LabsView> read = labsView(*data());
    PageHost* host = PageHost::of(this);
    if (!host)
        host = m_ctx.pages;
    if (!read || !host)
        return;
    auto* entry = new LabEntryScreen(m_ctx, read->params);
    // LabEntryScreen closes with true only after the site has taken the report. Leaving the form
    // in another way gives no true result, so the page is not read again for nothing.
    connect(entry, &Page::closed, this, [this](const QVariant& result) {
        if (result.isValid() && result.toBool())
            reload();
    });
    host->push(entry);
}

// Works from its parameters alone, with the theme and language in use, and touches no member of
// the page. Without a report the result is a single hint. Otherwise the order of items is the
// order on the page, and an optional card is left out when its list is empty.
QWidget* LabsScreen::bodyFor(const LabsView& view, const QString& chosen, const Act& act,
                             const std::function<void(const QString&)>& choose, QWidget* parent)
{
    const HudTheme& theme = hudTheme();
    if (!view.hasReport) {
        TextLabel* none = label(t("No lab report yet — tap \"Add a report\" to enter your check-up values or read "
                                  "them from the report."),
                                theme.text.bodyMedium, nullptr, 0, rgba(theme.palette.muted));
        none->setObjectName(QStringLiteral("noReport"));
        none->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return new PageList({none}, 12, parent);
    }
    // The list is made under the page first and each part added to it unstyled: a tree moved under a styled
    // parent afterwards is restyled widget by widget.
    auto* list = new PageList({}, 12, parent);
    QList<QWidget*> items;
    TextLabel* headline = label(view.headline, theme.text.titleMedium);
    headline->setObjectName(QStringLiteral("headline"));
    items << headline;

    QList<QWidget*> findings;
    for (const LabFindingView& f : view.attentionFindings)
        findings << findingRow(f);
    // The normal findings go last in the same card, folded into one tile, so the ones needing
    // attention stay on top.
    if (!view.normalFindings.isEmpty())
        findings << normalTile(view);
    items << card(view.findingsTitle, view.attention ? QStringLiteral("warning") : QStringLiteral("verified"), findings,
                  "findings");

    // The cards below the findings are made when they are scrolled near or once the first frame is drawn: a long
    // history's trends and charts are mostly below the first screen.
    const auto shared = std::make_shared<const LabsView>(view);
    QList<std::pair<QWidget*, std::function<QWidget*()>>> later;
    // Puts an empty holder in the card's place among the items and notes how to fill it, so a card
    // made late still appears in its order. It captures both lists by reference and is therefore
    // for use inside this function only.
    const auto wait = [&items, &later](std::function<QWidget*()> make) {
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        items << holder;
        later.append({holder, std::move(make)});
    };
    if (!view.conditions.isEmpty() || !view.deficiencies.isEmpty())
        wait([shared, act] { return dietCard(*shared, act); });
    if (!view.trend.isEmpty())
        wait([shared] { return trendCard(*shared); });
    // A result below zero means there is no series to show, and the card is left out. Otherwise it
    // is the index at which the history opens, found from the key chosen earlier.
    if (const int shown = shownSeries(view, chosen); shown >= 0)
        wait([shared, shown, choose] {
            return card(t("History"), QStringLiteral("show_chart"), {new LabHistory(shared->series, shown, choose)},
                        "history");
        });
    if (!view.activities.isEmpty())
        wait([shared] { return activitiesCard(*shared); });
    // This card has no condition: it shows either the booked date or the buttons for booking one.
    wait([shared, act] { return recheckCard(*shared, act); });
    items << footer();
    for (QWidget* item : std::as_const(items))
        list->addWidget(item);
    // Done after the loop above, so that each holder is already in the list when its filling is
    // deferred. The factory is moved into the callback because the list of pairs ends with this
    // function.
    for (auto& [holder, make] : later)
        list->defer(holder, [holder, make = std::move(make)] { holder->layout()->addWidget(make()); });
    return list;
}

// The choice is filled in the order of m_series, so an index in the box is also an index in the
// series. show() relies on this, and anything that sorts or filters one has to do the same to the
// other.
LabHistory::LabHistory(const QList<LabSeriesView>& series, int shown, std::function<void(const QString&)> choose,
                       QWidget* parent)
    : QWidget(parent)
    , m_series(series)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_choice = new ElidedComboBox(this);
    m_choice->setObjectName(QStringLiteral("series"));
    // The box asks for room for 12 characters and not for its longest entry, so one long test name
    // does not widen the page.
    m_choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_choice->setMinimumContentsLength(12);
    a11y::setCaption(m_choice, t("History"));
    for (const LabSeriesView& s : m_series)
        m_choice->addItem(s.label, s.key);
    column->addWidget(m_choice);
    m_chart = new Sparkline({}, rgba(colors::Teal), 72);
    column->addWidget(m_chart);
    m_line = label({}, hudTheme().text.bodySmall, this, 2, rgba(hudTheme().palette.muted));
    m_line->setObjectName(QStringLiteral("range"));
    column->addWidget(m_line);
    m_choice->setCurrentIndex(shown);
    // Called directly because activated is emitted for the user's choices only, not for
    // setCurrentIndex. Without this line the chart would stay empty until the first pick.
    show(shown);
    connect(m_choice, &QComboBox::activated, this, [this, choose = std::move(choose)](int index) {
        if (index < 0 || index >= m_series.size())
            return;
        // The key is handed on rather than the index, since a later answer may list other series
        // and the same index could then mean another test.
        if (choose)
            choose(m_series[index].key);
        show(index);
    });
}

// Brings the chart, the line under it and the spoken summary to the same series. An index out of
// range changes nothing, so the parts cannot fall out of step.
void LabHistory::show(int index)
{
    if (index < 0 || index >= m_series.size())
        return;
    const LabSeriesView& s = m_series[index];
    // A series without a band passes nullopt, which replaces the band of the test shown before.
    m_chart->setBand(s.band ? std::optional<SparkBand>(SparkBand{s.band->first, s.band->second}) : std::nullopt);
    m_chart->setValues(s.values);
    m_line->setText(s.line);
    // The chart reads as its test, the latest value and the dates and range under it.
    QString latest;
    // Walks back from the last value to the nearest finite one, so a gap at the end is skipped:
    // 5.1, 5.6, NaN gives 5.6. If no value is finite, the text stays empty and the summary leaves
    // that part out.
    for (auto v = s.values.crbegin(); v != s.values.crend() && latest.isEmpty(); ++v)
        if (std::isfinite(*v))
            latest = fmtNum(*v, 2);
    QStringList said{s.label};
    if (!latest.isEmpty())
        said << tf("latest {value}", {{QStringLiteral("value"), latest}});
    if (!s.line.isEmpty())
        said << s.line;
    m_chart->setSummary(said.join(QStringLiteral(", ")));
}
