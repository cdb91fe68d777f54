/*
 * Builds the page for filling in an eight-fold examination, and the texts that sum a record up for
 * a list row or for sharing. The page keeps its state in m_r: rebuild makes the widgets from it,
 * and redraw brings the ticks, the date and the summary panel back in line with it. A chosen
 * finding or date goes through save, which stores the record and redraws; typed text goes to the
 * store directly, without a redraw. Rebuild has to run before redraw, which uses the pointers it
 * fills in. A change in the store only shows or hides the delete button and is not read back into
 * m_r.
 */
#include "screens/ayurveda/ExamEditor.h"

#include "context/AppContext.h"
#include "engine/ayurveda/AyurvedaDisplay.h"
#include "i18n/I18n.h"
#include "platform/Desktop.h"
#include "utils/DayKey.h"
#include "widgets/ClickArea.h"
#include "widgets/Common.h"
#include "widgets/HudPanel.h"
#include "widgets/IconLineEdit.h"
#include "widgets/Icons.h"
#include "widgets/PageList.h"
#include "widgets/Pickers.h"
#include "widgets/TextLabel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ayurui;

namespace {

// The panel of what the findings point to: the examined count, each dosha's count and the balanced count.
QWidget* summaryPanelFor(const Ayurveda& ay, const Json& summary)
{
    auto* panel = new HudPanel(0.25);
    panel->setObjectName(QStringLiteral("examSummary"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    column->addWidget(boldText(t("Signs point to") + QStringLiteral(" (") + json::text(summary, "examined") +
                                   QStringLiteral(" / ") + json::text(summary, "total") + QLatin1Char(')'),
                               QColor(), panel));
    // A dosha listed as leading is drawn at weight 800 and the others at 500; several can lead at
    // once.
    const QStringList leading = json::stringList(summary, "leading");
    auto* counts = new QHBoxLayout;
    counts->setSpacing(16);
    for (const QString& d : doshaNames()) {
        counts->addWidget(styled(
            doshaDisplayName(ay, d) + QStringLiteral(": ") + json::text(summary.at("counts"), d.toUtf8().constData()),
            hudTheme().text.bodyMedium, argb(ay.doshaArgb(d)), leading.contains(d) ? 800 : 500, panel));
    }
    counts->addStretch(1);
    column->addLayout(counts);
    column->addWidget(
        bodyText(ay.ashtavidhaBalanced() + QStringLiteral(": ") + json::text(summary, "balanced"), panel));
    return panel;
}

// A summary of no findings, of the shape the document's summary has, to measure the panel's place by.
Json emptySummary(const Ayurveda& ay)
{
    // Each dosha gets a zero, because the panel looks up a count for each of them. The texts then
    // match those of a real summary, and so does the room they take.
    Json counts = Json::object();
    for (const QString& d : doshaNames())
        counts[d.toStdString()] = 0;
    return Json{{"examined", 0},
                {"total", static_cast<qint64>(ay.ashtavidhaExams().size())},
                {"counts", counts},
                {"balanced", 0},
                {"leading", Json::array()}};
}

// Stored in a record's findings where a dosha would otherwise stand. Changing the text would leave
// saved records with a value that no row matches.
const QString balancedKey = QStringLiteral("balanced");

// Turns a stored finding into the words of its examination: "balanced" first, then the option with
// that dosha. A value that matches neither is returned as it is, so a record whose option has gone
// from the document still shows something.
QString findingLabel(const Ayurveda& ay, const Json& exam, const QString& finding)
{
    if (finding == balancedKey)
        return ay.ashtavidhaBalanced();
    for (const Json& opt : json::array(exam, "opts"))
        if (json::str(opt, "dosha") == finding)
            return json::text(opt, "label");
    return finding;
}

TextLabel* caption(const QString& s, QWidget* parent)
{
    return styled(s, hudTheme().text.labelMedium, QColor::fromRgba(hudTheme().palette.muted), 0, parent);
}

// Stacks the items in list order and makes the panel their parent, so they may be created without
// one and are deleted with the card.
QWidget* card(const QList<QWidget*>& items)
{
    auto* panel = new HudPanel(0.3);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    for (QWidget* w : items) {
        w->setParent(panel);
        column->addWidget(w);
    }
    return panel;
}

} // namespace

// Joins only the parts there are. With eight examinations, two findings and no date, the line
// starts at "2 / 8", and the leading doshas follow if the summary names any.
QString examSummaryLine(const Ayurveda& ay, const ExamRecord& record)
{
    QStringList parts;
    if (!record.date.isEmpty())
        parts << niceDay(record.date);
    parts << QString::number(record.findings.size()) + QStringLiteral(" / ") +
                 QString::number(ay.ashtavidhaExams().size());
    if (const auto summary = ay.ashtavidhaSummary(record.findings)) {
        QStringList names;
        for (const QString& d : json::stringList(*summary, "leading"))
            names << doshaDisplayName(ay, d);
        if (!names.isEmpty())
            parts << names.join(QStringLiteral(" – "));
    }
    return parts.join(QStringLiteral(" · "));
}

QString examShareText(const Ayurveda& ay, const ExamRecord& record)
{
    QStringList lines;
    QString first =
        t("Eight-fold examination") + QStringLiteral(" — ") + (record.person.isEmpty() ? t("Unnamed") : record.person);
    if (!record.date.isEmpty())
        first += QStringLiteral(" · ") + niceDay(record.date);
    lines << first;
    // Walks the document's examinations, not the record's map, so the lines keep the document's
    // order. An examination without a finding is skipped along with its remark, even if one was
    // typed.
    for (const Json& exam : ay.ashtavidhaExams()) {
        const QString key = json::text(exam, "key");
        const auto found = record.findings.constFind(key);
        if (found == record.findings.constEnd())
            continue;
        QString line =
            QStringLiteral("• ") + json::text(exam, "name") + QStringLiteral(": ") + findingLabel(ay, exam, *found);
        const QString remark = record.remarks.value(key);
        if (!remark.isEmpty())
            line += QStringLiteral(" (") + remark + QLatin1Char(')');
        lines << line;
    }
    if (const auto summary = ay.ashtavidhaSummary(record.findings)) {
        QStringList counts;
        for (const QString& d : doshaNames())
            counts << doshaDisplayName(ay, d) + QLatin1Char(' ') +
                          json::text(summary->at("counts"), d.toUtf8().constData());
        lines << t("Signs point to") + QStringLiteral(": ") + counts.join(QStringLiteral(", "));
    }
    if (const QString notes = record.notes.trimmed(); !notes.isEmpty())
        lines << notes;
    // The empty string gives a blank line between the record and the document's note.
    lines << QString() << ay.ashtavidhaNote();
    return lines.join(QLatin1Char('\n'));
}

// The dialog only reports the answer, through accept or reject; the removal itself is done by the
// page that opened it.
ConfirmDeleteDialog::ConfirmDeleteDialog(QWidget* parent)
    : HudDialog(parent)
{
    setWindowTitle(t("Delete this record?"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(18);
    column->addWidget(styled(t("Delete this record?"), hudTheme().text.titleLarge, QColor(), 0, this));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_back = new QPushButton(t("Back"), this);
    setHudRole(m_back, HudRole::Text);
    m_delete = new QPushButton(t("Delete"), this);
    setHudRole(m_delete, HudRole::Danger);
    row->addWidget(m_back);
    row->addWidget(m_delete);
    column->addLayout(row);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(320);
}

// ---------------------------------------------------------------------------------------------------------

ExamEditor::ExamEditor(AppContext& ctx, AyurSource* source, const ExamRecord& record, QWidget* parent)
    : AyurPage(ctx, source, parent)
    , m_r(ExamRecord::fromJson(record.toJson()))
{
    setObjectName(QStringLiteral("examEditor"));
    // The record may enter the store while the page is open, and the delete button has to appear
    // then.
    connect(m_ctx.ayur, &AyurStore::changed, this, &ExamEditor::updateActions);
    // The base constructor cannot reach this override, so the first build is started here.
    rebuild();
}

void ExamEditor::rebuild()
{
    const Ayurveda& ay = doc();
    setTitle(t("Eight-fold examination"));
    m_shareButton = makeIconButton(QStringLiteral("share"), t("Share"));
    m_shareButton->setObjectName(QStringLiteral("shareExam"));
    connect(m_shareButton, &QToolButton::clicked, this, &ExamEditor::share);
    m_deleteButton = makeIconButton(QStringLiteral("delete"), t("Delete"));
    m_deleteButton->setObjectName(QStringLiteral("deleteExam"));
    connect(m_deleteButton, &QToolButton::clicked, this, &ExamEditor::askToDelete);
    setActions({m_shareButton, m_deleteButton});
    updateActions();

    QList<QWidget*> items;
    m_person =
        new IconLineEdit(icon(QStringLiteral("person"), QColor::fromRgba(hudTheme().palette.muted), 20), m_r.person);
    m_person->setObjectName(QStringLiteral("person"));
    m_person->setPlaceholderText(t("Person"));
    // textEdited fires for typing only, not for text set by code. The record gets the trimmed name
    // while the field keeps what was typed, so a space between two words can still be entered.
    connect(m_person, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_r.person = text.trimmed();
        watchSave(m_ctx, this, m_ctx.ayur->upsertExam(m_r));
    });
    items << stack({caption(t("Person"), nullptr), m_person}, 4);

    auto* dateRow = new ClickArea;
    connect(dateRow, &ClickArea::tapped, this, [this] { pickDate(); });
    dateRow->setAccessibleName(t("Date"));
    auto* dateLine = new QHBoxLayout(dateRow);
    dateLine->setContentsMargins(0, 4, 0, 4);
    dateLine->setSpacing(12);
    auto* calendar = new QLabel(dateRow);
    calendar->setPixmap(iconPixmap(QStringLiteral("calendar_today"), QColor(Teal), 22, devicePixelRatioF()));
    calendar->setFixedSize(22, 22);
    dateLine->addWidget(calendar, 0, Qt::AlignVCenter);
    m_date = bodyText(niceDay(m_r.date), dateRow);
    dateLine->addWidget(stack({boldText(t("Date")), m_date}, 2, dateRow), 1);
    items << dateRow;

    // Left empty here; redraw puts a new panel in it each time.
    m_summary = new Slot;
    items << m_summary;

    // Redraw calls the rows through these pointers, so those of an earlier build must go before
    // new ones are added.
    m_remarks.clear();
    m_findings.clear();
    const bool hi = ay.lang() == QLatin1String("hi");
    for (const Json& exam : ay.ashtavidhaExams()) {
        const QString key = json::text(exam, "key");
        QList<QWidget*> parts;
        parts << styled(json::text(exam, "name"), hudTheme().text.titleMedium);
        parts << smallText(json::text(exam, "how"), QColor::fromRgba(hudTheme().palette.muted));
        std::vector<std::pair<QString, MarkRow*>> rows;
        // The references are good only within this pass of the loop, where addRow is used. The
        // click handler outlives it and therefore copies key and value.
        auto addRow = [&](const QString& value, const QString& label, const QColor& colour) {
            auto* row = new MarkRow(MarkRow::Mark::Radio, label, colour);
            connect(row, &MarkRow::clicked, this, [this, key, value] { choose(key, value); });
            rows.emplace_back(value, row);
            parts << row;
        };
        for (const Json& opt : json::array(exam, "opts")) {
            const QString dosha = json::text(opt, "dosha");
            addRow(dosha, (hi ? ay.hiName(dosha) : dosha) + QStringLiteral(": ") + json::text(opt, "label"),
                   argb(ay.doshaArgb(dosha)));
        }
        addRow(balancedKey, ay.ashtavidhaBalanced(), QColor());
        auto* remark = new QLineEdit(m_r.remarks.value(key));
        remark->setPlaceholderText(t("Remark"));
        remark->setAccessibleName(t("Remark"));
        // Remarks are kept by examination, apart from the finding, so taking a finding back leaves
        // its remark in the record. Clearing the field stores an empty text, which the shared text
        // leaves out.
        connect(remark, &QLineEdit::textEdited, this, [this, key](const QString& text) {
            m_r.remarks.insert(key, text);
            watchSave(m_ctx, this, m_ctx.ayur->upsertExam(m_r));
        });
        parts << remark;
        m_remarks.insert(key, remark);
        m_findings.insert(key, std::move(rows));
        items << card(parts);
    }

    m_notes = new QPlainTextEdit(m_r.notes);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setTabChangesFocus(true);
    // Two lines high, growing with the text up to six.
    auto fit = [notes = m_notes] {
        const int line = notes->fontMetrics().lineSpacing();
        // A plain text document gives its height in lines, not pixels. At a line spacing of 20,
        // one line counts as two and gives 2 × 20 + 22 = 62; nine lines count as six and give 142.
        const int lines = std::clamp(int(notes->document()->size().height()), 2, 6);
        notes->setFixedHeight(lines * line + 22);
    };
    connect(m_notes->document(), &QTextDocument::contentsChanged, m_notes, fit);
    // The signal comes only with a later change, so the text already in the record needs this
    // first call.
    fit();
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires for changes of format and for text set by code. Without this
        // check, such a signal could store a record nobody has edited.
        if (m_notes->toPlainText() == m_r.notes)
            return;
        m_r.notes = m_notes->toPlainText();
        watchSave(m_ctx, this, m_ctx.ayur->upsertExam(m_r));
    });
    items << stack({caption(t("Notes"), nullptr), m_notes}, 4);
    items << noteBox(ay.ashtavidhaNote());

    setBody(new PageList(items));
    redraw();
}

void ExamEditor::choose(const QString& examKey, const QString& finding)
{
    // Taking a finding back removes its entry instead of storing an empty one, because the number
    // of entries is what the summary line shows as examined.
    if (m_r.findings.value(examKey) == finding)
        m_r.findings.remove(examKey);
    else
        m_r.findings.insert(examKey, finding);
    save();
}

void ExamEditor::setDate(const QDate& day)
{
    // An invalid day is ignored and the record keeps the one it has.
    if (!day.isValid())
        return;
    m_r.date = dayKey(day);
    save();
}

void ExamEditor::pickDate()
{
    // A missing or unreadable day opens the picker at today. The leading :: below is needed
    // because this method hides the free function of the same name. The limits bind the picker
    // only; setDate does not check them.
    const QDate initial = parseDayKey(m_r.date).value_or(istToday(m_ctx));
    ::pickDate(this, initial, QDate(2020, 1, 1), QDate(2100, 1, 1), [this](std::optional<QDate> day) {
        if (day)
            setDate(*day);
    });
}

// For edits that change more than their own field: a finding also alters the ticks and the
// summary. The redraw reads m_r alone, so it does not depend on how the store answers.
void ExamEditor::save()
{
    watchSave(m_ctx, this, m_ctx.ayur->upsertExam(m_r));
    redraw();
}

void ExamEditor::redraw()
{
    const Ayurveda& ay = doc();
    m_date->setText(niceDay(m_r.date));
    for (auto it = m_findings.cbegin(); it != m_findings.cend(); ++it) {
        // A row is ticked only if the examination has an entry with exactly its value. Options
        // sharing a dosha would be ticked together, and a stored value that no row has leaves them
        // all clear.
        const auto found = m_r.findings.constFind(it.key());
        for (const auto& [value, row] : *it)
            row->setChecked(found != m_r.findings.constEnd() && *found == value);
    }
    // The panel holds its place before the first finding too (drawn for no findings, hidden), so that choosing
    // one never pushes the examinations down under the pointer.
    const auto summary = ay.ashtavidhaSummary(m_r.findings);
    QWidget* panel = summaryPanelFor(ay, summary ? *summary : emptySummary(ay));
    m_summary->set(panel);
    showReserved(panel, summary.has_value());
    updateActions();
}

void ExamEditor::updateActions()
{
    // The store's signal is connected before rebuild has made the button.
    if (!m_deleteButton)
        return;
    const auto& exams = m_ctx.ayur->exams();
    // Records are matched by id, since the contents change with each edit. One not yet stored has
    // nothing to delete, so the button stays hidden.
    const bool stored = std::any_of(exams.begin(), exams.end(), [this](const ExamRecord& r) { return r.id == m_r.id; });
    m_deleteButton->setVisible(stored);
}

void ExamEditor::share()
{
    if (!m_ctx.share)
        return;
    // Shares the page's own copy, so the text has the latest edits whether or not they have been
    // saved.
    switch (m_ctx.share->shareText(examShareText(doc(), m_r), t("Eight-fold examination"))) {
    case ShareSheet::Outcome::Shared:
        break;
    case ShareSheet::Outcome::Copied:
        toast(m_ctx, t("Copied to the clipboard."));
        break;
    case ShareSheet::Outcome::Failed:
        toast(m_ctx, t("Could not share."));
        break;
    }
}

void ExamEditor::askToDelete()
{
    // The first test stops a second dialog while one is open. The second covers the time after the
    // dialog has closed, when the removal is still running and the page is still there.
    if (m_dialog || m_removing)
        return;
    m_dialog = new ConfirmDeleteDialog(this);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Both buttons end here, and any result but Accepted leaves the record alone. The dialog
    // deletes itself on closing, which sets the guarded pointer back to null, so the question can
    // be asked again.
    connect(m_dialog, &QDialog::finished, this, [this](int code) {
        if (code != QDialog::Accepted || m_removing)
            return;
        m_removing = true;
        AppContext* app = &m_ctx;
        // With the page as context, the callback is dropped if the page is destroyed first. The
        // page closes whether or not the removal was saved; a failure is only reported.
        QCoro::connect(m_ctx.ayur->removeExam(m_r.id), this, [this, app](bool saved) {
            sayIfNotSaved(*app, saved);
            goBack();
        });
    });
    // open returns at once, so the answer comes through the finished signal connected above.
    m_dialog->open();
}

// The rows come in the order they were added: the document's options, then "balanced". An unknown
// key gives an empty list.
QList<MarkRow*> ExamEditor::findingRows(const QString& examKey) const
{
    QList<MarkRow*> out;
    for (const auto& [value, row] : m_findings.value(examKey))
        out << row;
    return out;
}

QWidget* ExamEditor::summaryPanel() const
{
    QWidget* panel = m_summary ? m_summary->content() : nullptr;
    // A panel that only holds its place counts as none. isHidden tells whether the panel itself
    // was hidden, so the answer is right even while the page is not on screen.
    return panel && !panel->isHidden() ? panel : nullptr;
}
