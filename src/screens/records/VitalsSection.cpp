/*
 * Draws the vitals card from the summary and opens the reading history of a single vital. The
 * section lays out an optional BMI card, an optional hint and a grid of tiles; tapping a tile
 * hands its stored JSON to showVitalHistory, which builds a bottom sheet from it. Logging a
 * reading and deleting one both go out as page actions, so the card and its tiles change only when
 * the section is built again from a newer summary.
 */
#include "screens/records/VitalsSection.h"

#include "context/AppContext.h"
#include "engine/records/RecordsViews.h"
#include "i18n/I18n.h"
#include "screens/records/RecordsPage.h"
#include "widgets/Access.h"
#include "widgets/BottomSheet.h"
#include "widgets/Common.h"
#include "widgets/FormDialog.h"
#include "widgets/PageHost.h"
#include "widgets/ResponsiveGrid.h"
#include "widgets/Sparkline.h"
#include "widgets/StatCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAbstractButton>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace recordsui;

namespace {

// A tile that opens its history: a button to the keyboard and to a reader, named after what it opens. The tile is
// made under the button (a tree moved under a parent afterwards is restyled widget by widget).
class TappableTile final : public QAbstractButton
{
public:
    TappableTile(const QString& name, std::function<void()> tapped, QWidget* parent)
        : QAbstractButton(parent)
    {
        auto* layout = new QVBoxLayout(this);
        // Without margins the tile covers the whole button, so a press anywhere on it counts.
        layout->setContentsMargins(0, 0, 0, 0);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("vitalTile"));
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(name);
        a11y::setRingShape(this, 16);
        connect(this, &QAbstractButton::clicked, this, [tapped = std::move(tapped)] { tapped(); });
    }
    // Takes a tile already created as a child of this button. The button copies the tile's size
    // policy, so the grid sizes it as it would the bare tile.
    void setTile(QWidget* tile)
    {
        layout()->addWidget(tile);
        setSizePolicy(tile->sizePolicy());
    }

protected:
    // QAbstractButton leaves this pure virtual, so the empty body is also what lets the class be
    // instantiated.
    void paintEvent(QPaintEvent*) override {} // the tile in it paints
};

void logReading(RecordsPage* page, const records::Options& kinds)
{
    const QList<FieldSpec> fields = {
        {QStringLiteral("kind"), t("Reading"), false, true, false, kinds},
        {QStringLiteral("value"), t("Value"), true, true, false, std::nullopt},
        {QStringLiteral("notes"), t("Notes"), false, false, false, std::nullopt},
    };
    formDialog(page->anchor(), t("Log a reading"), fields, [page](std::optional<Fields> answer) {
        if (answer)
            page->act(QStringLiteral("/lms/health/vital/add"), *answer);
    });
}

} // namespace

VitalsSection::VitalsSection(const Json& summary, RecordsPage& page, QWidget* parent)
    : RecordsSection(page, t("Vitals"), QStringLiteral("monitor_heart"),
                     headerButton(QStringLiteral("add"), t("Log a reading")), parent)
{
    // Not const, because the tile loop moves each vital's JSON out of it; the labels, values and
    // kinds stay readable afterwards.
    records::VitalsView v = records::vitalsView(summary);
    if (v.bmi) {
        auto* bmi = new StatCard(v.bmi->label, v.bmi->value, v.bmi->sub, QStringLiteral("accessibility_new"),
                                 argb(v.bmi->color), body());
        bmi->setObjectName(QStringLiteral("bmi"));
        add(bmi);
    }
    if (v.hint)
        add(hint(t("No readings yet — tap + to log weight, BP, sugar, pulse, SpO₂ or temperature."), body()));
    if (!v.tiles.isEmpty()) {
        auto* grid = new ResponsiveGrid(220, {}, 12, body());
        RecordsPage* p = &m_page;
        for (records::VitalTileView& tile : v.tiles) {
            // Held once, not copied into the tap's callback: a vital carries its whole history of readings.
            const auto vital = std::make_shared<const Json>(std::move(tile.vital));
            // The callback shares ownership of the vital, so the history can still be opened after
            // the summary and the view it came from are gone.
            auto* button = new TappableTile(
                tf("{name} history", {{QStringLiteral("name"), tile.label}}), [p, vital] { showVitalHistory(*p, *vital); },
                grid);
            button->setTile(new StatCard(tile.label, tile.value, tile.note, {}, argb(hud::Accent), button));
            // Found again by its kind when the section is rebuilt after a reading was logged or deleted.
            a11y::setFocusKey(button, json::str(*vital, "kind"));
            grid->addWidget(button);
        }
        add(grid);
    }

    RecordsPage* p = &m_page;
    // The kinds are copied into the handler, since the view is local to this constructor and gone
    // by the time of a click.
    connect(headerAction(), &QToolButton::clicked, this, [p, kinds = v.kinds] { logReading(p, kinds); });
}

// Returns the sheet, or null when no page host is found. The context's host is preferred, with the
// one found from the page's anchor as the fallback.
BottomSheet* showVitalHistory(RecordsPage& page, const Json& vital)
{
    PageHost* host = page.context().pages ? page.context().pages : PageHost::of(page.anchor());
    if (!host)
        return nullptr;
    const records::VitalHistoryView v = records::vitalHistoryView(vital);
    // Created without a parent, and only after the host check, so the early return leaves no
    // widget behind.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("vitalHistory"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(label(v.title, hudTheme().text.titleMedium, content, 2));
    if (!v.spark.isEmpty())
        column->addWidget(new Sparkline(v.spark, argb(hud::Accent), 56, std::nullopt, content));

    // The rows are made before the sheet exists; their delete buttons reach it through this.
    auto shown = std::make_shared<QPointer<BottomSheet>>();
    RecordsPage* p = &page;
    for (const records::VitalReadingRow& r : v.rows) {
        QToolButton* remove = nullptr;
        // A reading without an id cannot be addressed by a path, so its row is shown without a
        // delete button.
        if (r.id) {
            remove = makeIconButton(QStringLiteral("delete"), t("Delete"), QColor(), content);
            remove->setObjectName(QStringLiteral("deleteReading"));
            remove->setAccessibleName(tf("Delete {name}", {{QStringLiteral("name"), r.title}}));
            const QString path =
                QStringLiteral("/lms/health/vital/") + QString::number(*r.id) + QStringLiteral("/delete");
            // The sheet shows the history as it was when opened and is not updated in place, so it
            // is closed before the action goes out. If it is already destroyed the pointer reads
            // null and only the action runs; for id 12 that is /lms/health/vital/12/delete.
            QObject::connect(remove, &QToolButton::clicked, content, [shown, p, path] {
                if (*shown)
                    (*shown)->finish({});
                p->act(path, {});
            });
        }
        column->addWidget(new RecordRow(nullptr, r.title, r.sub, remove, content));
    }
    // The delete handlers share one pointer, so the single assignment after this call gives the
    // sheet to all of them.
    BottomSheet* sheet = host->showSheet(content);
    *shown = sheet;
    return sheet;
}
