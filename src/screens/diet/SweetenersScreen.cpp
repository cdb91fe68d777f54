/*
 * Fetches the "sweeteners" page from the records store and draws it as a pick box, a heading, one
 * card per sweetener and a closing note. loadSweeteners checks that the answer can be read before
 * handing on the raw JSON, and buildBody reads that JSON again into typed form to lay out the
 * widgets. The constructor gives both to RemotePage, and neither keeps state between loads.
 */
#include "screens/diet/SweetenersScreen.h"

#include "context/AppContext.h"
#include "engine/diet/DietAnswers.h"
#include "engine/diet/Sweeteners.h"
#include "i18n/I18n.h"
#include "screens/diet/DietWidgets.h"
#include "store/RecordsStore.h"
#include "widgets/Common.h"
#include "widgets/PageList.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

QCoro::Task<Json> loadSweeteners(RecordsStore& records)
{
    Json answer = co_await records.page(QStringLiteral("sweeteners"));
    // The typed result is used only as a test here. An answer that cannot be read ends the load
    // with an exception, so it never reaches buildBody as data.
    if (!readSweetenersAnswer(answer))
        throw unreadableAnswer();
    co_return answer;
}

// The pick's box: a soft green fill with a green outline.
class PickBox final : public QWidget
{
public:
    explicit PickBox(QWidget* parent = nullptr)
        : QWidget(parent)
    {}

protected:
    // The outline is one pixel wide and centred on its path, so the rectangle is drawn half a
    // pixel in on each side. A box of 100 by 40 gets a path from 0.5 to 99.5 and from 0.5 to 39.5,
    // and no edge is cut off by the widget's border.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = argb(hud::Good);
        fill.setAlphaF(0.10f);
        QColor line = argb(hud::Good);
        line.setAlphaF(0.50f);
        p.setPen(QPen(line, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// Translates each condition before joining, so two of them read like "Made for: A, B". An empty
// list would leave a bare "Made for: ", which is why the caller checks first.
QString madeFor(const QStringList& conditions)
{
    QStringList shown;
    for (const QString& c : conditions)
        shown << t(c);
    return t("Made for") + QStringLiteral(": ") + shown.join(QStringLiteral(", "));
}

QWidget* buildBody(const Json& data)
{
    Result<SweetenersAnswer> read = readSweetenersAnswer(data);
    if (!read)
        return nullptr; // the loader lets no such answer through
    // A reference into read, so read has to stay in scope for as long as answer is used.
    const SweetenersAnswer& answer = read.value();
    const HudTheme& theme = hudTheme();
    auto* list = new PageList({}, 0);

    auto* box = new PickBox;
    box->setObjectName(QStringLiteral("pick"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    HudTextStyle heavy = theme.text.bodyMedium;
    heavy.weight = 800;
    column->addWidget(new TextLabel(QStringLiteral("✅ ") + t("For you"), heavy));
    if (!answer.conditions.isEmpty()) {
        auto* line = new TextLabel(madeFor(answer.conditions), theme.text.bodyMedium);
        line->setObjectName(QStringLiteral("madeFor"));
        column->addWidget(line);
    }
    column->addSpacing(4);
    auto* reason = new TextLabel(t(answer.reason), theme.text.bodyMedium);
    reason->setObjectName(QStringLiteral("reason"));
    column->addWidget(reason);
    list->addWidget(box);

    auto* heading = new TextLabel(t("From gentlest to fastest on blood sugar"), theme.text.titleMedium);
    heading->setContentsMargins(0, 8, 0, 0);
    list->addWidget(heading);

    // The cards follow the order of the answer. Nothing here sorts them, so the heading above
    // relies on that order.
    for (const SweetenerEntry& s : answer.sweeteners) {
        auto* content = new QWidget;
        auto* lines = new QVBoxLayout(content);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        const QString facts = QStringLiteral("GI ") + s.gi + QStringLiteral(" · ") + s.kcal +
                              QStringLiteral(" kcal / 100 g · ") + t("Sugar rise") + QStringLiteral(": ") + t(s.speed) +
                              QStringLiteral(" · ") + t("For diabetes") + QStringLiteral(": ") + t(s.diabetic);
        lines->addWidget(new TextLabel(facts, theme.text.bodyMedium));
        lines->addWidget(new TextLabel(t(s.note), theme.text.bodySmall));
        // An entry without a verdict still gets a chip, with empty text, and verdictColour is
        // handed the empty optional to choose a colour for it.
        auto* chip = new StatusChip(s.verdict ? t(*s.verdict) : QString(), argb(verdictColour(s.verdict)));
        const QString title = (s.picked ? QStringLiteral("⭐ ") : QString()) + t(s.name);
        auto* card = new SectionCard(title, content, chip, QStringLiteral("icecream"));
        card->setObjectName(QStringLiteral("sweetener"));
        // The cards all share one object name; this property tells them apart.
        card->setProperty("key", s.key);
        // The wrapper exists for its bottom margin, which keeps 10 pixels free under each card.
        auto* spaced = new QWidget;
        auto* holder = new QVBoxLayout(spaced);
        holder->setContentsMargins(0, 0, 0, 10);
        holder->addWidget(card);
        list->addWidget(spaced);
    }

    auto* foot = new TextLabel(t("Guidance, not diagnosis — always consult your doctor for medical decisions."),
                               theme.text.bodySmall);
    foot->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    list->addWidget(foot);
    return list;
}

} // namespace

SweetenersScreen::SweetenersScreen(AppContext& ctx, QWidget* parent)
    : RemotePage(
          ctx, t("Sweeteners"), [](RecordsStore& records) { return loadSweeteners(records); },
          [](const Json& data, RemoteCtl&) { return buildBody(data); }, parent)
{
    setObjectName(QStringLiteral("sweeteners"));
    setSubjectLine(true);
    // The title was translated once, at construction, so it has to be set again when the language
    // changes.
    connect(&AppLang::instance(), &AppLang::changed, this, [this] { setTitle(t("Sweeteners")); });
}
