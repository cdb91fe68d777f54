/*
 * Fills the reference tabs for conditions, medicines and herbs with one card per document entry.
 * Each rebuild() clears the page and the card list together, then creates the cards again from the
 * current document. Tapping a condition or medicine card opens its own page, while a herb card
 * holds its details in an expandable body. The conditions and herbs tabs also have a search field,
 * supply entries() and matches() for it, and call filter() once their cards exist.
 */
#include "screens/ayurveda/ReferenceTabs.h"

#include "context/AppContext.h"
#include "engine/ayurveda/AyurvedaDisplay.h"
#include "i18n/I18n.h"
#include "screens/ayurveda/ReferencePages.h"
#include "widgets/IconLineEdit.h"
#include "widgets/Icons.h"
#include "widgets/TextLabel.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace ayurui;

namespace {

// Joins a subtitle and a dosha with a dot, or returns the subtitle alone when the dosha is empty,
// so no dot is left hanging.
QString withDosha(const QString& first, const QString& dosha)
{
    return dosha.isEmpty() ? first : first + QStringLiteral(" · ") + dosha;
}

} // namespace

// The hint serves as placeholder and accessible name, so the field keeps a name for screen readers
// after text hides the placeholder. `text` is the initial content, which lets a caller carry a
// query over.
QLineEdit* searchFieldFor(const QString& hint, const QString& text, QWidget* parent)
{
    auto* field =
        new IconLineEdit(icon(QStringLiteral("search"), QColor::fromRgba(hudTheme().palette.muted), 20), text, parent);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    field->setClearButtonEnabled(true);
    return field;
}

ConditionsTab::ConditionsTab(AppContext& ctx, AyurSource& source, QWidget* parent)
    : SearchedTab(ctx, source, parent)
{
    // Called from this constructor since a virtual call made in the base constructor would not
    // reach this class.
    rebuild();
}

void ConditionsTab::rebuild()
{
    const Ayurveda& ay = doc();
    // The cards listed in m_cards are on this page, so both are emptied together.
    m_page->clear();
    m_cards.clear();
    addSearch(t("Search conditions"), QStringLiteral("searchConditions"));
    AppContext* app = &m_ctx;
    AyurSource* src = &m_source;
    for (const Json& d : ay.diseases()) {
        const QString slug = json::text(d, "slug");
        auto* card = new RowCard(json::text(d, "name"),
                                 withDosha(json::text(d, "ayur"), doshasDisplayName(ay, json::text(d, "dosha"))));
        // The slug is copied into the handler; the connection has the tab as its context and ends
        // with it.
        connect(card, &RowCard::tapped, this, [app, src, slug] { openDisease(*app, src, slug); });
        addCard(slug, card);
    }
    // Comes last, when the cards are there to be filtered.
    filter();
}

// The same list that rebuild() walks to make the cards, so entries and cards correspond.
const Json& ConditionsTab::entries() const
{
    return doc().diseases();
}

bool ConditionsTab::matches(const Json& entry, const QString& query) const
{
    return conditionMatches(entry, query);
}

MedicinesTab::MedicinesTab(AppContext& ctx, AyurSource& source, QWidget* parent)
    : AyurTab(ctx, source, parent)
{
    rebuild();
}

// Has no search, so the cards go straight to the page and nothing is filtered afterwards.
void MedicinesTab::rebuild()
{
    const Ayurveda& ay = doc();
    m_page->clear();
    m_cards.clear();
    m_page->add(disclaimerBox(ay));
    AppContext* app = &m_ctx;
    AyurSource* src = &m_source;
    for (const Json& f : ay.formulations()) {
        const QString slug = json::text(f, "slug");
        auto* card = new RowCard(json::text(f, "name"),
                                 json::text(f, "type") + QStringLiteral(" · ") + json::text(f, "indications"));
        // The indications can be long, so the subtitle is limited to two lines.
        card->subtitleText()->setMaxLines(2);
        connect(card, &RowCard::tapped, this, [app, src, slug] { openFormulation(*app, src, slug); });
        m_cards << card;
        m_page->add(card);
    }
}

HerbsTab::HerbsTab(AppContext& ctx, AyurSource& source, QWidget* parent)
    : SearchedTab(ctx, source, parent)
{
    rebuild();
}

void HerbsTab::rebuild()
{
    const Ayurveda& ay = doc();
    m_page->clear();
    m_cards.clear();
    m_page->add(disclaimerBox(ay));
    addSearch(t("Search herbs"), QStringLiteral("searchHerbs"));
    for (const Json& h : ay.herbs()) {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(bodyText(t("Uses") + QStringLiteral(": ") + json::text(h, "uses"), body));
        column->addWidget(bodyText(t("Form") + QStringLiteral(": ") + json::text(h, "form") + QStringLiteral(" · ") +
                                       t("Dose") + QStringLiteral(": ") + json::text(h, "dose"),
                                   body));
        // Adds one line per property, with the title derived from the key and then translated. A
        // missing `props`, or one that is not an object, adds none.
        if (const Json* props = json::member(h, "props"); props && props->is_object())
            for (auto it = props->begin(); it != props->end(); ++it)
                column->addWidget(smallText(t(propertyTitle(QString::fromStdString(it.key()))) + QStringLiteral(": ") +
                                                propertyValue(it.value()),
                                            QColor(), body));
        if (const QString caution = json::text(h, "caution"); !caution.isEmpty())
            column->addWidget(smallText(QStringLiteral("⚠️ ") + caution, QColor(Amber), body));
        const QString name = json::text(h, "name");
        auto* card = new ExpandCard(name, withDosha(json::text(h, "sanskrit"), json::text(h, "dosha")), body);
        // Herb cards are registered under the herb's name, where the conditions tab uses a slug.
        addCard(name, card);
    }
    filter();
}

const Json& HerbsTab::entries() const
{
    return doc().herbs();
}

bool HerbsTab::matches(const Json& entry, const QString& query) const
{
    return herbMatches(entry, query);
}
