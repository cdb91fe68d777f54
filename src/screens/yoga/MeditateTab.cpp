/*
 * Puts a meditation timer and a mantra counter on one page. The user's choices live in m_key,
 * m_minutes and m_bell and the count in the JapaCounter, none of them in widgets, so rebuild can
 * throw the page's content away on a language change and restore the same state. After a rebuild,
 * showChosen refreshes the parts that depend on the chosen meditation and refreshJapa those that
 * depend on the count. The chosen key is also handed to the counter as its session key, which
 * keeps both halves on the same meditation.
 */
#include "screens/yoga/MeditateTab.h"

#include "context/AppContext.h"
#include "engine/yoga/JapaCounter.h"
#include "i18n/I18n.h"
#include "screens/yoga/PlayerWidgets.h"
#include "screens/yoga/Players.h"
#include "screens/yoga/YogaKit.h"
#include "store/PracticeStore.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/ScrollPage.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace yogakit;

namespace {

// Takes the style by value, so the theme's own copy is not altered.
HudTextStyle bold(HudTextStyle s)
{
    s.weight = 700;
    return s;
}

} // namespace

const QList<int>& MeditateTab::minuteChoices()
{
    // Chip order follows this list; the initial 10 minutes is index 1.
    static const QList<int> values = {5, 10, 15, 20, 30};
    return values;
}

const QList<int>& MeditateTab::bellChoices()
{
    // 0 stands for no bell and is labelled "None"; the other values are minutes between bells.
    static const QList<int> values = {0, 2, 5};
    return values;
}

// The counter reads the mala size through m_data, since `doc` has already been moved from. That
// works only while m_data is declared before m_japa in the class, because members are initialised
// in declaration order. The clock and the practice store are dereferenced here and must exist.
MeditateTab::MeditateTab(AppContext& ctx, YogaData::Ptr doc, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_data(std::move(doc))
    , m_japa(new JapaCounter(m_data->mala(), *ctx.clock, ctx.cues, ctx.practice->recorder(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ScrollPage(820, this);
    layout->addWidget(m_page);
    // Gives the counter the initial key, as no chip has been picked yet to do so.
    m_japa->setSessionKey(m_key);
    connect(m_japa, &JapaCounter::changed, this, &MeditateTab::refreshJapa);
    // The tally also shows the all-time total, which comes from the store and not from the
    // counter.
    connect(ctx.practice, &PracticeStore::changed, this, &MeditateTab::refreshJapa);
    connect(&AppLang::instance(), &AppLang::changed, this, &MeditateTab::rebuild);
    rebuild();
}

MeditateTab::~MeditateTab() = default;

const Json* MeditateTab::chosen() const
{
    const Json& all = m_data->meditations();
    if (const Json* m = YogaData::byKey(all, m_key))
        return m;
    // Either way the result points into m_data's own list, which lets showChosen find its position
    // by comparing addresses.
    return all.empty() ? nullptr : &all[0];
}

void MeditateTab::rebuild()
{
    const HudTheme& theme = hudTheme();
    m_page->clear();
    QVBoxLayout* column = m_page->column();

    // The timer.
    auto* timer = new QWidget;
    auto* tc = new QVBoxLayout(timer);
    tc->setContentsMargins(0, 0, 0, 0);
    tc->setSpacing(10);
    QStringList names;
    for (const Json& m : m_data->meditations())
        names << t(json::text(m, "name"));
    m_meditationChips = new ChipRow(names, timer);
    // Chips are made in list order, so i indexes the meditations directly. The key is set before
    // showChosen runs, because that reads it through chosen().
    connect(m_meditationChips, &ChipRow::picked, this, [this](int i) {
        m_key = json::text(m_data->meditations()[size_t(i)], "key");
        m_japa->setSessionKey(m_key);
        showChosen();
    });
    tc->addWidget(m_meditationChips);
    // Keeps a fixed place between the chips and "How long", so the instructions can be replaced
    // without disturbing the rest of the layout.
    m_howSlot = new QVBoxLayout;
    m_howSlot->setContentsMargins(0, 0, 0, 0);
    // The old panel belonged to the content just cleared. Forgetting it here keeps showChosen from
    // hiding and deleting it a second time.
    m_how = nullptr;
    tc->addLayout(m_howSlot);

    tc->addWidget(label(t("How long"), bold(theme.text.titleSmall), QColor(), timer));
    QStringList minuteLabels;
    for (int m : minuteChoices())
        minuteLabels << QString::number(m) + QLatin1Char(' ') + t("min");
    m_minuteChips = new ChipRow(minuteLabels, timer);
    m_minuteChips->setSelected(int(minuteChoices().indexOf(m_minutes)));
    connect(m_minuteChips, &ChipRow::picked, this, [this](int i) { m_minutes = minuteChoices()[i]; });
    tc->addWidget(m_minuteChips);

    tc->addWidget(label(t("Interval bell"), bold(theme.text.titleSmall), QColor(), timer));
    QStringList bellLabels;
    for (int b : bellChoices())
        bellLabels << (b == 0 ? t("None") : tf("Every {n} min", {{QStringLiteral("n"), QString::number(b)}}));
    m_bellChips = new ChipRow(bellLabels, timer);
    m_bellChips->setSelected(int(bellChoices().indexOf(m_bell)));
    connect(m_bellChips, &ChipRow::picked, this, [this](int i) { m_bell = bellChoices()[i]; });
    tc->addWidget(m_bellChips);

    auto* startRow = new QHBoxLayout;
    startRow->addStretch(1);
    m_start = new QPushButton(icon(QStringLiteral("play_arrow"), QColor::fromRgba(theme.palette.onAccent), 20),
                              t("Start"), timer);
    m_start->setCursor(Qt::PointingHandCursor);
    m_start->setEnabled(chosen() != nullptr);
    connect(m_start, &QPushButton::clicked, this, &MeditateTab::start);
    startRow->addWidget(m_start);
    tc->addLayout(startRow);
    column->addWidget(new SectionCard(t("Meditation timer"), timer, nullptr, QStringLiteral("timer")));
    // Must come after the chips, the slot and the start button are made, since it writes to all
    // three.
    showChosen();

    // The japa counter.
    auto* japa = new QWidget;
    auto* jc = new QVBoxLayout(japa);
    jc->setContentsMargins(0, 0, 0, 0);
    jc->setSpacing(8);
    auto* intro = label(tf("Tap once for each repetition of your mantra. A full mala is {n}.",
                           {{QStringLiteral("n"), QString::number(m_data->mala())}}),
                        theme.text.bodySmall, QColor(), japa);
    intro->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    jc->addWidget(intro);
    m_bead = new BeadButton(japa);
    m_bead->setAccessibleName(t("Count one"));
    m_bead->setToolTip(t("Count one"));
    // The click only reaches the counter. What is drawn comes from refreshJapa, which the
    // counter's changed signal triggers.
    connect(m_bead, &BeadButton::clicked, m_japa, &JapaCounter::bead);
    jc->addWidget(m_bead, 0, Qt::AlignHCenter);
    m_tally = label(QString(), theme.text.bodySmall, QColor::fromRgba(theme.palette.muted), japa);
    m_tally->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    jc->addWidget(m_tally);
    m_reset = new QPushButton(icon(QStringLiteral("restart_alt"), QColor(Green), 18), t("Reset count"), japa);
    setHudRole(m_reset, HudRole::Text);
    connect(m_reset, &QPushButton::clicked, m_japa, &JapaCounter::reset);
    jc->addWidget(m_reset, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(new SectionCard(t("Japa counter"), japa, nullptr, QStringLiteral("radio_button_checked")));
    // Fills the new widgets from the running counter, so a language change in mid-session does not
    // show an empty bead.
    refreshJapa();
}

void MeditateTab::showChosen()
{
    const Json* m = chosen();
    const Json& all = m_data->meditations();
    int index = -1;
    // Both tests are needed: if m_key matches nothing, chosen() falls back to the first entry,
    // whose address matches at 0 but whose key differs, so index stays -1. m is null only for an
    // empty list, and then the loop body does not run.
    for (int i = 0; i < int(all.size()); ++i)
        if (&all[size_t(i)] == m && json::text(*m, "key") == m_key)
            index = i;
    // With the chosen key naming no meditation, the first is shown and played, and no chip is selected.
    m_meditationChips->setSelected(index);
    m_start->setAccessibleName(m ? startName(t(json::text(*m, "name"))) : t("Start"));
    if (m_how) {
        // deleteLater() acts only once control is back in the event loop, so the old panel is
        // hidden first to keep it from showing beside the new one.
        m_how->hide();
        m_how->deleteLater();
    }
    m_how = new QWidget;
    auto* how = new QVBoxLayout(m_how);
    how->setContentsMargins(0, 0, 0, 0);
    how->setSpacing(6);
    how->addWidget(bullets(m ? json::stringList(*m, "how") : QStringList(), QColor(Green),
                           QStringLiteral("check_circle_outline"), m_how));
    // A caution is a warning to heed, not one more step of the practice.
    const QString caution = m ? json::text(*m, "caution") : QString();
    if (!caution.isEmpty()) {
        QWidget* warning = bullets({caution}, QColor(Amber), QStringLiteral("warning"), m_how);
        warning->setObjectName(QStringLiteral("caution"));
        how->addWidget(warning);
    }
    m_howSlot->addWidget(m_how);
}

void MeditateTab::refreshJapa()
{
    // The signals are connected before the first rebuild, when there is no bead yet to update.
    if (!m_bead)
        return;
    m_bead->setCount(m_japa->count(), m_japa->mala());
    m_tally->setText(t("Malas this session") + QStringLiteral(": ") + QString::number(m_japa->malas()) +
                     QStringLiteral("  ·  ") + t("All time") + QStringLiteral(": ") +
                     QString::number(m_ctx.practice->japaTotal()));
    // Depends on the current count alone, not on the malas completed.
    m_reset->setEnabled(m_japa->count() != 0);
}

// Callable from outside as well as from the button, so it checks again for a meditation and a page
// host.
void MeditateTab::start()
{
    const Json* m = chosen();
    if (!m || !m_ctx.pages)
        return;
    m_ctx.pages->push(new MeditationPlayer(m_ctx, *m, m_minutes, m_bell));
}
