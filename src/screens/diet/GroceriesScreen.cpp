/*
 * Builds the shopping list page from one answer of the site. Member, period and ticks live in a
 * shared state and are applied on the device, so changing them needs no new load. A change of
 * member or period goes through fill(), which makes the contents of the body again; a tick goes
 * from its row to setBought() and on to the matching rows through restrike(), which leaves the
 * widgets standing. Items are known by their untranslated names throughout. The copied text is
 * worked out from the same answer, member and period as the list shown.
 */
#include "screens/diet/GroceriesScreen.h"

#include "context/AppContext.h"
#include "engine/diet/DietAnswers.h"
#include "engine/diet/Groceries.h"
#include "i18n/I18n.h"
#include "platform/Desktop.h"
#include "store/RecordsStore.h"
#include "widgets/Chip.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/PageList.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Takes neither member nor period: one answer serves each choice. The read here only decides
// whether the answer passes; fill() and copyText() read it again.
QCoro::Task<Json> loadGroceries(RecordsStore& records)
{
    // Read without a subject: a 401 here shows the site's text and keeps the sign-in.
    Json answer = co_await records.svc().page(QStringLiteral("groceries"));
    if (!readGroceriesAnswer(answer))
        throw unreadableAnswer();
    co_return answer;
}

QWidget* gap(int height)
{
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

// The line through a bought item's name, drawn over the label: the label's shaped text draws no decorations.
class StrikeOver final : public QWidget
{
public:
    // A child of the label, so it is drawn on top of it and deleted with it. It lets the mouse
    // through, so it never takes a click meant for the row, and it watches the label to follow its
    // size.
    explicit StrikeOver(TextLabel* label)
        : QWidget(label)
        , m_label(label)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Resize)
            setGeometry(m_label->rect());
        // False lets the label handle its own resize as well.
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        const QStringList lines = m_label->linesFor(width());
        if (lines.isEmpty())
            return;
        QPainter p(this);
        p.setPen(QPen(m_label->color(), 1));
        const QFontMetrics fm(fontForText(m_label->font(), m_label->text()));
        // Shares the height equally among the wrapped lines and strikes each a little below its
        // middle: a label 40 high with 2 lines has a step of 20 and strokes at 11 and 31. Each
        // stroke ends with its line's text, or at the label's edge if that comes first.
        const qreal step = qreal(height()) / qreal(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const qreal y = step * qreal(i) + step * 0.55;
            p.drawLine(QPointF(0, y), QPointF(std::min(width(), fm.horizontalAdvance(lines[i])), y));
        }
    }

private:
    TextLabel* m_label;
};

// One item: a tick, its quantity in bold accent green, its name struck through while bought. A click anywhere
// on the row ticks it.
class GroceryRow final : public QWidget
{
public:
    // `toggled` is called when the user changes the tick, not for the starting state, because the
    // connection is made after setChecked().
    GroceryRow(const GroceryItem& item, bool monthly, bool ticked, std::function<void(bool)> toggled)
        : m_name(item.name)
        , m_toggled(std::move(toggled))
    {
        const HudTheme& theme = hudTheme();
        setObjectName(QStringLiteral("item"));
        // The untranslated name, unlike the title, stays the same in each language.
        setProperty("name", item.name);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(10);
        m_tick = new QCheckBox(this);
        m_tick->setChecked(ticked);
        m_tick->setAccessibleName(t(item.name));
        row->addWidget(m_tick, 0, Qt::AlignVCenter);
        HudTextStyle bold = theme.text.bodyMedium;
        bold.weight = 700;
        m_amount = new TextLabel(groceryQuantity(item, monthly), bold, this);
        m_amount->setObjectName(QStringLiteral("quantity"));
        m_amount->setColor(argb(hud::Accent));
        m_amount->setMaxLines(1);
        // Names start in one column whatever the width of their quantities.
        m_amount->setMinimumWidth(84);
        row->addWidget(m_amount, 0, Qt::AlignVCenter);
        m_title = new TextLabel(t(item.name), theme.text.bodyMedium, this);
        m_title->setObjectName(QStringLiteral("title"));
        m_strike = new StrikeOver(m_title);
        row->addWidget(m_title, 1, Qt::AlignVCenter);
        // Needs the tick, the title and the strike, so it runs only once the three exist; it gives
        // an item already bought its struck look from the start.
        restyle();
        QObject::connect(m_tick, &QCheckBox::toggled, this, [this](bool on) {
            restyle();
            m_toggled(on);
        });
    }

    const QString& name() const { return m_name; }
    bool ticked() const { return m_tick->isChecked(); }
    // Sets the tick from outside without reporting it. With signals blocked the toggled handler
    // does not run, so `toggled` is not called back into setBought(), and restyle() has to be
    // called by hand.
    void setTicked(bool on)
    {
        const QSignalBlocker block(m_tick);
        m_tick->setChecked(on);
        restyle();
    }
    QString quantity() const { return m_amount->text(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Releasing outside the row cancels the click. toggle() emits the same signal as a click
        // on the box itself, so both ways take one path.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tick->toggle();
        QWidget::mouseReleaseEvent(event);
    }

private:
    // Brings the look in line with the tick, which is the row's only record of its state.
    void restyle()
    {
        QFont f = m_title->font();
        f.setStrikeOut(m_tick->isChecked());
        m_title->setFont(f);
        m_strike->setVisible(m_tick->isChecked());
        m_title->setColor(
            QColor::fromRgba(m_tick->isChecked() ? hudTheme().palette.muted : hudTheme().palette.onSurface));
    }

    QString m_name;
    std::function<void(bool)> m_toggled;
    QCheckBox* m_tick;
    TextLabel* m_amount;
    TextLabel* m_title;
    StrikeOver* m_strike;
};

} // namespace

GroceriesScreen::GroceriesScreen(AppContext& ctx, QWidget* parent)
    : GroceriesScreen(ctx, std::make_shared<State>(), parent)
{}

// The loader captures nothing, since the request does not depend on the state. The body builder
// uses `this` and so must not run before the members are set.
GroceriesScreen::GroceriesScreen(AppContext& ctx, std::shared_ptr<State> state, QWidget* parent)
    : RemotePage(
          ctx, t("Groceries"), [](RecordsStore& records) { return loadGroceries(records); },
          [this](const Json& data, RemoteCtl&) { return buildBody(data); }, parent)
    , m_ctx(ctx)
    , m_state(std::move(state))
{
    setObjectName(QStringLiteral("groceries"));
    // The copy action stands only while an answer is held, and only where there is a clipboard to copy to.
    setActionsBuilder([this](const Json* data, RemoteCtl&) -> QList<QWidget*> {
        if (!data || !m_ctx.clipboard)
            return {};
        QToolButton* copy = makeIconButton(QStringLiteral("content_copy"), t("Copy the list"));
        copy->setObjectName(QStringLiteral("copy"));
        connect(copy, &QToolButton::clicked, this, [this] { copyList(); });
        return {copy};
    });
    connect(&AppLang::instance(), &AppLang::changed, this, [this] { setTitle(t("Groceries")); });
}

// Ignores the answer passed in: fill() takes it from data(), so the page must already hold it when
// this is called, or the body stays empty. m_body is set first because fill() writes into it.
QWidget* GroceriesScreen::buildBody(const Json&)
{
    auto* body = new PageList({}, 0);
    m_body = body;
    fill();
    return body;
}

// Makes the whole contents again from the held answer and the state, after a load and after each
// change of member or period. Without a body or an answer it does nothing, so the setters may be
// called earlier and their choice shows in the first fill.
void GroceriesScreen::fill()
{
    auto* body = qobject_cast<PageList*>(m_body.data());
    if (!body || !data())
        return;
    Result<GroceriesAnswer> read = readGroceriesAnswer(*data());
    if (!read)
        return; // the loader lets no such answer through
    const GroceriesAnswer& answer = read.value();
    const HudTheme& theme = hudTheme();
    QList<QWidget*> children;

    auto* choices = new QWidget;
    choices->setObjectName(QStringLiteral("choices"));
    auto* flow = new FlowLayout(choices, 8, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    // Chips and switch parts are the senders of their click: the body is filled again once the event is done.
    auto later = [this](std::function<void()> fn) {
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
    };
    auto chip = [&](const QString& text, const QString& member) {
        auto* c = new Chip(text);
        c->setObjectName(QStringLiteral("member"));
        c->setProperty("member", member);
        c->setCheckable(true);
        c->setChecked(member == m_state->member);
        // Captures by value, because the click comes long after fill() has returned and its locals
        // are gone.
        connect(c, &QPushButton::clicked, this,
                [this, later, member] { later([this, member] { setMember(member); }); });
        flow->addWidget(c);
    };
    chip(t("Whole family"), QString());
    // With a single member the family's list is the only choice worth offering, so no chip for
    // that member is made.
    if (answer.members.size() > 1) {
        for (const QString& name : answer.members)
            chip(name, name);
    }
    auto* period = new QWidget;
    period->setObjectName(QStringLiteral("period"));
    auto* parts = new QHBoxLayout(period);
    parts->setContentsMargins(12, 0, 0, 0);
    parts->setSpacing(0);
    // False comes first, so Weekly stands on the left and takes the First segment shape.
    for (const bool monthly : {false, true}) {
        auto* part = new QPushButton(monthly ? t("Monthly") : t("Weekly"));
        part->setObjectName(monthly ? QStringLiteral("monthly") : QStringLiteral("weekly"));
        part->setCheckable(true);
        // The two parts are not tied into an exclusive group. A click flips only the part clicked,
        // and the fill that follows sets both from the state.
        part->setChecked(monthly == m_state->monthly);
        setHudRole(part, HudRole::Segment);
        setSegmentPlace(part, monthly ? SegmentPlace::Last : SegmentPlace::First);
        connect(part, &QPushButton::clicked, this,
                [this, later, monthly] { later([this, monthly] { setMonthly(monthly); }); });
        parts->addWidget(part);
    }
    flow->addWidget(period);
    children << choices << gap(8);
    auto* about =
        new TextLabel(t("From a week of each member's balanced, condition-aware menus. Tick items as you buy them."),
                      theme.text.bodySmall);
    about->setColor(QColor::fromRgba(theme.palette.muted));
    children << about << gap(12);

    const GroceryList& list = groceryListFor(answer, m_state->member);
    if (list.empty()) {
        auto* none = new TextLabel(t("Nothing to buy yet."), theme.text.bodyMedium);
        none->setObjectName(QStringLiteral("nothing"));
        children << none;
    }
    for (const GroceryCategory& c : list) {
        QList<QWidget*> rows;
        for (const GroceryItem& item : c.items) {
            // Copied for the handler, because `item` belongs to the answer read here and goes away
            // when fill() returns.
            const QString name = item.name;
            rows << new GroceryRow(item, m_state->monthly, m_state->bought.contains(name),
                                   [this, name](bool on) { setBought(name, on); });
        }
        auto* card = new SectionCard(t(c.name), columnOf(rows, 2), nullptr, QStringLiteral("shopping_basket"));
        card->setObjectName(QStringLiteral("category"));
        children << card << gap(12);
    }
    body->setChildren(children);
}

void GroceriesScreen::setMember(const QString& member)
{
    // A click on the chosen chip keeps it chosen: the body is filled again either way.
    m_state->member = member;
    fill();
}

// Quantities are worked out as rows are made, so a new period needs a fill. Ticks survive it,
// being kept by name in the state.
void GroceriesScreen::setMonthly(bool monthly)
{
    m_state->monthly = monthly;
    fill();
}

// Does not fill the body again, so it can run straight from the signal of the row that was ticked
// without that row being deleted under it.
void GroceriesScreen::setBought(const QString& name, bool bought)
{
    if (bought)
        m_state->bought.insert(name);
    else
        m_state->bought.remove(name);
    restrike();
}

void GroceriesScreen::restrike()
{
    if (!m_body)
        return;
    // The same item may stand under more than one category.
    for (QWidget* w : m_body->findChildren<QWidget*>(QStringLiteral("item"))) {
        // GroceryRow has no Q_OBJECT, so qobject_cast cannot find it and dynamic_cast is used. The
        // row that was clicked is set again too, to the value it already has.
        if (auto* row = dynamic_cast<GroceryRow*>(w))
            row->setTicked(m_state->bought.contains(row->name()));
    }
}

QString GroceriesScreen::copyText() const
{
    if (!data())
        return {};
    Result<GroceriesAnswer> read = readGroceriesAnswer(*data());
    if (!read)
        return {};
    // The ticks are not passed on, so items already bought are in the copied text as well.
    return groceriesText(groceryListFor(read.value(), m_state->member), m_state->monthly,
                         [](const QString& s) { return t(s); });
}

// An empty text leaves the clipboard as it was and shows no message.
void GroceriesScreen::copyList()
{
    const QString text = copyText();
    if (text.isEmpty() || !m_ctx.clipboard)
        return;
    m_ctx.clipboard->setText(text);
    toast(QStringLiteral("Copied"));
}
