/*
 * Shows the habits guide's teaching texts as cards, followed by a scorecard that the user fills
 * in. `rebuild` makes the whole page anew, at the start and after a language change, while
 * `refreshScorecard` replaces just the score rows when the store changes. Edits run in one
 * direction: a button computes a new list from the store's current one and hands it to
 * `setScorecard`, and the rows are redrawn from the store's `changed` signal. No copy of the
 * scorecard is kept here.
 */
#include "screens/habits/LearnTab.h"

#include "context/AppContext.h"
#include "engine/habits/HabitViews.h"
#include "i18n/I18n.h"
#include "screens/habits/HabitWidgets.h"
#include "store/HabitStore.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/Icons.h"
#include "widgets/PageList.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The numbered laws: a small circle with the law's place, then the law in bold over how to apply it.
QWidget* laws(const std::vector<Json>& list)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    int n = 0;
    for (const Json& law : list) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // Numbering follows the list's order and starts at 1, because `n` is raised before it is
        // used.
        auto* number = new QLabel(QString::number(++n), box);
        number->setFixedSize(26, 26);
        number->setAlignment(Qt::AlignCenter);
        // The radius is half of the fixed 26, which turns the square label into a circle.
        number->setStyleSheet(QStringLiteral("QLabel { border-radius: 13px; background: rgba(52, 211, 153, 46); "
                                             "color: #34D399; font-weight: 800; }"));
        row->addWidget(number, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(habitui::boldLabel(t(json::text(law, "law")), box));
        texts->addWidget(habitui::smallLabel(t(json::text(law, "how")), box));
        row->addLayout(texts, 1);
        column->addLayout(row);
    }
    return box;
}

// Lays the loop's steps out as chips with an arrow between neighbours, so four steps get three
// arrows. The flow layout wraps them in a narrow card.
QWidget* loopChips(const QStringList& loop)
{
    auto* box = new QWidget;
    auto* flow = new FlowLayout(box, 6, 8);
    for (qsizetype i = 0; i < loop.size(); ++i) {
        // No arrow goes before the first step, and an empty loop leaves an empty box.
        if (i > 0) {
            auto* arrow = new QLabel(box);
            arrow->setObjectName(QStringLiteral("loopArrow"));
            arrow->setPixmap(iconPixmap(QStringLiteral("arrow_forward"), QColor::fromRgba(hudTheme().palette.muted), 16,
                                        box->devicePixelRatioF()));
            arrow->setFixedSize(16, 32);
            arrow->setAlignment(Qt::AlignCenter);
            flow->addWidget(arrow);
        }
        QPushButton* chip = makeChip(t(loop[i]), false, box);
        chip->setObjectName(QStringLiteral("loopChip"));
        // The chips look like buttons but do nothing here, so assistive tools are told they are
        // plain text.
        a11y::setRole(chip, QAccessible::StaticText);
        flow->addWidget(chip);
    }
    return box;
}

} // namespace

LearnTab::LearnTab(AppContext& ctx, HabitData doc, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_data(std::move(doc))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = habitui::makePage(this);
    layout->addWidget(m_page);
    // A store change redraws just the score rows, so text being typed in the entry field is not
    // disturbed. A language change needs the full rebuild, since the texts are translated as the
    // widgets are made.
    connect(m_ctx.habits, &HabitStore::changed, this, &LearnTab::refreshScorecard);
    connect(&AppLang::instance(), &AppLang::changed, this, &LearnTab::rebuild);
    rebuild();
}

void LearnTab::rebuild()
{
    // Read before the old field is replaced, so a half-typed entry survives a language change. On
    // the first run there is no field yet and the text is empty.
    const QString typed = m_entry ? m_entry->text() : QString();
    QList<QWidget*> children;
    children << new SectionCard(t("The habit loop"), loopChips(m_data.loop()), nullptr, QStringLiteral("loop"));
    children << new SectionCard(t("To build a habit"), laws(m_data.lawsBuild()), nullptr, QStringLiteral("add_task"));
    children << new SectionCard(t("To break a habit"), laws(m_data.lawsBreak()), nullptr, QStringLiteral("block"));
    children << new SectionCard(
        t("When you slip"),
        columnOf({habitui::boldLabel(t(m_data.neverMissTwice())), habitui::stepLines(m_data.slipSteps())}, 10), nullptr,
        QStringLiteral("healing"));

    m_entry = new QLineEdit(typed);
    m_entry->setObjectName(QStringLiteral("scoreEntry"));
    m_entry->setPlaceholderText(t("e.g. Check phone on waking"));
    m_entry->setAccessibleName(t("e.g. Check phone on waking"));
    m_add = new QPushButton(t("Add"));
    m_add->setObjectName(QStringLiteral("scoreAdd"));
    setHudRole(m_add, HudRole::Outlined);
    m_add->setIcon(icon(QStringLiteral("add"), argb(hud::Accent), 18));
    m_add->setIconSize(QSize(18, 18));
    m_add->setToolTip(t("Add"));
    connect(m_add, &QPushButton::clicked, this, &LearnTab::addEntry);
    auto* entryRow = new QWidget;
    auto* entryLayout = new QHBoxLayout(entryRow);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    entryLayout->setSpacing(8);
    m_entry->setParent(entryRow);
    m_add->setParent(entryRow);
    entryLayout->addWidget(m_entry, 1);
    entryLayout->addWidget(m_add);
    // The rows get a container of their own, so `refreshScorecard` can empty it without touching
    // the entry field above. It is filled at the end of this method.
    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("scoreRows"));
    auto* rowsLayout = new QVBoxLayout(m_rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(6);
    children << new SectionCard(t("Habit scorecard"),
                                columnOf({habitui::smallLabel(t(m_data.scorecardHelp())), entryRow, m_rows}, 12),
                                nullptr, QStringLiteral("checklist"));
    children << habitui::disclaimer(t(m_data.disclaimer()));
    habitui::setPageChildren(m_page, children);
    // The new `m_rows` is still empty at this point; without this call the saved entries would be
    // missing until the next store change.
    refreshScorecard();
}

// Goes through the layout and not the children of `m_rows`: rows waiting for `deleteLater` are
// still children but have already left the layout, so they are not listed.
QList<QWidget*> LearnTab::scoreRows() const
{
    QList<QWidget*> out;
    QLayout* l = m_rows->layout();
    for (int i = 0; i < l->count(); ++i)
        if (QWidget* w = l->itemAt(i)->widget())
            out << w;
    return out;
}

void LearnTab::refreshScorecard()
{
    QLayout* l = m_rows->layout();
    while (QLayoutItem* item = l->takeAt(0)) {
        // A row's own button may be the sender of the change being handled.
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the old row is hidden now to keep it from
            // showing among the new ones.
            w->hide();
            w->deleteLater();
        }
        // `takeAt` passes the layout item to the caller. Deleting it does not delete the row
        // widget, which has its own deferred deletion above.
        delete item;
    }
    const Scorecard& list = m_ctx.habits->scorecard();
    // The index `i` is what the row's handlers use to name their entry. It is right just for the
    // list as it stands now, which is why a change rebuilds all the rows: with A, B, C, removing B
    // at 1 moves C from 2 to 1, and C's new row captures 1.
    for (qsizetype i = 0; i < static_cast<qsizetype>(list.size()); ++i) {
        const Json& entry = list[size_t(i)];
        auto* row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("scoreRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // Shown as typed: the user's own words have no translation.
        layout->addWidget(new TextLabel(scoreText(entry), hudTheme().text.bodyMedium, row), 1);
        // The plain signs are the values passed on to `scorecardSetMark`; the labels are what the
        // user sees, and for "-" that comes from `shownMark`. `Segmented` also uses the tooltips
        // as accessible names.
        auto* marks = new habitui::Segmented({{QStringLiteral("+"), QStringLiteral("+"), {}, t("Helpful")},
                                              {QStringLiteral("="), QStringLiteral("="), {}, t("Neutral")},
                                              {QStringLiteral("-"), shownMark(QStringLiteral("-")), {}, t("Harmful")}},
                                             scoreMark(entry), row);
        layout->addWidget(marks);
        QToolButton* remove = makeIconButton(QStringLiteral("close"), t("Delete"), {}, row);
        remove->setIconSize(QSize(18, 18));
        layout->addWidget(remove);
        // The handlers copy this pointer and read the scorecard at the time of the click; the
        // reference `list` is not captured.
        HabitStore* store = m_ctx.habits;
        connect(marks, &habitui::Segmented::chosen, this, [store, i](const QString& mark) {
            // The row does not update itself: the store takes the new list, and its `changed`
            // signal brings in fresh rows. This destroys the clicked control, hence the deferred
            // deletion above.
            store->setScorecard(scorecardSetMark(store->scorecard(), i, mark));
        });
        connect(remove, &QToolButton::clicked, this,
                [store, i] { store->setScorecard(scorecardRemove(store->scorecard(), i)); });
        l->addWidget(row);
    }
}

void LearnTab::addEntry()
{
    HabitStore* store = m_ctx.habits;
    // When `scorecardAdd` gives no list, nothing is stored and the typed text stays in the field
    // for the user to correct.
    if (auto list = scorecardAdd(store->scorecard(), m_entry->text())) {
        // The field is cleared before the store is told, so whatever reacts to the change finds it
        // already empty.
        m_entry->clear();
        store->setScorecard(std::move(*list));
    }
}
