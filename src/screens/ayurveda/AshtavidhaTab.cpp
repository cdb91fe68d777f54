/*
 * Lists the examination records of the store as cards and opens the editor on a chosen or a new
 * one. rebuild() makes the whole page anew from the document and the language and ends in
 * refresh(), which replaces only the list inside its slot. A change of the store runs refresh()
 * alone, so the rest of the page stays in place.
 */
#include "screens/ayurveda/AshtavidhaTab.h"

#include "context/AppContext.h"
#include "engine/ayurveda/AyurvedaDisplay.h"
#include "i18n/I18n.h"
#include "screens/ayurveda/ExamEditor.h"
#include "store/AyurStore.h"
#include "store/ClientStore.h"
#include "utils/DayKey.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace ayurui;

AshtavidhaTab::AshtavidhaTab(AppContext& ctx, AyurSource& source, QWidget* parent)
    : AyurTab(ctx, source, parent)
{
    connect(m_ctx.ayur, &AyurStore::changed, this, &AshtavidhaTab::refresh);
    // Called here because the base constructor cannot reach this override; it only makes the
    // connections for later changes.
    rebuild();
}

void AshtavidhaTab::rebuild()
{
    const Ayurveda& ay = doc();
    // The page is emptied first, and m_new, m_empty and m_records are all set again before
    // refresh() uses them.
    m_page->clear();
    m_page->add(noteBox(QStringLiteral("🩺 ") + ay.ashtavidhaNote()));

    QStringList names;
    for (const Json& exam : ay.ashtavidhaExams())
        names << json::text(exam, "name");
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(bodyText(names.join(QStringLiteral(" · ")), body));
    m_new = new QPushButton(t("New examination"), body);
    m_new->setObjectName(QStringLiteral("newExam"));
    m_new->setIcon(icon(QStringLiteral("add"), QColor::fromRgba(hudTheme().palette.onAccent), 20));
    m_new->setCursor(Qt::PointingHandCursor);
    connect(m_new, &QPushButton::clicked, this, [this] { newExamination(); });
    column->addWidget(m_new, 0, Qt::AlignLeft);
    m_page->add(new SectionCard(t("Ashtavidha Pariksha — the eight-fold examination"), body, nullptr,
                                QStringLiteral("medical_information")));

    m_empty = smallText(t("Your examination records appear here. They stay on this device."));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_page->add(m_empty);
    m_records = new Slot;
    m_page->add(m_records);
    refresh();
}

void AshtavidhaTab::refresh()
{
    // There is no slot to fill until rebuild() has made one.
    if (!m_records)
        return;
    const Ayurveda& ay = doc();
    const QList<ExamRecord>& exams = m_ctx.ayur->exams();
    m_empty->setVisible(exams.isEmpty());
    // The pointers are dropped before the slot deletes the old cards, so recordRows() does not
    // hand out cards that are on their way out.
    m_rows.clear();
    if (exams.isEmpty()) {
        m_records->set(nullptr);
        return;
    }
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const ExamRecord& r : exams) {
        auto* row = new RowCard(r.person.isEmpty() ? t("Unnamed") : r.person, examSummaryLine(ay, r),
                                QStringLiteral("badge"), list);
        // The card keeps only the id and looks the record up when tapped, so the editor gets the
        // record as the store holds it then. If it is no longer there, the tap does nothing.
        const QString id = r.id;
        connect(row, &RowCard::tapped, this, [this, id] {
            for (const ExamRecord& held : m_ctx.ayur->exams())
                if (held.id == id) {
                    open(held);
                    return;
                }
        });
        column->addWidget(row);
        m_rows << row;
    }
    m_records->set(list);
}

ExamEditor* AshtavidhaTab::newExamination()
{
    // The record gets a new id and today's day from istToday(), and is not put in the store here.
    return open(ExamRecord(ClientStore::newId(), dayKey(istToday(m_ctx))));
}

ExamEditor* AshtavidhaTab::open(const ExamRecord& record)
{
    // Without a page host there is nowhere to show an editor, so none is made and the caller,
    // newExamination() included, gets null.
    if (!m_ctx.pages)
        return nullptr;
    auto* editor = new ExamEditor(m_ctx, &m_source, record);
    m_ctx.pages->push(editor);
    return editor;
}
