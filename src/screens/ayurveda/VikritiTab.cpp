/*
 * Asks how often each sign occurred, scores the answers and shows the result with the checks saved
 * earlier. A click goes through choose() into AyurStore, and refresh() then reads the store back
 * and redraws the chips, the count, the result and the history, so the widgets hold no answers of
 * their own. rebuild() makes the fixed part of the page and two slots, and refresh() fills them;
 * it therefore has to run after the widgets exist. The saved constitution comes from the
 * preferences instead, and is read on each build and each showing.
 */
#include "screens/ayurveda/VikritiTab.h"

#include "context/AppContext.h"
#include "engine/ayurveda/AyurvedaDisplay.h"
#include "i18n/I18n.h"
#include "store/AyurStore.h"
#include "store/PrakritiAnswers.h"
#include "widgets/Access.h"
#include "widgets/Icons.h"
#include "widgets/ProgressRow.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ayurui;

VikritiTab::VikritiTab(AppContext& ctx, AyurSource& source, QWidget* parent)
    : AyurTab(ctx, source, parent)
{
    // Connected before any widget exists; until the first build has made the count label,
    // refresh() returns at once.
    connect(m_ctx.ayur, &AyurStore::changed, this, &VikritiTab::refresh);
    readPrimary();
    rebuild();
}

void VikritiTab::showEvent(QShowEvent* event)
{
    AyurTab::showEvent(event);
    // A quiz answered meanwhile shows here when the tab is opened again.
    const auto before = m_primary;
    // The change signal connected in the constructor comes from the store of answers, not from the
    // preferences, so a new constitution is found by reading again and comparing. The page is
    // redrawn only if it differs.
    readPrimary();
    if (m_primary != before)
        refresh();
}

void VikritiTab::readPrimary()
{
    // Without preferences there is no primary, the same state as when no quiz result is saved: the
    // result is then worked out without a constitution and its line stays hidden.
    m_primary = m_ctx.prefs ? prakritiAnswers::savedPrimary(doc(), *m_ctx.prefs) : std::nullopt;
}

void VikritiTab::rebuild()
{
    const Ayurveda& ay = doc();
    // The saved primary is worked out with the document's help, so a build for another document
    // reads it again.
    readPrimary();
    m_page->clear();
    m_signs.clear();
    m_page->add(noteBox(QStringLiteral("⚠️ ") + ay.disclaimer()));

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(
        bodyText(t("Prakriti is who you are; Vikriti is how you are now. Answer for the last two weeks."), body));
    // This line and the count below start empty; refresh() writes their text at the end of the
    // build and after each change.
    m_prakritiLine = boldText(QString(), QColor(), body);
    column->addWidget(m_prakritiLine);
    m_count = smallText(QString(), QColor(), body);
    column->addWidget(m_count);
    const std::vector<Json> freq = ay.vikritiFreq();
    // The signs are shown in the order mixedSigns gives, which is also the order of m_signs and of
    // the indexes segments() takes. Answers are matched by sign id, so the order has no effect on
    // them.
    for (const Json& sign : mixedSigns(ay.vikritiSigns())) {
        SignRow row{json::text(sign, "id"), {}};
        column->addWidget(styled(json::text(sign, "label"), hudTheme().text.bodyMedium, QColor(), 600, body));
        auto* segments = new QWidget(body);
        auto* line = new QHBoxLayout(segments);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        for (const Json& f : freq) {
            const qint64 v = json::integer(f, "v", 0);
            auto* chip = new WrapChip(json::text(f, "label"), true, segments);
            // Every sign offers the same answers: the name says which sign the answer is for.
            chip->setAccessibleName(json::text(f, "label") + QStringLiteral(" · ") + json::text(sign, "label"));
            // The click handler outlives this pass of the loop, and row is moved into m_signs
            // below, so the handler keeps its own copy of the id.
            const QString id = row.id;
            connect(chip, &WrapChip::clicked, this, [this, id, v] { choose(id, v); });
            line->addWidget(chip, 1);
            row.segments.emplace_back(v, chip);
        }
        column->addWidget(segments);
        // The chips were made with segments as their parent, so the direct children are exactly
        // the answers to this one sign.
        a11y::setChoiceGroup(segments->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly));
        m_signs.push_back(std::move(row));
    }
    m_page->add(new SectionCard(t("Vikriti — your state right now"), body, nullptr, QStringLiteral("thermostat")));
    // Both slots have to be on hand before refresh() runs, since it sets their content without
    // checking for null.
    m_result = new Slot;
    m_page->add(m_result);
    m_history = new Slot;
    m_page->add(m_history);
    refresh();
    // A result there before the tab is built (the saved signs) is read on the page, not said.
    m_saidLine = m_resultLine;
}

// Brings the whole page in line with the store, whoever changed it. It only works out the result
// line and says nothing; choose() decides whether to announce it, so a change from elsewhere is
// drawn silently.
void VikritiTab::refresh()
{
    if (!m_count)
        return;
    const Ayurveda& ay = doc();
    const AyurStore& store = *m_ctx.ayur;
    for (const SignRow& row : m_signs) {
        const auto it = store.signs().constFind(row.id);
        // A sign without an answer leaves all its chips unchecked, which is how a cleared answer
        // disappears from the row.
        for (const auto& [v, chip] : row.segments)
            chip->setChecked(it != store.signs().constEnd() && *it == v);
    }
    if (m_primary) {
        QStringList names;
        for (const QString& d : *m_primary)
            names << doshaDisplayName(ay, d);
        m_prakritiLine->setText(t("Your Prakriti") + QStringLiteral(": ") + names.join(QStringLiteral(" – ")));
    }
    m_prakritiLine->setVisible(m_primary.has_value());

    const std::optional<Json> result = ay.vikriti(store.signs(), m_primary);
    // Only answers to this document's signs count; answers kept from another version of it do not.
    const qint64 answered = result ? json::integer(*result, "answered", 0) : 0;
    m_count->setText(QString::number(answered) + QStringLiteral(" / ") + QString::number(ay.vikritiSigns().size()) +
                     QLatin1Char(' ') + t("answered"));
    // Cleared before resultOf() runs, because that call stores the new button here. With no result
    // the pointer stays null and does not refer to the button of the view being replaced.
    m_save = nullptr;
    m_result->set(result ? resultOf(*result) : nullptr);
    m_resultLine.clear();
    // A partial result is already shown on the page, but its line stays empty until every sign is
    // answered: with 12 signs, 11 answers give a view and no line, the twelfth gives the line. If
    // no dosha is raised, the note serves as the line.
    if (result && answered >= qint64(ay.vikritiSigns().size())) {
        const Json& main = result->at("main");
        m_resultLine = main.is_string()
                           ? t("Raised now") + QStringLiteral(": ") + doshaDisplayName(ay, json::toQString(main))
                           : json::text(*result, "note");
    }
    m_history->set(store.history().empty() ? nullptr : historyOf());
}

void VikritiTab::choose(const QString& signId, qint64 value)
{
    const auto& signs = m_ctx.ayur->signs();
    const auto it = signs.constFind(signId);
    // Worked out before setSign() is called, as the store's answers change there. With 2 stored,
    // choosing 2 sends no value and clears the answer, while choosing 3 replaces it.
    const bool again = it != signs.constEnd() && *it == value;
    watchSave(m_ctx, this, m_ctx.ayur->setSign(signId, again ? std::nullopt : std::optional<qint64>(value)));
    // Called directly so that m_resultLine is up to date for the comparison below, whether or not
    // the store has signalled the change by now.
    refresh();
    // The result is said once, when the last sign completes it and whenever an answer changes it.
    if (m_resultLine != m_saidLine) {
        // An emptied line is remembered too, though not spoken. Clearing one answer and giving it
        // again therefore announces the result once more, even if the words are the same.
        m_saidLine = m_resultLine;
        if (!m_saidLine.isEmpty())
            a11y::announce(this, m_saidLine);
    }
}

void VikritiTab::saveToday()
{
    // The result is worked out again from the stored answers, not taken from the widgets. Without
    // one, nothing is saved; a partial result is saved as it stands.
    const std::optional<Json> result = doc().vikriti(m_ctx.ayur->signs(), m_primary);
    if (!result)
        return;
    const Json& main = result->at("main");
    // The handler runs when the save has finished and needs just the context for its message, so
    // it captures that pointer and not the tab.
    AppContext* app = &m_ctx;
    QCoro::connect(
        m_ctx.ayur->saveVikriti(istToday(m_ctx), result->at("pct"),
                                main.is_string() ? std::optional<QString>(json::toQString(main)) : std::nullopt),
        this, [app](bool saved) {
            if (saved)
                toast(*app, t("Today's result saved."));
            else
                sayIfNotSaved(*app, false);
        });
}

// Builds a new card for each refresh and leaves its button in m_save. The bars and the note are
// there for every result; the advice on what to eat, avoid and do needs a raised dosha, that is, a
// main that is a string.
QWidget* VikritiTab::resultOf(const Json& result)
{
    const Ayurveda& ay = doc();
    const bool hi = ay.lang() == QLatin1String("hi");
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const QString& dosha : doshaNames()) {
        const QColor colour = argb(ay.doshaArgb(dosha));
        // The temporary UTF-8 bytes live until the end of this statement, long enough for the
        // lookup. A missing share counts as 0; a share of 45 fills 0.45 of the bar below.
        const qint64 pct = json::integer(result.at("pct"), dosha.toUtf8().constData(), 0);
        const Json* level = json::member(result.at("levels"), dosha);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        TextLabel* name = boldText(hi ? ay.hiName(dosha) : dosha, colour, body);
        name->setMaxLines(1);
        name->setMinimumWidth(56);
        row->addWidget(name, 0, Qt::AlignVCenter);
        row->addWidget(new ProgressRow(double(pct) / 100.0, colour, 8, body), 1, Qt::AlignVCenter);
        // The figure and its level read as one: on one line at their own width, the bar takes what is left.
        TextLabel* figure =
            smallText(QString::number(pct) + QStringLiteral("% · ") + (level ? json::text(*level, "label") : QString()),
                      QColor(), body);
        figure->setObjectName(QStringLiteral("level"));
        figure->setMaxLines(1);
        row->addWidget(figure, 0, Qt::AlignVCenter);
        column->addLayout(row);
    }
    const Json& main = result.at("main");
    if (main.is_string()) {
        const QString dosha = json::toQString(main);
        column->addWidget(styled(t("Raised now") + QStringLiteral(": ") + doshaDisplayName(ay, dosha),
                                 hudTheme().text.titleMedium, argb(ay.doshaArgb(dosha)), 800, body));
    }
    column->addWidget(bodyText(json::text(result, "note"), body));
    if (main.is_string()) {
        column->addWidget(bodyText(t("Pacify with") + QStringLiteral(": ") + json::text(result, "pacify"), body));
        column->addWidget(smallText(QStringLiteral("✅ ") + json::text(result, "eat"), QColor(), body));
        column->addWidget(smallText(QStringLiteral("⛔ ") + json::text(result, "avoid"), QColor(), body));
        column->addWidget(smallText(QStringLiteral("🧘 ") + json::text(result, "do"), QColor(), body));
    }
    // Care advice does not depend on a raised dosha: it appears whenever the result holds a value
    // that is not null.
    if (const Json* care = json::member(result, "care"); care && !care->is_null())
        column->addWidget(smallText(json::textForm(*care), QColor(Amber), body));
    m_save = new QPushButton(t("Save today's result"), body);
    m_save->setObjectName(QStringLiteral("saveVikriti"));
    m_save->setIcon(icon(QStringLiteral("save"), QColor::fromRgba(hudTheme().palette.onAccent), 18));
    m_save->setCursor(Qt::PointingHandCursor);
    connect(m_save, &QPushButton::clicked, this, &VikritiTab::saveToday);
    column->addWidget(m_save, 0, Qt::AlignLeft);
    return new SectionCard(t("Your Vikriti"), body, nullptr, QStringLiteral("insights"));
}

// Lays out the store's history in its own order and refills m_historyRows along the way: in each
// row the date label comes first, then one label per dosha in the order of doshaNames().
QWidget* VikritiTab::historyOf()
{
    const Ayurveda& ay = doc();
    m_historyRows.clear();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const Json& entry : m_ctx.ayur->history()) {
        QList<TextLabel*> labels;
        labels << smallText(niceDay(json::text(entry, "date")), QColor::fromRgba(hudTheme().palette.muted), body);
        column->addWidget(labels.back());
        const Json* mainValue = json::member(entry, "main");
        const QString main = mainValue && mainValue->is_string() ? json::toQString(*mainValue) : QString();
        const Json& pct = json::object(entry, "pct");
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (const QString& dosha : doshaNames()) {
            // A share missing from a saved check is shown as a dash, so that it is not taken for a
            // real 0.
            const Json* v = json::member(pct, dosha);
            TextLabel* cell =
                styled(doshaDisplayName(ay, dosha) + QLatin1Char(' ') + (v ? json::textForm(*v) : QStringLiteral("—")) +
                           QLatin1Char('%'),
                       hudTheme().text.bodyMedium, argb(ay.doshaArgb(dosha)), dosha == main ? 800 : 400, body);
            row->addWidget(cell, 1);
            labels << cell;
        }
        column->addLayout(row);
        m_historyRows << labels;
    }
    return new SectionCard(t("Your saved checks"), body, nullptr, QStringLiteral("history"));
}

QStringList VikritiTab::shownSigns() const
{
    QStringList out;
    for (const SignRow& row : m_signs)
        out << row.id;
    return out;
}

QList<WrapChip*> VikritiTab::segments(int index) const
{
    QList<WrapChip*> out;
    // The sign check comes first, as a negative index turned into size_t would become a huge
    // number. An index out of range gives an empty list.
    if (index >= 0 && size_t(index) < m_signs.size())
        for (const auto& [v, chip] : m_signs[size_t(index)].segments)
            out << chip;
    return out;
}

QWidget* VikritiTab::resultView() const
{
    return m_result ? m_result->content() : nullptr;
}

QWidget* VikritiTab::historyView() const
{
    return m_history ? m_history->content() : nullptr;
}
