/*
 * Runs a constitution quiz and a symptom checker on one tab and turns the answers into a result
 * card. Two pieces of state drive it: the answer map, loaded from preferences and written back on
 * a change, and the set of ticked symptoms, held in memory. rebuild() creates the rows in view and
 * queues the remaining rows, the checker and place() as later steps. Anything that needs the whole
 * page calls finishBuild() first, which drains those steps. After that, each answer or tick
 * updates its state and then replaces the matching slot's content with a newly built view.
 */
#include "screens/ayurveda/PrakritiTab.h"

#include "context/AppContext.h"
#include "engine/ayurveda/AyurvedaDisplay.h"
#include "i18n/I18n.h"
#include "screens/ayurveda/ReferencePages.h"
#include "store/PrakritiAnswers.h"
#include "widgets/Access.h"
#include "widgets/BoxDecoration.h"
#include "widgets/DecoratedBox.h"
#include "widgets/FlowLayout.h"
#include "widgets/HudPanel.h"
#include "widgets/ProgressRow.h"
#include "widgets/SectionCard.h"
#include "widgets/StepQueue.h"
#include "widgets/TextLabel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <algorithm>

using namespace ayurui;

namespace {

// Moves the chips into a new box that wraps them over as many lines as the width needs. The chips
// may come without a parent: setParent() gives them to the box, which then deletes them with
// itself.
QWidget* flowOf(const QList<WrapChip*>& chips, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* flow = new FlowLayout(box, 8, 8, FlowLayout::Narrowed::Wrap);
    for (WrapChip* chip : chips) {
        chip->setParent(box);
        flow->addWidget(chip);
    }
    return box;
}

// Stacks the widgets in a glowing panel in list order. Items are made without a parent by the
// callers, and the panel owns them from here on.
QWidget* panelOf(const QList<QWidget*>& items, qreal glow, QWidget* parent)
{
    auto* panel = new HudPanel(glow, std::nullopt, parent);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    for (QWidget* w : items) {
        w->setParent(panel);
        column->addWidget(w);
    }
    return panel;
}

// A primary dosha's card, tinted with its colour.
QWidget* doshaCard(const Ayurveda& ay, const QString& dosha, QWidget* parent)
{
    // at() demands that the key exists, so the caller has to pass a name the document holds;
    // PrakritiResult filters with isDosha() first.
    const Json& d = ay.doshas().at(dosha.toStdString());
    const QColor colour = argb(ay.doshaArgb(dosha));
    auto* card = new DecoratedBox(parent);
    BoxDecoration deco;
    deco.fill = withAlpha(colour, 0.12);
    deco.radius = 12;
    card->setDecoration(deco);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    column->addWidget(boldText(json::text(d, "name") + QStringLiteral(" · ") + json::text(d, "element"), colour, card));
    // Each pair is a heading to translate and the document key its text is read from, shown in
    // this order.
    const std::pair<const char*, const char*> lines[] = {{"Qualities", "qualities"},
                                                         {"When balanced", "balanced"},
                                                         {"When aggravated", "aggravated"},
                                                         {"Pacify with", "pacify"}};
    for (const auto& [heading, key] : lines)
        column->addWidget(smallText(t(heading) + QStringLiteral(": ") + json::text(d, key), QColor(), card));
    return card;
}

} // namespace

// The view is fixed once built: nothing here updates it, so a changed answer needs a new instance.
// The source must hold a document by now, as it is dereferenced at once. `result` is read during
// construction and not kept.
PrakritiResult::PrakritiResult(AppContext& ctx, AyurSource& source, const Json& result, bool complete, QWidget* parent)
    : QWidget(parent)
{
    const Ayurveda& ay = *source.doc();
    const QDate today = localToday(ctx);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The note doubles as the sign of an unfinished quiz: showsNote() tests this pointer, and the
    // tab announces no title while it is set.
    if (!complete) {
        m_note = smallText(t("Answer every question for the most accurate result."), QColor(), body);
        column->addWidget(m_note);
    }
    const bool hi = ay.lang() == QLatin1String("hi");
    for (const QString& dosha : doshaNames()) {
        // A dosha without a percentage counts as 0. The label takes the whole number and the bar a
        // fraction, so 45 is shown as "45%" and fills 0.45 of the row.
        const qint64 pct = json::integer(result.at("pct"), dosha.toUtf8().constData(), 0);
        column->addWidget(bodyText(
            (hi ? ay.hiName(dosha) : dosha) + QLatin1Char(' ') + QString::number(pct) + QLatin1Char('%'), body));
        column->addWidget(new ProgressRow(double(pct) / 100.0, argb(ay.doshaArgb(dosha)), 8, body));
    }
    // Names that are not doshas are skipped, because doshaCard() looks its argument up as a
    // required key.
    for (const QString& dosha : json::stringList(result, "primary"))
        if (isDosha(dosha))
            column->addWidget(doshaCard(ay, dosha, body));

    // The daily card depends on both the dominant dosha and today's date, so the same answers can
    // give another card on another day.
    const Json card = ay.dailyCard(json::str(result, "dominant"), today);
    QString head = QStringLiteral("🍲 ") + t("Today's card") + QStringLiteral(" — ") + json::text(card, "season");
    if (json::isTrue(card, "season_flare"))
        head += QStringLiteral(" 🔥");
    column->addWidget(panelOf(
        {boldText(head), smallText(QStringLiteral("✅ ") + t("Eat") + QStringLiteral(": ") + json::text(card, "eat")),
         smallText(QStringLiteral("⛔ ") + t("Avoid") + QStringLiteral(": ") + json::text(card, "avoid")),
         smallText(QStringLiteral("🧘 ") + t("Do") + QStringLiteral(": ") + json::text(card, "do"))},
        0.2, body));

    column->addWidget(boldText(t("Conditions your constitution tends toward"), QColor(), body));
    const Json ritu = ay.currentRitu(today);
    // The conditions come from the primary doshas together with those the current season raises,
    // so this list too can change with the date.
    const Json prone = ay.proneDiseases(json::stringList(result, "primary"), json::stringList(ritu, "rise"));
    AppContext* app = &ctx;
    // The click handler holds a QPointer, which turns null if the source is destroyed;
    // openDisease() then opens nothing instead of using a dead object.
    QPointer<AyurSource> src(&source);
    // The list stops at maxProne, so 20 conditions would give 14 chips, taken from the front in
    // the order received.
    for (size_t i = 0; i < prone.size() && i < size_t(maxProne); ++i) {
        const Json& c = prone[i];
        const QString slug = json::str(c, "slug");
        auto* chip =
            new WrapChip((json::isTrue(c, "flare") ? QStringLiteral("🔥 ") : QString()) + json::text(c, "name"), false);
        connect(chip, &WrapChip::clicked, this, [app, src, slug] { openDisease(*app, src, slug); });
        m_prone << chip;
    }
    column->addWidget(flowOf(m_prone, body));
    a11y::setChoiceGroup(m_prone, a11y::Choice::Many);

    m_title = t("Your constitution") + QStringLiteral(": ") + json::text(result, "type_name");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(m_title, body, nullptr, QStringLiteral("spa"), this));
}

// ---------------------------------------------------------------------------------------------------------

PrakritiTab::PrakritiTab(AppContext& ctx, AyurSource& source, QWidget* parent)
    : AyurTab(ctx, source, parent)
    , m_steps(new StepQueue(this))
{
    // The saved answers are read once; they replace nothing typed yet, as the tab has just been made.
    if (m_ctx.prefs) {
        // Without preferences the map starts empty and answer() skips saving, so the quiz still
        // works for as long as the tab lives.
        prakritiAnswers::Saved saved = prakritiAnswers::read(*m_ctx.prefs);
        m_answers = std::move(saved.answers);
        m_unreadable = std::move(saved.unreadable);
    }
    // Runs after the answers are in place, since the chips take their checked state from them. It
    // is called here because a base class constructor could not reach this override.
    rebuild();
}

int PrakritiTab::rowsInView() const
{
    // A question takes at least its bold line and a row of chips with their gaps (70), and the app bar and the
    // sub-tabs take the top of the window: this many fill the rest whatever its width, so the rows built later
    // all start below the first frame.
    constexpr int leastRowHeight = 68;
    constexpr int chrome = 106;
    // The floor of 480 covers a window that has not got its real size yet. Division rounds down
    // and one row is added for a partly visible one: at 480, (480 - 106) / 68 is 5, giving 6 rows.
    const int height = std::max(window()->height(), 480);
    return (height - chrome) / leastRowHeight + 1;
}

// Starts the page over from the document while keeping m_answers and m_ticked, so answers and
// ticks reappear on the new chips. The lists of rows and chips are emptied with the page because
// they point at widgets on it.
void PrakritiTab::rebuild()
{
    const Ayurveda& ay = doc();
    // Steps still queued hold raw pointers to the previous quiz box and column, so they have to go
    // before the page is cleared.
    m_steps->clear();
    m_page->clear();
    m_rows.clear();
    m_symptoms.clear();
    m_conditionChips.clear();
    // Set before refreshQuiz() below, which then updates only the chips and the count and leaves
    // the result slot empty until place().
    m_building = true;
    const QDate today = localToday(m_ctx);

    m_page->add(disclaimerBox(ay));
    const Json ritu = ay.currentRitu(today);
    m_page->add(panelOf({bodyText(QStringLiteral("🌦️ ") + t("This season") + QStringLiteral(": ") +
                                  json::text(ritu, "season") + QStringLiteral(" — ") + json::text(ritu, "care"))},
                        0.2, nullptr));

    auto* quiz = new QWidget;
    auto* column = new QVBoxLayout(quiz);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_count = smallText(QString(), QColor(), quiz);
    column->addWidget(m_count);
    m_page->add(new SectionCard(t("Find your Prakriti (constitution)"), quiz, nullptr, QStringLiteral("quiz")));
    m_result = new Slot;
    m_page->add(m_result);

    // What the first frame shows is built now; the questions below it and the symptom checker are built hidden in
    // the turns after it and shown together, so the page changes once and nothing in view moves meanwhile.
    const size_t first = std::min(ay.questions().size(), size_t(rowsInView()));
    for (size_t i = 0; i < ay.questions().size(); ++i) {
        if (i < first) {
            addQuestion(ay.questions()[i], quiz, column, false);
            continue;
        }
        // The step keeps the index and asks for the document again when it runs, so it holds no
        // reference into the question list. Steps are queued in document order, which keeps m_rows
        // in that order for optionChips().
        m_steps->add([this, i, quiz, column] { addQuestion(doc().questions()[i], quiz, column, true); });
    }
    // The checker must come before place(), which shows m_checker and fills m_symptomResult; both
    // are assigned in addChecker().
    m_steps->add([this] { addChecker(); });
    m_steps->add([this] { place(); });
    refreshQuiz();
}

// Appends one question with its chips, checked from m_answers, and records it in m_rows. Each
// option is an array with the dosha at 0 and the label at 1. A hidden row goes into the layout
// right away but stays out of sight until place() shows it.
void PrakritiTab::addQuestion(const Json& q, QWidget* quiz, QVBoxLayout* column, bool hidden)
{
    QuestionRow row{json::text(q, "id"), {}, {}};
    auto* label = boldText(json::text(q, "q"), QColor(), quiz);
    QList<WrapChip*> chips;
    const auto it = m_answers.constFind(row.id);
    for (const Json& opt : q.at("opts")) {
        const QString dosha = json::toQString(opt.at(0));
        auto* chip = new WrapChip(json::textForm(opt.at(1)), true);
        // Every question offers the same answers: the name says which question the answer is for.
        chip->setAccessibleName(json::textForm(opt.at(1)) + QStringLiteral(" · ") + json::text(q, "q"));
        chip->setChecked(it != m_answers.constEnd() && *it == dosha);
        // The handler needs its own copy of the id, as `row` is moved into m_rows at the end of
        // this method.
        const QString id = row.id;
        connect(chip, &WrapChip::clicked, this, [this, id, dosha] { answer(id, dosha); });
        row.chips.emplace_back(dosha, chip);
        chips << chip;
    }
    QWidget* flow = flowOf(chips, quiz);
    a11y::setChoiceGroup(chips);
    // An explicit hide() keeps both widgets hidden even when their parent is shown; `later`
    // remembers what place() has to show.
    if (hidden) {
        label->hide();
        flow->hide();
        row.later = {label, flow};
    }
    column->addWidget(label);
    column->addWidget(flow);
    m_rows.push_back(std::move(row));
}

void PrakritiTab::addChecker()
{
    auto* checker = new QWidget;
    auto* checkColumn = new QVBoxLayout(checker);
    checkColumn->setContentsMargins(0, 0, 0, 0);
    checkColumn->setSpacing(10);
    checkColumn->addWidget(
        smallText(t("Tick what you feel — see which dosha is out of balance and the conditions it points to."),
                  QColor(), checker));
    QList<WrapChip*> chips;
    for (const Json& s : doc().symptoms()) {
        const QString id = json::text(s, "id");
        auto* chip = new WrapChip(json::text(s, "label"), true);
        // Ticks outlive a rebuild in m_ticked, so new chips pick them up here.
        chip->setChecked(m_ticked.contains(id));
        connect(chip, &WrapChip::clicked, this, [this, id](bool on) { tickSymptom(id, on); });
        m_symptoms.emplace_back(id, chip);
        chips << chip;
    }
    checkColumn->addWidget(flowOf(chips, checker));
    a11y::setChoiceGroup(chips, a11y::Choice::Many);
    m_symptomResult = new Slot(checker);
    checkColumn->addWidget(m_symptomResult);
    m_checker = new SectionCard(t("Symptom checker"), checker, nullptr, QStringLiteral("checklist"));
    m_checker->hide();
    m_page->add(m_checker);
}

// The last queued step: reveals what was built hidden, then fills the result and the symptom view.
void PrakritiTab::place()
{
    // Has to come first. refreshQuiz() would otherwise stop before making the result, and result()
    // would call finishBuild() and wait for the very step that is running.
    m_building = false;
    for (QuestionRow& row : m_rows)
        for (QWidget* w : std::exchange(row.later, {}))
            w->show();
    m_checker->show();
    refreshQuiz();
    refreshSymptoms();
    // Laid out at once, as the page is after every change: whatever scrolls to a row or measures the page right
    // after this sees it in place. Each level passes its change to the one above as it lays itself out.
    for (QWidget* w = m_count->parentWidget(); w && w != m_page; w = w->parentWidget())
        QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
    // A result there before the tab is built (the saved answers) is read on the page, not said.
    const PrakritiResult* shown = result();
    m_saidTitle = shown && !shown->showsNote() ? shown->title() : QString();
}

// Runs the queued steps now instead of in later turns. The loop ends because rebuild() queues
// place() last and place() clears m_building; once the page is built this returns at once.
void PrakritiTab::finishBuild() const
{
    while (m_building)
        m_steps->runSome();
}

void PrakritiTab::answer(const QString& questionId, const QString& dosha)
{
    finishBuild();
    // Compared before the insert, which would hide the difference. The contains() test matters for
    // an empty dosha: value() also gives an empty string for a missing key, so the first such
    // answer would look unchanged.
    const bool changed = m_answers.value(questionId) != dosha || !m_answers.contains(questionId);
    m_answers.insert(questionId, dosha);
    refreshQuiz();
    // The result is said once, when the last answer completes it and whenever an answer changes the type.
    const PrakritiResult* shown = result();
    const QString title = shown && !shown->showsNote() ? shown->title() : QString();
    if (title != m_saidTitle) {
        // Stored even when empty, so an incomplete result clears the remembered title without an
        // announcement.
        m_saidTitle = title;
        if (!title.isEmpty())
            a11y::announce(this, title);
    }
    // Tapping the chosen chip again still refreshes the chips above, which puts its check mark
    // back, but writes nothing.
    if (!changed || !m_ctx.prefs)
        return;
    // The unreadable stored value goes along with each save until the callback drops it.
    watchSave(m_ctx, this, prakritiAnswers::save(*m_ctx.prefs, m_answers, m_unreadable),
              [this] { m_unreadable.reset(); });
}

void PrakritiTab::tickSymptom(const QString& symptomId, bool on)
{
    finishBuild();
    if (on)
        m_ticked.insert(symptomId);
    else
        m_ticked.remove(symptomId);
    refreshSymptoms();
}

void PrakritiTab::refreshQuiz()
{
    const Ayurveda& ay = doc();
    for (const QuestionRow& row : m_rows) {
        // The map decides which chip is checked, not the click: an unanswered question gets none,
        // and a click's own toggling is overridden.
        const auto it = m_answers.constFind(row.id);
        for (const auto& [dosha, chip] : row.chips)
            chip->setChecked(it != m_answers.constEnd() && *it == dosha);
    }
    // m_answers may hold ids the document no longer asks about, so the count and the result use
    // the filtered map. With 8 questions and 7 known answers the label starts "7 / 8" and the
    // result carries its note; the eighth answer removes it.
    const QMap<QString, QString> counted = knownAnswers(ay, m_answers);
    const qsizetype questions = qsizetype(ay.questions().size());
    m_count->setText(QString::number(counted.size()) + QStringLiteral(" / ") + QString::number(questions) +
                     QLatin1Char(' ') + t("answered"));
    // The result stands below the questions: it is made when the rest of the page is shown.
    if (m_building)
        return;
    if (counted.isEmpty()) {
        m_result->set(nullptr);
        return;
    }
    m_result->set(new PrakritiResult(m_ctx, m_source, ay.prakriti(counted), counted.size() >= questions));
}

// Syncs the chips with m_ticked and rebuilds the symptom view. Ids are gathered by walking
// m_symptoms, so the order of ticking has no effect and a ticked id without a chip is left out.
void PrakritiTab::refreshSymptoms()
{
    QStringList ids; // in document order
    for (const auto& [id, chip] : m_symptoms) {
        chip->setChecked(m_ticked.contains(id));
        if (m_ticked.contains(id))
            ids << id;
    }
    // These chips belong to the view about to be replaced, and symptomView() appends to the list,
    // so it must be empty first. Without a check result the slot is emptied too.
    m_conditionChips.clear();
    const std::optional<Json> check = doc().symptomCheck(ids);
    m_symptomResult->set(check ? symptomView(*check) : nullptr);
}

// Builds the view for one check and fills m_conditionChips on the way. The dominant dosha must be
// a key of the document's doshas, as its entry is fetched with at().
QWidget* PrakritiTab::symptomView(const Json& check)
{
    const Ayurveda& ay = doc();
    const QString dominant = json::str(check, "dominant");
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);
    column->addWidget(boldText(t("Likely out of balance") + QStringLiteral(": ") + dominant + QStringLiteral(" (") +
                                   json::text(check.at("pct"), dominant.toUtf8().constData()) + QStringLiteral("%)"),
                               argb(ay.doshaArgb(dominant)), box));
    column->addWidget(bodyText(
        t("Pacify with") + QStringLiteral(": ") + json::text(ay.doshas().at(dominant.toStdString()), "pacify"), box));
    AppContext* app = &m_ctx;
    QPointer<AyurSource> src(&m_source);
    for (const Json& c : check.at("conditions")) {
        const QString slug = json::str(c, "slug");
        auto* chip = new WrapChip(json::text(c, "name"), false);
        connect(chip, &WrapChip::clicked, this, [app, src, slug] { openDisease(*app, src, slug); });
        m_conditionChips << chip;
    }
    column->addWidget(flowOf(m_conditionChips, box));
    a11y::setChoiceGroup(m_conditionChips, a11y::Choice::Many);
    return box;
}

// An index below 0 or past the last question gives an empty list.
QList<WrapChip*> PrakritiTab::optionChips(int index) const
{
    finishBuild();
    QList<WrapChip*> out;
    if (index >= 0 && size_t(index) < m_rows.size())
        for (const auto& [dosha, chip] : m_rows[size_t(index)].chips)
            out << chip;
    return out;
}

QList<WrapChip*> PrakritiTab::symptomChips() const
{
    finishBuild();
    QList<WrapChip*> out;
    for (const auto& [id, chip] : m_symptoms)
        out << chip;
    return out;
}

// Null while no known question has an answer, since refreshQuiz() then empties the slot and the
// cast passes null through.
PrakritiResult* PrakritiTab::result() const
{
    finishBuild();
    return qobject_cast<PrakritiResult*>(m_result->content());
}

QWidget* PrakritiTab::symptomResult() const
{
    finishBuild();
    return m_symptomResult->content();
}

QList<WrapChip*> PrakritiTab::symptomConditionChips() const
{
    finishBuild();
    return m_conditionChips;
}
