/*
 * Builds the symptoms card from the summary: a hint when the log is empty, otherwise one row per
 * symptom with a coloured dot, its texts and a menu. The header button's form and the row menus
 * both end in a page action. Nothing is changed in the rows themselves: the new state shows once
 * the screen has read the summary again and rebuilt the section.
 */
#include "screens/records/SymptomsSection.h"

#include "engine/records/RecordsViews.h"
#include "i18n/I18n.h"
#include "screens/records/RecordsPage.h"
#include "widgets/Common.h"
#include "widgets/FormDialog.h"
#include "widgets/TextLabel.h"

#include <QToolButton>

using namespace recordsui;

namespace {

void logSymptom(RecordsPage* page)
{
    const QList<FieldSpec> fields = {
        {QStringLiteral("symptom"), t("Symptom"), false, true, false, std::nullopt},
        {QStringLiteral("body_part"), t("Where"), false, false, false, std::nullopt},
        {QStringLiteral("severity"), t("Severity"), false, true, false,
         records::Options{{QStringLiteral("1"), t("Mild")},
                          {QStringLiteral("2"), t("Moderate")},
                          {QStringLiteral("3"), t("Severe")}}},
    };
    formDialog(page->anchor(), t("Log a symptom"), fields, [page](std::optional<Fields> answer) {
        // An empty optional means the form gave no answer, so nothing is sent.
        if (answer)
            page->act(QStringLiteral("/lms/health/symptom/add"), *answer);
    });
}

} // namespace

SymptomsSection::SymptomsSection(const Json& summary, RecordsPage& page, QWidget* parent)
    : RecordsSection(page, t("Symptoms"), QStringLiteral("healing"),
                     headerButton(QStringLiteral("add"), t("Log a symptom")), parent)
{
    const QList<records::SymptomView> rows = records::symptomsView(summary);
    if (rows.isEmpty())
        add(hint(t("No symptoms logged."), body()));
    RecordsPage* p = &m_page;
    for (const records::SymptomView& s : rows) {
        QToolButton* menu = nullptr;
        // The action path is built from the id, so a row without one is still listed but gets no
        // menu.
        if (s.id) {
            const QString base = QStringLiteral("/lms/health/symptom/") + QString::number(*s.id) + u'/';
            // The chosen value ends the path: Delete on id 7 acts on /lms/health/symptom/7/delete.
            // Both directions of the status use "resolve"; only the label differs.
            menu = menuButton({{QStringLiteral("resolve"), s.resolved ? t("Active again") : t("Resolved")},
                               {QStringLiteral("delete"), t("Delete")}},
                              [p, base](const QString& value) { p->act(base + value, {}); });
        }
        auto* row = new RecordRow(new Dot(argb(s.dot), 12), s.title, s.sub, menu, body());
        row->setObjectName(QStringLiteral("symptom"));
        add(row);
    }
    connect(headerAction(), &QToolButton::clicked, this, [p] { logSymptom(p); });
}
