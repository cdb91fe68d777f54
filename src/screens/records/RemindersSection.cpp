#include "screens/records/RemindersSection.h"

#include "engine/records/RecordsRules.h"
#include "engine/records/RecordsViews.h"
#include "i18n/I18n.h"
#include "screens/records/RecordsPage.h"
#include "widgets/Chip.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/FormDialog.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace recordsui;

namespace {

// The entries built with the section: an entry stands about 100 high, so eight fill a window from its top.
constexpr qsizetype kFirstEntries = 8;
// The entries each later part adds: a few, shown together, so the page above them is laid out once for them.
constexpr qsizetype kEntriesPerPart = 4;

void addReminder(RecordsPage* page)
{
    const QList<FieldSpec> fields = {
        {QStringLiteral("kind"), t("Type"), false, true, false,
         records::Options{{QStringLiteral("medicine"), t("Medicine")},
                          {QStringLiteral("appointment"), t("Appointment")}}},
        {QStringLiteral("name"), t("Name"), false, true, false, std::nullopt},
        {QStringLiteral("dosage"), t("Dosage"), false, false, false, std::nullopt},
        {QStringLiteral("times_csv"), t("Times (e.g. 08:00,20:00)"), false, false, false, std::nullopt},
        {QStringLiteral("appt_at"), t("Appointment (YYYY-MM-DD HH:MM)"), false, false, false, std::nullopt},
    };
    formDialog(page->anchor(), t("Add a reminder"), fields, [page](std::optional<Fields> answer) {
        if (!answer)
            return;
        answer->set(QStringLiteral("appt_at"), records::apptAtForPost(answer->value(QStringLiteral("appt_at"))));
        page->act(QStringLiteral("/lms/health/reminder/add"), *answer);
    });
}

// A paused entry steps back as a whole: its box is drawn dimmed behind it, while its texts keep full contrast
// (a translucent block would take its words below what can be read).
class PausedBox final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const HudTheme& theme = hudTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen dashed(withAlpha(QColor::fromRgba(theme.palette.muted), 0.45), 1, Qt::DashLine);
        p.setPen(dashed);
        p.setBrush(withAlpha(QColor::fromRgba(theme.palette.scaffold), 0.55));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

QWidget* block(const records::ReminderView& r, RecordsPage* page, Chip* face, QWidget* parent)
{
    const HudTheme& theme = hudTheme();
    auto* box = r.active ? new QWidget(parent) : new PausedBox(parent);
    box->setObjectName(QStringLiteral("reminder"));
    box->setProperty("paused", !r.active);
    auto* column = new QVBoxLayout(box);
    if (r.active)
        column->setContentsMargins(0, 4, 0, 4);
    else
        column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    const QColor iconColour = r.active ? argb(hud::Accent) : QColor::fromRgba(theme.palette.muted);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(
        iconLabel(r.appointment ? QStringLiteral("calendar_today") : QStringLiteral("medication"), iconColour, 18, box),
        0, Qt::AlignVCenter);
    HudTextStyle bold = theme.text.bodyMedium;
    bold.weight = 700;
    top->addWidget(label(r.title, bold, box, 2, r.active ? QColor() : QColor::fromRgba(theme.palette.muted)), 1,
                   Qt::AlignVCenter);
    if (r.pct) {
        auto* pct = label(*r.pct, bold, box, 1, argb(r.pctColor));
        pct->setObjectName(QStringLiteral("adherence"));
        top->addWidget(pct, 0, Qt::AlignVCenter);
    }
    if (r.id) {
        const QString base = QStringLiteral("/lms/health/reminder/") + QString::number(*r.id) + u'/';
        QToolButton* menu = menuButton(
            {{QStringLiteral("toggle"), r.active ? t("Pause") : t("Resume")}, {QStringLiteral("delete"), t("Delete")}},
            [page, base](const QString& value) { page->act(base + value, {}); }, box);
        menu->setAccessibleName(tf("Options for {name}", {{QStringLiteral("name"), r.title}}));
        top->addWidget(menu, 0, Qt::AlignVCenter);
    }
    column->addLayout(top);

    if (!r.due.isEmpty())
        column->addWidget(label(r.due, theme.text.bodySmall, box, 2, QColor::fromRgba(theme.palette.muted)));
    if (r.doses) {
        auto* chips = new QWidget(box);
        chips->setObjectName(QStringLiteral("doses"));
        auto* flow = new FlowLayout(chips, 8, 8);
        for (const records::DoseSlotView& slot : r.slots) {
            auto* chip = new PaintedChip(slot.slot, face, chips);
            chip->setChecked(slot.taken);
            if (r.id) {
                Fields fields;
                fields.set(QStringLiteral("reminder_id"), QString::number(*r.id));
                fields.set(QStringLiteral("slot"), slot.slot);
                // The chip shows the summary's state until the re-read; the click itself changes nothing.
                QObject::connect(chip, &PaintedChip::clicked, chip,
                                 [page, fields] { page->act(QStringLiteral("/lms/health/dose/toggle"), fields); });
            } else {
                chip->setEnabled(false);
            }
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }
    return box;
}

} // namespace

RemindersSection::RemindersSection(const Json& summary, RecordsPage& page, QWidget* parent)
    : RecordsSection(page, t("Medicines & appointments"), QStringLiteral("medication"),
                     headerButton(QStringLiteral("add"), t("Add a reminder")), parent)
{
    const QList<records::ReminderView> entries = records::remindersView(summary);
    if (entries.isEmpty())
        add(hint(t("No medicines or appointments yet."), body()));
    Chip* face = entries.isEmpty() ? nullptr : chipFace(this);
    // A heavy account lists dozens of medicines: the page's first frame gets what one screen can hold, and the
    // rest follow it, one entry a part, in order.
    const qsizetype first = std::min(entries.size(), kFirstEntries);
    for (qsizetype i = 0; i < first; ++i)
        add(block(entries[i], &m_page, face, body()));
    if (first < entries.size()) {
        const auto rest = std::make_shared<const QList<records::ReminderView>>(entries.mid(first));
        for (qsizetype from = 0; from < rest->size(); from += kEntriesPerPart)
            m_page.afterFirstFrame(this, [this, rest, from, face] {
                QList<QWidget*> made;
                for (qsizetype i = from; i < std::min(rest->size(), from + kEntriesPerPart); ++i) {
                    made << block(rest->at(i), &m_page, face, body());
                    add(made.back());
                }
                // Shown with the column held: a widget shown lays its parent's layout out at once, every entry
                // made so far with it, and the layouts of the page above it.
                QLayout* column = body()->layout();
                column->setEnabled(false);
                for (QWidget* entry : std::as_const(made))
                    entry->show();
                column->setEnabled(true);
            });
    }

    RecordsPage* p = &m_page;
    connect(headerAction(), &QToolButton::clicked, this, [p] { addReminder(p); });
}
