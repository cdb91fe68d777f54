/*
 * Lists the breathing patterns as cards and takes a tapped one through a chain of separate steps:
 * the set-up sheet, the gate question, then the player. The sheet and the dialog both answer
 * through signals, so each step ends at once and the next one starts from a callback. A pattern
 * travels along the chain as its index in the document's full list and is looked up again at each
 * step, while the chosen minutes and pace are passed on as plain values. The list is rebuilt whole
 * when the language changes.
 */
#include "screens/yoga/BreatheTab.h"

#include "context/AppContext.h"
#include "engine/yoga/PracticeSteps.h"
#include "i18n/I18n.h"
#include "screens/yoga/Players.h"
#include "screens/yoga/YogaKit.h"
#include "store/PracticeStore.h"
#include "widgets/BottomSheet.h"
#include "widgets/Common.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/ScrollPage.h"
#include "widgets/TextLabel.h"
#include "widgets/WrapCheckBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace yogakit;

namespace {

// Works on a copy, so the theme's shared style keeps its own weight.
HudTextStyle bold(HudTextStyle s)
{
    s.weight = 700;
    return s;
}

bool isStill(const Json& phase)
{
    return json::text(phase, "style") == QLatin1String("still");
}

} // namespace

// --- set-up sheet -------------------------------------------------------------------------------------------

const QList<double>& BreathSetupSheet::minuteChoices()
{
    // The chip labels are built from this list in the same order, so a chip's index is also the
    // index of its value here: the chip at index 3 means 5 minutes.
    static const QList<double> values = {1, 2, 3, 5, 10, 15};
    return values;
}

const QList<double>& BreathSetupSheet::paceChoices()
{
    // The constructor writes the four pace labels by hand in this order, from "Quicker" for 0.75
    // to "Much slower" for 1.5. A value added, removed or moved here needs the same change there.
    static const QList<double> values = {0.75, 1.0, 1.25, 1.5};
    return values;
}

// The length starts as the pattern's own "minutes" and changes only when a chip is tapped. A
// pattern that suggests 7 therefore shows no selected chip, yet minutes() gives 7 if the user goes
// straight to "Start".
BreathSetupSheet::BreathSetupSheet(const Json& breath, QWidget* parent)
    : QWidget(parent)
    , m_minutes(double(json::integer(breath, "minutes", 0)))
{
    const HudTheme& theme = hudTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 4);
    column->setSpacing(12);
    column->addWidget(label(t(json::text(breath, "name")), theme.text.titleLarge, QColor(), this));
    column->addWidget(
        bullets(json::stringList(breath, "cues"), QColor(Green), QStringLiteral("check_circle_outline"), this));
    const QString caution = json::text(breath, "caution");
    if (!caution.isEmpty())
        column->addWidget(bullets({caution}, QColor(Amber), QStringLiteral("warning"), this));

    column->addWidget(label(t("How long"), bold(theme.text.titleSmall), QColor(), this));
    QStringList minuteLabels;
    for (double m : minuteChoices())
        minuteLabels << QString::number(m) + QLatin1Char(' ') + t("min");
    m_minuteChips = new ChipRow(minuteLabels, this);
    // A suggested length outside the choices selects nothing until a chip is tapped.
    m_minuteChips->setSelected(indexOf(minuteChoices(), m_minutes));
    connect(m_minuteChips, &ChipRow::picked, this, [this](int i) { m_minutes = minuteChoices()[i]; });
    column->addWidget(m_minuteChips);

    const Json& phases = json::array(breath, "phases");
    // Only the first phase decides whether the pattern counts as still, and the empty test must
    // come first because it guards phases[0]. Without pace chips m_pace keeps its initial 1.0, so
    // pace() can be read for a still pattern too.
    if (phases.empty() || !isStill(phases[0])) {
        column->addWidget(label(t("Pace"), bold(theme.text.titleSmall), QColor(), this));
        m_paceChips = new ChipRow({t("Quicker"), t("As taught"), t("Slower"), t("Much slower")}, this);
        m_paceChips->setSelected(indexOf(paceChoices(), m_pace));
        connect(m_paceChips, &ChipRow::picked, this, [this](int i) { m_pace = paceChoices()[i]; });
        column->addWidget(m_paceChips);
    }

    auto* row = new QHBoxLayout;
    m_back = new QPushButton(t("Back"), this);
    setHudRole(m_back, HudRole::Text);
    m_start = new QPushButton(icon(QStringLiteral("play_arrow"), QColor::fromRgba(theme.palette.onAccent), 20),
                              t("Start"), this);
    m_start->setAccessibleName(startName(t(json::text(breath, "name"))));
    row->addWidget(m_back);
    row->addStretch(1);
    row->addWidget(m_start);
    column->addSpacing(4);
    column->addLayout(row);
    // The buttons only report the answer. Closing the sheet is left to setUp, which connects this
    // signal to the sheet's finish().
    connect(m_back, &QPushButton::clicked, this, [this] { Q_EMIT answered(false); });
    connect(m_start, &QPushButton::clicked, this, [this] { Q_EMIT answered(true); });
}

// --- gate -----------------------------------------------------------------------------------------------------

QString GateDialog::titleFor(const QString& gate)
{
    // Any gate other than "energiser" gets the breath-holding title. The text comes back
    // untranslated, so callers pass it through t().
    return gate == QLatin1String("energiser") ? QStringLiteral("Before energising breaths")
                                              : QStringLiteral("Before breath-holding");
}

GateDialog::GateDialog(const YogaData& doc, const QString& gate, QWidget* parent)
    : HudDialog(parent)
{
    const HudTheme& theme = hudTheme();
    setWindowTitle(t(titleFor(gate)));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    auto* heading = label(t(titleFor(gate)), theme.text.titleLarge, QColor(), this);
    column->addWidget(heading);

    // The conditions and the tick scroll, while the heading and the buttons are laid out outside
    // the scroll area and stay in view however long the list is.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("transparent"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 4, 0);
    bodyLayout->setSpacing(10);
    bodyLayout->addWidget(label(t("Do not practise this if you have:"), theme.text.bodyMedium, QColor(), body));
    bodyLayout->addWidget(bullets(doc.gateConditions(), QColor(Red), QStringLiteral("block"), body));
    m_tick = new WrapCheckBox(t("None of these apply to me"), body);
    bodyLayout->addSpacing(4);
    bodyLayout->addWidget(m_tick);
    bodyLayout->addStretch(1);
    // The selector names this one widget, so the transparent background does not spread to the
    // labels and the check box inside it.
    body->setStyleSheet(QStringLiteral("QWidget#transparent { background: transparent; }"));
    scroll->setWidget(body);
    // QScrollArea::setWidget() turns the widget's background filling on, so it has to be switched
    // off after that call, not before.
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_back = new QPushButton(t("Back"), this);
    setHudRole(m_back, HudRole::Text);
    m_continue = new QPushButton(t("Continue"), this);
    // Matches the unticked box at the start. The toggled signal fires only on a change and would
    // not set this first state.
    m_continue->setEnabled(false);
    m_continue->setDefault(true);
    row->addWidget(m_back);
    row->addWidget(m_continue);
    column->addLayout(row);
    connect(m_tick, &QCheckBox::toggled, m_continue, &QPushButton::setEnabled);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_continue, &QPushButton::clicked, this, [this] {
        if (m_tick->isChecked())
            accept();
    });
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // As wide as a phone-sized form, within the window.
    const QWidget* window = parent ? parent->window() : nullptr;
    // A window 400 wide gives 368, one 300 wide gives the floor of 280, and one 1000 wide the
    // ceiling of 460.
    const int w = window ? std::max(280, std::min(460, window->width() - 32)) : 460;
    setFixedWidth(w);
    // The hint is read last, once the content is in place and the width fixed. With a window 500
    // tall and a hint of 600, the limits are 452 and 560, so the dialog is 452 tall. The floor of
    // 240 applies to the window's limit only: a shorter hint still wins.
    resize(w, std::min(window ? std::max(240, window->height() - 48) : 560, std::min(560, sizeHint().height())));
}

GateDialog* confirmGate(AppContext& ctx, const YogaData& data, const QString& gate, QWidget* parent,
                        std::function<void(bool)> done)
{
    PracticeStore* store = ctx.practice;
    // A confirmed kind is never asked again, for any pattern of that kind.
    if (store->gateOk().contains(gate)) {
        // Here the callback runs before this function returns, and the null result tells the
        // caller that no dialog was opened.
        done(true);
        return nullptr;
    }
    auto* dialog = new GateDialog(data, gate, parent);
    // The dialog deletes itself after closing, so the returned pointer must not be used beyond
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The gate and the callback are held by value because the dialog outlasts this call. With
    // `parent` as the context, the callback is dropped if the parent is destroyed first, and
    // `done` is then not called.
    QObject::connect(dialog, &QDialog::finished, parent, [store, gate, done = std::move(done)](int code) {
        const bool yes = code == QDialog::Accepted;
        if (yes)
            store->confirmGate(gate); // the kind is held at once; the save runs on without us
        done(yes);
    });
    dialog->open();
    return dialog;
}

// --- tab ------------------------------------------------------------------------------------------------------

BreatheTab::BreatheTab(AppContext& ctx, YogaData::Ptr doc, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_data(std::move(doc))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ScrollPage(820, this);
    layout->addWidget(m_page);
    // Texts are translated while the cards are built, so a new language needs the cards built
    // again.
    connect(&AppLang::instance(), &AppLang::changed, this, &BreatheTab::rebuild);
    rebuild();
}

void BreatheTab::rebuild()
{
    const HudTheme& theme = hudTheme();
    m_page->clear();
    // Emptied together with the page, so that cards() does not hand out pointers to cards of the
    // previous build.
    m_cards.clear();
    QVBoxLayout* column = m_page->column();
    column->addWidget(safetyBox(t("Breathe safely"), m_data->breathSafety()));

    const Json& breaths = m_data->breaths();
    HudTextStyle groupStyle = bold(theme.text.labelLarge);
    groupStyle.letterSpacing = 1.2;
    for (const QString& group : m_data->breathGroups()) {
        column->addSpacing(6);
        column->addWidget(label(t(group).toUpper(), groupStyle, QColor(Green)));
        // Goes through the full list for each group, so i stays the index in the document and not
        // the place on the page. With groups A, B, A the cards hold the indexes 0, 2, 1.
        for (int i = 0; i < int(breaths.size()); ++i) {
            const Json& breath = breaths[size_t(i)];
            if (json::text(breath, "group") != group)
                continue;
            auto* card = new TapCard;
            auto* row = new QHBoxLayout(card);
            row->setContentsMargins(16, 12, 12, 12);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(3);
            PaintedItems& painted = card->painted();
            texts->addItem(painted.text(t(json::text(breath, "name")), bold(theme.text.titleMedium)));
            const QString sanskrit = json::text(breath, "sanskrit");
            if (!sanskrit.isEmpty())
                texts->addItem(painted.text(sanskrit, theme.text.labelMedium, QColor::fromRgba(theme.palette.muted)));
            texts->addItem(painted.text(t(json::text(breath, "benefit")), theme.text.bodyMedium));
            // The presence of the member is what counts, the same test afterSetup uses, so the
            // warning appears on exactly the cards that lead to the gate step.
            const bool gated = json::member(breath, "gate") != nullptr;
            QString timing = patternTiming(breath);
            if (gated)
                timing += QStringLiteral("  ·  ⚠ ") + t("Read the cautions first");
            texts->addItem(painted.text(timing, theme.text.bodySmall,
                                        gated ? QColor(Amber) : QColor::fromRgba(theme.palette.muted)));
            row->addLayout(texts, 1);
            auto* play = makeIconButton(QStringLiteral("play_arrow"), t("Start"), QColor(Green), card);
            play->setAccessibleName(startName(t(json::text(breath, "name"))));
            card->setHoldsButton();
            play->setAutoRaise(false);
            play->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 20px; padding: 8px; }")
                                    .arg(withAlpha(QColor(Green), 0.16).name(QColor::HexArgb)));
            row->addWidget(play, 0, Qt::AlignVCenter);
            // A pattern whose timeline would be empty has nothing to play.
            const bool playable = !breathTimeline(breath, 1).isEmpty();
            // Disabling the card also disables the play button, its child, so both ways into setUp
            // are closed. The one-minute timeline above serves only for this test; play builds the
            // real one.
            card->setEnabled(playable);
            connect(card, &TapCard::tapped, this, [this, i] { setUp(i); });
            connect(play, &QToolButton::clicked, this, [this, i] { setUp(i); });
            column->addWidget(card);
            m_cards << qMakePair(i, static_cast<QWidget*>(card));
        }
    }
    column->addSpacing(6);
    column->addWidget(smallNote(t(m_data->disclaimer())));
}

// Callable from outside, so an index out of range is ignored here. The later steps rely on this
// check and index the list directly.
void BreatheTab::setUp(int index)
{
    const Json& breaths = m_data->breaths();
    if (index < 0 || index >= int(breaths.size()) || !m_ctx.pages)
        return;
    auto* content = new BreathSetupSheet(breaths[size_t(index)]);
    BottomSheet* sheet = m_ctx.pages->showSheet(content);
    // "Start" finishes the sheet with true and "Back" with an empty QVariant, whose toBool() is
    // false, so the handler below goes on only after "Start".
    connect(content, &BreathSetupSheet::answered, sheet,
            [sheet](bool start) { sheet->finish(start ? QVariant(true) : QVariant()); });
    // The sheet's content is still there when it announces its closing.
    QPointer<BreathSetupSheet> choices(content);
    connect(sheet, &BottomSheet::closed, this, [this, index, choices](const QVariant& result) {
        if (!result.toBool() || !choices)
            return;
        afterSetup(index, choices->minutes(), choices->pace());
    });
}

// Takes the choices by value because the sheet is closing and the gate may be answered much later.
void BreatheTab::afterSetup(int index, double minutes, double pace)
{
    const Json& breath = m_data->breaths()[size_t(index)];
    if (const Json* gate = json::member(breath, "gate")) {
        // The dialog belongs to the window, not to this tab, and can outlive it. If the tab is
        // gone when the answer comes, a yes is still stored by confirmGate, but the guarded
        // pointer is null and nothing is played.
        confirmGate(m_ctx, *m_data, json::textForm(*gate), window(),
                    [self = QPointer<BreatheTab>(this), index, minutes, pace](bool yes) {
                        if (yes && self)
                            self->play(index, minutes, pace);
                    });
        return;
    }
    play(index, minutes, pace);
}

void BreatheTab::play(int index, double minutes, double pace)
{
    const Json& breath = m_data->breaths()[size_t(index)];
    // Built anew with the chosen length and pace, so it is tested for emptiness again before a
    // player is opened.
    QList<PracticeStep> steps = breathTimeline(breath, minutes, pace);
    if (steps.isEmpty() || !m_ctx.pages)
        return;
    m_ctx.pages->push(new BreathPlayer(m_ctx, breath, std::move(steps)));
}
