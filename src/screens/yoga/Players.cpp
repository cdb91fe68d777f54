/*
 * Builds the pages that guide a breathing, yoga or meditation practice and keeps them in step with
 * the session behind them. The base page owns the session and the shared parts: the cue switch,
 * the pause and stop buttons, and a stack holding the practice and the finished view. Each derived
 * constructor creates its session, builds its widgets and ends with setUp(), which connects the
 * signals, fills in the texts and starts the runner. After that a change in the runner leads to
 * refresh(), which updates the shared buttons and then either shows the finished view or lets the
 * derived page update its content. A change of language goes through retranslate(), which ends in
 * the same refresh.
 */
#include "screens/yoga/Players.h"

#include "context/AppContext.h"
#include "engine/yoga/PracticeSessions.h"
#include "i18n/I18n.h"
#include "platform/PracticeCues.h"
#include "screens/yoga/PlayerWidgets.h"
#include "screens/yoga/YogaKit.h"
#include "store/PracticeStore.h"
#include "widgets/Access.h"
#include "widgets/BoxDecoration.h"
#include "widgets/Common.h"
#include "widgets/DecoratedBox.h"
#include "widgets/GlowIcon.h"
#include "widgets/Icons.h"
#include "widgets/Page.h"
#include "widgets/Progress.h"
#include "widgets/ScrollPage.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace yogakit;

namespace {

QColor onSurface()
{
    return QColor::fromRgba(hudTheme().palette.onSurface);
}

// The suffix brings its own space and dash, so callers append it directly to a label. Any side
// other than "left" reads as the right side, and a step without a side gives an empty string.
QString sideSuffix(const PracticeStep& step)
{
    if (!step.hasSide())
        return {};
    return QStringLiteral(" — ") + (step.side == QLatin1String("left") ? t("left side") : t("right side"));
}

QToolButton* outlinedIcon(const QString& name, QWidget* parent)
{
    auto* b = makeIconButton(name, QString(), QColor(Green), parent);
    b->setAutoRaise(false);
    // The colours are written with HexArgb because the plain form of name() leaves out the alpha,
    // and both borders rely on it.
    b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 20px; padding: 8px; }"
                                    "QToolButton:disabled { border-color: %2; }")
                         .arg(withAlpha(QColor(Green), 0.6).name(QColor::HexArgb),
                              withAlpha(onSurface(), 0.15).name(QColor::HexArgb)));
    return b;
}

// A player's body: its content scrolls, and the controls stand below it in a bar of their own, so they stay
// where they are whatever the step shows above them and are never scrolled out of sight.
QWidget* withControlsBelow(QWidget* content, QWidget* controls, int maxWidth)
{
    // Created without a parent: the caller passes the result to setUp(), where the stack takes
    // ownership of it.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The content has the column's only stretch, so it takes the spare height while the bar keeps
    // its own.
    column->addWidget(content, 1);
    controls->setMaximumWidth(maxWidth);
    controls->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 16);
    row->addStretch(1);
    // The stretch of 1000 against 1 on either side gives the controls nearly the whole width until
    // they reach their maximum, after which the springs share the rest. With 968 free and a
    // maximum of 640, 164 is left on each side.
    row->addWidget(controls, 1000);
    row->addStretch(1);
    column->addLayout(row);
    return body;
}

} // namespace

// The page takes ownership of the session. m_cuesHeard is settled once here and is true only if
// there is a cue object that does not vibrate; with no cue object the switch shows the vibration
// icons.
PlayerPage::PlayerPage(AppContext& ctx, std::unique_ptr<PracticeSession> session, QWidget* parent)
    : Page(QString(), parent)
    , m_session(std::move(session))
    , m_cuesHeard(ctx.cues && !ctx.cues->vibrates())
{
    // The tooltip is left empty on purpose: refresh() compares it with the wanted text and,
    // finding a difference, sets the icon, the tooltip and the accessible name together.
    m_cueSwitch = makeIconButton(cueIcon(true), QString(), QColor(Green), this);
    connect(m_cueSwitch, &QToolButton::clicked, this,
            [this] { m_session->runner().setCuesOn(!m_session->runner().cuesOn()); });
    setActions({m_cueSwitch});
}

PlayerPage::~PlayerPage()
{
    // However the page goes, the practice counts once.
    m_session->runner().leave();
}

QString PlayerPage::cueIcon(bool on) const
{
    // Where the cues are only heard, the switch shows a sound icon rather than a vibrating phone.
    if (m_cuesHeard)
        return on ? QStringLiteral("volume_up") : QStringLiteral("volume_off");
    return on ? QStringLiteral("vibration") : QStringLiteral("do_not_disturb_on");
}

// Before setUp() there is no stack and the answer is false. Index 1 is the finished view because
// setUp() adds it second.
bool PlayerPage::showsDoneView() const
{
    return m_stack && m_stack->currentIndex() == 1;
}

// Must be the last step of a derived constructor: it calls retranslateContent() and
// refreshContent(), which use the widgets built there. From the base constructor these calls could
// not reach the derived class.
void PlayerPage::setUp(QWidget* content)
{
    m_stack = new QStackedWidget;
    m_stack->addWidget(content);
    // The order fixes the indexes that refresh() and showsDoneView() rely on: 0 for the practice,
    // 1 for the finished view. The view has to exist before retranslate(), which writes into its
    // labels.
    m_stack->addWidget(buildDoneView());
    setBody(m_stack);
    connect(&m_session->runner(), &StepRunner::changed, this, &PlayerPage::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &PlayerPage::retranslate);
    retranslate();
    // The runner starts after the signal is connected, so its first changes are not missed. The
    // refresh that follows shows the started state, since the one inside retranslate() ran before
    // the start.
    m_session->runner().start();
    refresh();
}

// The button starts without text or icon, and refresh() fills in both. m_pause remembers a single
// button, so a page should call this once: after a second call the first button would no longer be
// updated.
QPushButton* PlayerPage::makePauseButton(QWidget* parent)
{
    m_pause = new QPushButton(parent);
    m_pause->setCursor(Qt::PointingHandCursor);
    // As long as both words fit in this width, the button does not change size between Pause and
    // Resume, and its neighbours stay where they are.
    m_pause->setMinimumWidth(130);
    connect(m_pause, &QPushButton::clicked, this, [this] { m_session->runner().togglePause(); });
    return m_pause;
}

// Stopping does not touch the runner here: the button only goes back, and the destructor's leave()
// ends the practice once the page is destroyed. The text comes from retranslate(), which goes
// through m_stops.
QPushButton* PlayerPage::makeStopButton(bool outlined, QWidget* parent)
{
    auto* stop = new QPushButton(parent);
    stop->setIcon(icon(QStringLiteral("stop"), outlined ? QColor(Green) : onSurface(), 20));
    stop->setCursor(Qt::PointingHandCursor);
    setHudRole(stop, outlined ? HudRole::Outlined : HudRole::Text);
    connect(stop, &QPushButton::clicked, this, &Page::goBack);
    m_stops << stop;
    return stop;
}

// The labels are created empty. The heading, closing text and button text come from retranslate(),
// the time practised from refresh() when the view is shown.
QWidget* PlayerPage::buildDoneView()
{
    const HudTheme& theme = hudTheme();
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(new GlowIcon(QStringLiteral("verified"), QColor(Green), 84, QColor(Green), 22, view), 0,
                      Qt::AlignHCenter);
    m_doneHeading = label(QString(), theme.text.headlineMedium, QColor(), view);
    m_doneText = label(QString(), theme.text.bodyLarge, QColor(), view);
    m_donePractised = label(QString(), theme.text.titleMedium, QColor(Green), view);
    for (TextLabel* l : {m_doneHeading, m_doneText, m_donePractised}) {
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setMaximumWidth(520);
        column->addWidget(l, 0, Qt::AlignHCenter);
    }
    m_doneBack = new QPushButton(view);
    m_doneBack->setIcon(icon(QStringLiteral("arrow_back"), QColor::fromRgba(theme.palette.onAccent), 20));
    m_doneBack->setCursor(Qt::PointingHandCursor);
    connect(m_doneBack, &QPushButton::clicked, this, &Page::goBack);
    column->addSpacing(6);
    column->addWidget(m_doneBack, 0, Qt::AlignHCenter);
    // With a stretch of 1 above and 2 below, the group sits above the middle: of 300 spare pixels,
    // 100 are above it and 200 below.
    column->addStretch(2);
    return view;
}

void PlayerPage::retranslate()
{
    setTitle(t(m_session->title()));
    m_cueSwitch->setToolTip(QString()); // drawn again, in the new language, by refresh()
    m_doneHeading->setText(t("Well done"));
    m_doneText->setText(t(m_session->closingText()));
    m_doneBack->setText(t("Back"));
    for (QPushButton* stop : m_stops)
        stop->setText(t("Stop"));
    // Runs before refresh(), because the yoga page drops its pose view here and counts on the
    // refresh to build it again.
    retranslateContent();
    refresh();
}

// Called at each change of the runner, so the buttons are redrawn only when something they show
// has changed.
void PlayerPage::refresh()
{
    const StepRunner& runner = m_session->runner();
    const bool on = runner.cuesOn();
    const QString tip = on ? t("Cues on") : t("Cues off");
    // The tooltip doubles as the record of what the switch last showed. It differs after the cues
    // are switched and after retranslate() has cleared it.
    if (m_cueSwitch->toolTip() != tip) {
        m_cueSwitch->setIcon(icon(cueIcon(on), on ? QColor(Green) : QColor::fromRgba(hudTheme().palette.muted), 22));
        m_cueSwitch->setToolTip(tip);
        m_cueSwitch->setAccessibleName(tip);
    }
    if (m_pause) {
        const bool running = runner.running();
        const QString text = running ? t("Pause") : t("Resume");
        // The button's own text is the record here, so a new language updates it just as a pause
        // does. The icon is set along with it and would go stale if the two were separated.
        if (m_pause->text() != text) {
            m_pause->setText(text);
            m_pause->setIcon(icon(running ? QStringLiteral("pause") : QStringLiteral("play_arrow"),
                                  QColor::fromRgba(hudTheme().palette.onAccent), 20));
        }
    }
    // An empty practice is never started; it shows the finished view with nothing practised and records nothing.
    const bool done = runner.finished() || !runner.canStart();
    // Once done, the content is not refreshed any more, so the derived pages need not handle a
    // finished practice in detail. The time is written before the view is shown.
    if (done) {
        m_donePractised->setText(t("Practised") + QStringLiteral(": ") + practiceClock(runner.doneMs()));
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(0);
    refreshContent();
}

// --- breath -------------------------------------------------------------------------------------------------

BreathPlayer::BreathPlayer(AppContext& ctx, Json breath, QList<PracticeStep> steps, QWidget* parent)
    : PlayerPage(ctx,
                 std::make_unique<BreathSession>(std::move(breath), std::move(steps), *ctx.clock, ctx.cues,
                                                 ctx.practice->recorder()),
                 parent)
{
    const HudTheme& theme = hudTheme();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(10);
    m_circle = new BreathCircle(content);
    // The circle has the column's only stretch, and its diameter follows the height it gets.
    column->addWidget(m_circle, 1);

    auto* block = new QWidget(content);
    block->setMaximumWidth(560);
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(8);
    m_progress = new LinearProgress(6, block);
    blockLayout->addWidget(m_progress);
    m_time = label(QString(), theme.text.labelLarge, QColor(), block);
    m_time->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    blockLayout->addWidget(m_time);
    m_warning = label(QString(), theme.text.bodySmall, QColor(Amber), block);
    m_warning->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    blockLayout->addWidget(m_warning);
    // The block takes the whole width up to its maximum, centred between two springs, so the bar is as wide in
    // every language whatever the length of the line under it.
    block->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* blockRow = new QHBoxLayout;
    blockRow->addStretch(1);
    blockRow->addWidget(block, 1000);
    blockRow->addStretch(1);
    column->addLayout(blockRow);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(12);
    controls->addStretch(1);
    controls->addWidget(makePauseButton(content));
    controls->addWidget(makeStopButton(true, content));
    controls->addStretch(1);
    column->addLayout(controls);
    // The circle stands still through a hold and creeps at the ends of a breath: the page is ticked when it
    // would look different, not 20 times a second.
    this->breath().runner().setPacer([this] {
        // Both lengths are passed in device pixels, the unit in which a movement becomes visible.
        // They are read at each call, so a resized window or a screen with another ratio is taken
        // into account.
        const qreal dpr = devicePixelRatioF();
        return this->breath().nextChangeMs(m_circle->diameter() / 2 * dpr, m_progress->width() * dpr);
    });
    // The pacer is already in place at this point, because setUp() starts the runner.
    setUp(content);
}

// The cast holds because this class's constructor gives the base page a BreathSession and nothing
// here replaces it.
BreathSession& BreathPlayer::breath() const
{
    return static_cast<BreathSession&>(session());
}

void BreathPlayer::retranslateContent()
{
    m_warning->setText(t("Stop if you feel dizzy, breathless or agitated, and breathe normally."));
}

void BreathPlayer::refreshContent()
{
    const BreathSession& s = breath();
    const PracticeStep* step = s.runner().currentStep();
    // There may be no current step, and then the circle, bar and time stay as they were.
    if (!step)
        return;
    m_circle->setScale(s.circleScale());
    // An empty side makes the circle leave out that line and its gap. Unchanged texts cost no
    // repaint, so this can be called at every tick.
    m_circle->setTexts(t(step->label), step->hasSide() ? t(s.sideText()) : QString(), s.counterText());
    m_progress->setValue(s.runner().progress());
    m_time->setText(s.progressText());
}

// --- yoga ---------------------------------------------------------------------------------------------------

YogaPlayer::YogaPlayer(AppContext& ctx, Json routine, QList<PracticeStep> steps, QString note, QWidget* parent)
    : PlayerPage(ctx,
                 std::make_unique<YogaSession>(std::move(routine), std::move(steps), std::move(note), *ctx.clock,
                                               ctx.cues, ctx.practice->recorder()),
                 parent)
{
    const HudTheme& theme = hudTheme();
    auto* page = new ScrollPage(640);
    QVBoxLayout* column = page->column();
    column->setSpacing(12);

    m_noteBox = new DecoratedBox;
    BoxDecoration d;
    d.fill = withAlpha(QColor(Amber), 0.12);
    d.radius = 12;
    // m_noteBox is declared with a more general type, so the object created above is cast back to
    // reach setDecoration().
    static_cast<DecoratedBox*>(m_noteBox)->setDecoration(d);
    auto* noteLayout = new QVBoxLayout(m_noteBox);
    noteLayout->setContentsMargins(14, 10, 14, 10);
    m_note = label(QString(), theme.text.bodyMedium, QColor(Amber), m_noteBox);
    noteLayout->addWidget(m_note);
    column->addWidget(m_noteBox);

    m_stepLine = label(QString(), theme.text.labelSmall, QColor::fromRgba(theme.palette.muted));
    m_heading = label(QString(), theme.text.headlineSmall);
    m_nextLine = label(QString(), theme.text.titleSmall, QColor(Green));
    m_sanskrit = label(QString(), theme.text.bodyMedium, QColor::fromRgba(theme.palette.muted));
    for (TextLabel* l : {m_stepLine, m_heading, m_nextLine, m_sanskrit}) {
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(l);
    }
    m_ring = new PracticeRing(150, 30);
    column->addWidget(m_ring, 0, Qt::AlignHCenter);
    // An empty layout that holds the place of the pose's instructions below the ring;
    // rebuildPose() puts its view in here and replaces it when the pose changes.
    m_poseSlot = new QVBoxLayout;
    m_poseSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_poseSlot);

    auto* bar = new QWidget;
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(0, 0, 0, 0);
    barColumn->setSpacing(10);
    m_progress = new LinearProgress(6, bar);
    barColumn->addWidget(m_progress);
    m_time = label(QString(), theme.text.labelLarge, QColor(), bar);
    m_time->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    barColumn->addWidget(m_time);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(14);
    controls->addStretch(1);
    m_previous = outlinedIcon(QStringLiteral("skip_previous"), bar);
    connect(m_previous, &QToolButton::clicked, this, [this] { yoga().previous(); });
    controls->addWidget(m_previous);
    controls->addWidget(makePauseButton(bar));
    m_next = outlinedIcon(QStringLiteral("skip_next"), bar);
    connect(m_next, &QToolButton::clicked, this, [this] { yoga().next(); });
    controls->addWidget(m_next);
    controls->addStretch(1);
    barColumn->addLayout(controls);
    barColumn->addWidget(makeStopButton(false, bar), 0, Qt::AlignHCenter);
    // The bar stays outside the scrolling page, so the progress, the time and the buttons remain
    // visible however long the instructions are.
    setUp(withControlsBelow(page, bar, 640));
}

// The cast relies on the constructor, which hands a YogaSession to the base page.
YogaSession& YogaPlayer::yoga() const
{
    return static_cast<YogaSession&>(session());
}

void YogaPlayer::retranslateContent()
{
    m_previous->setToolTip(t("Previous"));
    m_previous->setAccessibleName(t("Previous"));
    m_next->setToolTip(t("Next"));
    m_next->setAccessibleName(t("Next"));
    // The sign is written even before an empty note; refreshContent() hides the whole box in that
    // case.
    m_note->setText(QStringLiteral("⚠ ") + t(yoga().note()));
    m_poseShown = nullptr; // the pose's texts are drawn again in the new language
    if (m_poseView) {
        // deleteLater() waits for the event loop, so the old view is hidden at once and does not
        // show beside its replacement.
        m_poseView->hide();
        m_poseView->deleteLater();
        m_poseView = nullptr;
    }
}

// Replaces the instructions only when another pose is due, as it is called at every refresh and
// building the rows each time would be costly.
void YogaPlayer::rebuildPose()
{
    const Json* pose = yoga().shownPose();
    // Poses are compared by address, not by content. The second half matters after a language
    // change: m_poseShown is then null and the view gone, so a pose is built again, while with no
    // pose to show the function returns here.
    if (pose == m_poseShown && (m_poseView || !pose))
        return;
    m_poseShown = pose;
    if (m_poseView) {
        m_poseView->hide();
        m_poseView->deleteLater();
        m_poseView = nullptr;
    }
    // With no pose the old view has been removed and the slot stays empty.
    if (!pose)
        return;
    const HudTheme& theme = hudTheme();
    m_poseView = new QWidget;
    auto* column = new QVBoxLayout(m_poseView);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(8);
    int n = 0;
    for (const QString& line : json::stringList(*pose, "steps")) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* number = new QLabel(QString::number(++n), m_poseView);
        // A square of 24 with the style's radius of 12 makes a round badge. It is aligned to the
        // top, so it stands beside the first line of a wrapped instruction.
        number->setFixedSize(24, 24);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(QStringLiteral("QLabel { border-radius: 12px; background: %1; color: %2; "
                                             "font-weight: 700; font-size: 12px; }")
                                  .arg(withAlpha(QColor(Green), 0.2).name(QColor::HexArgb), QColor(Green).name()));
        row->addWidget(number, 0, Qt::AlignTop);
        row->addWidget(label(t(line), theme.text.bodyMedium, QColor(), m_poseView), 1);
        column->addLayout(row);
    }
    const QString caution = json::text(*pose, "caution");
    if (!caution.isEmpty())
        column->addWidget(label(QStringLiteral("⚠ ") + t(caution), theme.text.bodySmall, QColor(Amber), m_poseView));
    m_poseSlot->addWidget(m_poseView);
}

void YogaPlayer::refreshContent()
{
    const YogaSession& s = yoga();
    const StepRunner& r = s.runner();
    const PracticeStep* step = r.currentStep();
    if (!step)
        return;
    // The note is read on the first step; after it its place stays, so the pose and its ring hold still.
    if (s.note().isEmpty())
        m_noteBox->hide();
    else
        showReserved(m_noteBox, r.stepIndex() == 0);
    // stepIndex() counts from 0, so the first of 12 steps reads "1 / 12".
    m_stepLine->setText(t("Step") + QLatin1Char(' ') + QString::number(r.stepIndex() + 1) + QStringLiteral(" / ") +
                        QString::number(r.steps().size()));
    const QString heading = step->rest ? t("Change pose") : t(step->label) + sideSuffix(*step);
    // A new step is said once, wherever the focus is: the eye sees the heading change, a reader hears it.
    if (heading != m_heading->text() || r.stepIndex() != m_saidStep) {
        // Either condition is enough. The index catches two steps in a row with the same heading,
        // and the text catches a heading that changes within a step, as after a change of
        // language.
        m_saidStep = r.stepIndex();
        a11y::announce(this, heading);
    }
    // Set after the comparison above, which needs the previous heading still in the label.
    m_heading->setText(heading);
    // Only a rest names what comes next. During a pose, or when no pose follows, the pointer is
    // null and the line is hidden.
    const PracticeStep* coming = step->rest ? s.nextPoseStep() : nullptr;
    m_nextLine->setVisible(coming != nullptr);
    if (coming)
        m_nextLine->setText(t("Next") + QStringLiteral(": ") + t(coming->label) + sideSuffix(*coming));
    // A rest, a step without a pose and a pose without this entry all give an empty string, which
    // hides the line.
    const QString sanskrit = !step->rest && step->pose ? json::text(*step->pose, "sanskrit") : QString();
    m_sanskrit->setVisible(!sanskrit.isEmpty());
    m_sanskrit->setText(sanskrit);
    m_ring->setValue(s.stepRing());
    m_ring->setText(practiceClock(r.stepLeftMs()));
    // Returns early while the pose is the same, so it adds little to an ordinary tick.
    rebuildPose();
    m_progress->setValue(r.progress());
    m_time->setText(s.progressText());
    // The buttons follow the session at every refresh, so a step reached by the clock enables or
    // disables them just as a click does.
    m_previous->setEnabled(s.canPrevious());
    m_next->setEnabled(s.canNext());
}

// --- meditation ---------------------------------------------------------------------------------------------

MeditationPlayer::MeditationPlayer(AppContext& ctx, Json meditation, int minutes, int bell, QWidget* parent)
    : PlayerPage(ctx,
                 std::make_unique<MeditationSession>(std::move(meditation), minutes, bell, *ctx.clock, ctx.cues,
                                                     ctx.practice->recorder()),
                 parent)
{
    const HudTheme& theme = hudTheme();
    auto* page = new ScrollPage(560);
    QVBoxLayout* column = page->column();
    column->setSpacing(14);
    column->addSpacing(24);
    m_ring = new PracticeRing(210, 44);
    column->addWidget(m_ring, 0, Qt::AlignHCenter);
    // Stays empty here; retranslateContent(), first called from setUp(), puts the instructions in.
    m_howSlot = new QVBoxLayout;
    column->addLayout(m_howSlot);
    m_bell = label(QString(), theme.text.bodySmall, QColor::fromRgba(theme.palette.muted));
    m_bell->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_bell);
    auto* bar = new QWidget;
    auto* controls = new QHBoxLayout(bar);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(12);
    controls->addStretch(1);
    controls->addWidget(makePauseButton(bar));
    controls->addWidget(makeStopButton(true, bar));
    controls->addStretch(1);
    setUp(withControlsBelow(page, bar, 560));
}

// The cast relies on the constructor, which hands a MeditationSession to the base page.
MeditationSession& MeditationPlayer::meditation() const
{
    return static_cast<MeditationSession&>(session());
}

// Builds the whole list of instructions anew for each language instead of keeping its labels. They
// do not change during the practice, so refreshContent() leaves them alone.
void MeditationPlayer::retranslateContent()
{
    const HudTheme& theme = hudTheme();
    if (m_how) {
        // Hidden now because the deletion waits for the event loop; otherwise the old and new
        // lists could be seen together for a moment.
        m_how->hide();
        m_how->deleteLater();
    }
    m_how = new QWidget;
    auto* column = new QVBoxLayout(m_how);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const QString& line : json::stringList(meditation().subject(), "how")) {
        auto* l = label(QStringLiteral("• ") + t(line), theme.text.bodyMedium, QColor(), m_how);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(l);
    }
    const QString caution = json::text(meditation().subject(), "caution");
    if (!caution.isEmpty()) {
        auto* l = label(QStringLiteral("⚠ ") + t(caution), theme.text.bodySmall, QColor(Amber), m_how);
        l->setObjectName(QStringLiteral("caution"));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(l);
    }
    m_howSlot->addWidget(m_how);
    const int bell = meditation().bell();
    // An interval of 0 means no line at all. With 10 it reads "A soft cue every 10 min."
    m_bell->setVisible(bell > 0);
    m_bell->setText(tf("A soft cue every {n} min.", {{QStringLiteral("n"), QString::number(bell)}}));
}

void MeditationPlayer::refreshContent()
{
    const MeditationSession& s = meditation();
    const StepRunner& r = s.runner();
    // The ring empties as time passes: after 150000 of 600000 ms it stands at 1 - 0.25 = 0.75. The
    // conversion to double avoids an integer division, and a total of 0 gives an empty ring
    // instead of a division by zero.
    m_ring->setValue(r.totalMs() > 0 ? 1 - double(r.elapsedMs()) / double(r.totalMs()) : 0);
    m_ring->setText(s.leftText());
}
