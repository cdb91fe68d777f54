/*
 * Shows the profile values of one summary as a card, or a hint when none is filled in, and opens
 * the form that edits them. One call to records::profileView gives both the grid's items and the
 * form's starting fields, so the two agree. The card never changes itself: an answered form goes
 * through RecordsPage::act.
 */
#include "screens/records/ProfileCard.h"

#include "engine/records/RecordsViews.h"
#include "i18n/I18n.h"
#include "screens/records/RecordsPage.h"
#include "widgets/Common.h"
#include "widgets/FormDialog.h"
#include "widgets/ResponsiveGrid.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QToolButton>

using namespace recordsui;

namespace {

// Works on the page and not on the card, because the card may be rebuilt while the dialog is open;
// the page outlives it. Labels are translated as the form opens.
void editProfile(RecordsPage* page, const Fields& initial)
{
    QList<FieldSpec> fields;
    for (const records::ProfileField& f : records::profileFields())
        fields << FieldSpec{QString::fromLatin1(f.key), t(f.formLabel), f.number, false, f.multiline, std::nullopt};
    formDialog(
        page->anchor(), t("Health profile"), fields,
        [page](std::optional<Fields> answer) {
            // A form closed without an answer posts nothing.
            if (answer)
                page->act(QStringLiteral("/lms/health/profile/save"), *answer);
        },
        initial);
}

// "Label: value", the label small and muted, the value in the body style.
QWidget* item(const QString& name, const QString& value, QWidget* parent)
{
    const HudTheme& theme = hudTheme();
    auto* box = new PaintedLines(parent);
    box->setObjectName(QStringLiteral("profileItem"));
    box->addLine(name + QStringLiteral(": "), theme.text.bodySmall, 1, QColor::fromRgba(theme.palette.muted));
    box->addLine(value, theme.text.bodyMedium, 4);
    return box;
}

} // namespace

ProfileCard::ProfileCard(const Json& summary, RecordsPage& page, QWidget* parent)
    : RecordsSection(page, t("Health profile"), QStringLiteral("badge"),
                     headerButton(QStringLiteral("edit"), t("Edit")), parent)
{
    const records::ProfileView v = records::profileView(summary);
    if (v.items.isEmpty()) {
        add(hint(t("Add your date of birth, height, conditions and allergies — the menus and targets use them."),
                 body()));
    } else {
        // A grid keeps every item's own height when a long value wraps.
        auto* grid = new ResponsiveGrid(190, {}, 12, body());
        for (const auto& [name, value] : v.items)
            grid->addWidget(item(name, value, grid));
        add(grid);
    }
    RecordsPage* p = &m_page;
    // The handler owns a copy of the form's fields, as the view it came from ends with this
    // constructor.
    connect(headerAction(), &QToolButton::clicked, this, [p, initial = v.form] { editProfile(p, initial); });
}
