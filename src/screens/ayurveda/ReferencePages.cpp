/*
 * Opens and fills the detail pages for conditions and classical formulations. The open functions
 * check that the slug can be shown, then create the page and push it on the page host. Each page
 * keeps only its slug and looks the entry up again in rebuild(), so the same method serves the
 * first build and later ones. The entry becomes a flat list of widgets, with empty sections left
 * out, and that list becomes the page body. A condition page leads on to formulation pages through
 * its chips, and labelTexts() reads the texts back out of a finished widget tree.
 */
#include "screens/ayurveda/ReferencePages.h"

#include "context/AppContext.h"
#include "engine/ayurveda/AyurvedaDisplay.h"
#include "i18n/I18n.h"
#include "widgets/FlowLayout.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/TextLabel.h"

#include <QVBoxLayout>

using namespace ayurui;

namespace {

// "ayur · dosha", without the dot when the condition names no dosha.
QString ayurAndDosha(const Ayurveda& ay, const Json& entry)
{
    const QString dosha = doshasDisplayName(ay, json::text(entry, "dosha"));
    return json::text(entry, "ayur") + (dosha.isEmpty() ? QString() : QStringLiteral(" · ") + dosha);
}

TextLabel* subheading(const QString& s)
{
    return styled(s, hudTheme().text.titleMedium, QColor(Teal));
}

TextLabel* reference(const QString& s)
{
    return smallText(QStringLiteral("📜 ") + s, QColor::fromRgba(hudTheme().palette.muted));
}

// Walks the tree depth first, visiting children in the order their parent holds them, and appends
// texts to `out`. A hidden widget is skipped with everything under it. isHidden() is about the
// widget itself, so children of a page that has not been shown yet still count.
void collect(const QObject* node, QStringList& out)
{
    for (const QObject* child : node->children()) {
        if (const auto* w = qobject_cast<const QWidget*>(child); w && w->isHidden())
            continue;
        if (const auto* l = qobject_cast<const TextLabel*>(child))
            out << l->text();
        else if (const auto* chip = qobject_cast<const WrapChip*>(child))
            out << chip->labelWidget()->text();
        collect(child, out);
    }
}

} // namespace

// Starts with the children of `root`, so its own text and hidden state play no part. A null root
// gives an empty list.
QStringList labelTexts(const QWidget* root)
{
    QStringList out;
    if (root)
        collect(root, out);
    return out;
}

DiseasePage* openDisease(AppContext& ctx, AyurSource* source, const QString& slug)
{
    // The order matters, as each test relies on the one before: source, then its document, then
    // the slug in it. The page constructor reads the document straight away, so nothing may be
    // created before these pass. Callers can hand in a source pointer that has become null.
    if (!source || !source->doc() || !source->doc()->disease(slug) || !ctx.pages)
        return nullptr;
    auto* page = new DiseasePage(ctx, source, slug);
    ctx.pages->push(page);
    return page;
}

// Same checks as openDisease(), against the formulations; the result is null when any of them
// fails.
FormulationPage* openFormulation(AppContext& ctx, AyurSource* source, const QString& slug)
{
    if (!source || !source->doc() || !source->doc()->formulation(slug) || !ctx.pages)
        return nullptr;
    auto* page = new FormulationPage(ctx, source, slug);
    ctx.pages->push(page);
    return page;
}

DiseasePage::DiseasePage(AppContext& ctx, AyurSource* source, QString slug, QWidget* parent)
    : AyurPage(ctx, source, parent)
    , m_slug(std::move(slug))
{
    setObjectName(QStringLiteral("diseasePage"));
    // The slug is already set by the initializer list, which rebuild() needs for its lookup.
    rebuild();
}

void DiseasePage::rebuild()
{
    const Ayurveda& ay = doc();
    const Json* found = ay.disease(m_slug);
    // With the condition gone from the document, the title, chips and body stay as they were.
    if (!found)
        return;
    const Json& d = *found;
    setTitle(json::text(d, "name"));
    // The chips listed here sit in the body that setBody() replaces below, so the list starts
    // again with the new ones.
    m_formulations.clear();
    QList<QWidget*> items;
    items << disclaimerBox(ay) << subheading(ayurAndDosha(ay, d));
    if (const QString view = json::text(d, "view"); !view.isEmpty())
        items << bodyText(view);
    if (const QString samprapti = json::text(d, "samprapti"); !samprapti.isEmpty())
        items << stack({boldText(t("Pathogenesis (Samprapti)")), bodyText(samprapti)}, 4);
    items << bulletList(t("Causes"), json::member(d, "causes"));
    // Emoji and document key for each list; the heading comes from the array below at the same
    // index. Index 2, for instance, joins "🥗 " with the translated "Eat" and reads diet_eat. A new
    // entry must go into both arrays at the same place, as the loop counts by this one.
    const std::pair<const char*, const char*> lists[] = {{"✅ ", "dos"},        {"⛔ ", "donts"},   {"🥗 ", "diet_eat"},
                                                         {"🚫 ", "diet_avoid"}, {"🧘 ", "yoga"}, {"💆 ", "therapies"}};
    const QString headings[] = {t("Do's"), t("Don'ts"), t("Eat"), t("Avoid"), t("Yoga"), t("Therapies")};
    for (size_t i = 0; i < std::size(lists); ++i)
        items << bulletList(QString::fromUtf8(lists[i].first) + headings[i], json::member(d, lists[i].second));
    if (const Json& herbs = json::array(d, "herbs"); !herbs.empty()) {
        QList<QWidget*> lines{boldText(QStringLiteral("🌿 ") + t("Herbs"))};
        for (const Json& h : herbs)
            lines << bodyText(QStringLiteral("• ") + json::text(h, "name") + QStringLiteral(" — ") +
                              json::text(h, "uses"));
        items << stack(lines, 4);
    }
    if (const Json& formulations = json::array(d, "formulations"); !formulations.empty()) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 8, 8, FlowLayout::Narrowed::Wrap);
        AppContext* app = &m_ctx;
        for (const Json& f : formulations) {
            const QString slug = json::text(f, "slug");
            auto* chip = new WrapChip(json::text(f, "name"), false, chips);
            // The source is asked for at click time rather than captured, and the slug is copied
            // because the loop variable is gone by then.
            connect(chip, &WrapChip::clicked, this, [this, app, slug] { openFormulation(*app, source(), slug); });
            flow->addWidget(chip);
            m_formulations << chip;
        }
        items << stack({boldText(QStringLiteral("⚗️ ") + t("Classical formulations")), chips}, 6);
    }
    if (const QString ref = json::text(d, "ref"); !ref.isEmpty())
        items << reference(ref);
    // Null entries stand for sections with nothing to show and have to go before PageList receives
    // the widgets.
    items.removeAll(nullptr);
    setBody(new PageList(items));
}

QStringList DiseasePage::texts() const
{
    return labelTexts(body());
}

FormulationPage::FormulationPage(AppContext& ctx, AyurSource* source, QString slug, QWidget* parent)
    : AyurPage(ctx, source, parent)
    , m_slug(std::move(slug))
{
    setObjectName(QStringLiteral("formulationPage"));
    rebuild();
}

void FormulationPage::rebuild()
{
    const Ayurveda& ay = doc();
    const Json* found = ay.formulation(m_slug);
    if (!found)
        return;
    const Json& f = *found;
    setTitle(json::text(f, "name"));
    QList<QWidget*> items;
    items << disclaimerBox(ay) << subheading(json::text(f, "type"));
    items << bodyText(t("Used for") + QStringLiteral(": ") + json::text(f, "indications"));
    // Left out both when the key is missing and when its value is null; other values go through
    // textForm(), so they need not be strings.
    if (const Json* action = json::member(f, "dosha_action"); action && !action->is_null())
        items << bodyText(t("Dosha action") + QStringLiteral(": ") + json::textForm(*action));
    if (const QString karma = json::text(f, "karma"); !karma.isEmpty())
        items << bodyText(t("Karma") + QStringLiteral(": ") + karma);
    // The heading is added before the loop, so it appears even when the ingredient list is empty.
    QList<QWidget*> ingredients{boldText(t("Ingredients"))};
    for (const Json& i : json::array(f, "ingredients"))
        ingredients << bodyText(QStringLiteral("• ") + ingredientText(i));
    items << stack(ingredients, 4);
    items << bulletList(t("Method"), json::member(f, "method"));
    items << bodyText(t("Dose") + QStringLiteral(": ") + json::text(f, "dose"));
    items << bodyText(t("Taken with (Anupana)") + QStringLiteral(": ") + json::text(f, "anupana"));
    // Reset first because the old label belongs to the body being replaced; without it
    // cautionLabel() would return that label after a rebuild to an entry with no caution.
    m_caution = nullptr;
    if (const QString caution = json::text(f, "caution"); !caution.isEmpty()) {
        m_caution = bodyText(QStringLiteral("⚠️ ") + caution);
        m_caution->setColor(QColor(Amber));
        items << m_caution;
    }
    if (const QString ref = json::text(f, "ref"); !ref.isEmpty())
        items << reference(ref);
    items.removeAll(nullptr);
    setBody(new PageList(items));
}

QStringList FormulationPage::texts() const
{
    return labelTexts(body());
}
