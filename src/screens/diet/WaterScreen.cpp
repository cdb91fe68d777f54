/*
 * Shows a day plan of water, drinks, fruit, snacks, detox and activity for a climate chosen in a
 * drop-down. The chosen climate lives in a string shared between the screen and its loader, so
 * each load asks for the current choice. loadPlan checks the answer and passes on the JSON, and
 * buildBody turns it into cards with the small helpers below. A new choice goes through
 * setEnvironment, which updates the shared string and then the page's key. For the subject "self"
 * a button also posts the climate to the schedule path.
 */
#include "screens/diet/WaterScreen.h"

#include "context/AppContext.h"
#include "engine/diet/DietAnswers.h"
#include "engine/diet/Water.h"
#include "i18n/Fmt.h"
#include "i18n/I18n.h"
#include "screens/diet/DietWidgets.h"
#include "store/RecordsStore.h"
#include "widgets/Common.h"
#include "widgets/Icons.h"
#include "widgets/PageList.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSchedulePath = QStringLiteral("/lms/health/intake-plan/schedule");

// The climate is taken by value, so the task owns its copy and a later choice cannot change a
// request under way. The store is held by reference and must outlive the task.
QCoro::Task<Json> loadPlan(RecordsStore& records, QString environment)
{
    Fields query;
    query.set(QStringLiteral("environment"), environment);
    Json answer = co_await records.page(QStringLiteral("intake-plan"), std::move(query));
    if (!readWaterAnswer(answer))
        throw unreadableAnswer();
    co_return answer;
}

QStringList translated(const QStringList& texts)
{
    QStringList out;
    for (const QString& s : texts)
        out << t(s);
    return out;
}

// Stacks the widgets from top to bottom without outer margins. The layout makes them children of
// the returned box, so they are deleted with it. An empty list gives an empty box.
QWidget* column(const QList<QWidget*>& lines, int spacing = 0)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : lines)
        layout->addWidget(w);
    return box;
}

TextLabel* line(const QString& text, const HudTextStyle& style, const QString& name = {})
{
    auto* l = new TextLabel(text, style);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QList<QWidget*> bullets(const QStringList& entries)
{
    QList<QWidget*> out;
    for (const QString& e : entries)
        out << line(QStringLiteral("• ") + t(e), hudTheme().text.bodyMedium);
    return out;
}

// A list of items: the name in bold, its quantities and note beneath.
QWidget* itemList(const std::vector<WaterItem>& items)
{
    const HudTheme& theme = hudTheme();
    HudTextStyle bold = theme.text.bodyMedium;
    bold.weight = 600;
    QList<QWidget*> rows;
    for (const WaterItem& item : items) {
        // Parts are translated one by one and then joined, so "200 ml" and "morning" become "200
        // ml · morning".
        auto* sub = line(translated(item.parts).join(QStringLiteral(" · ")), theme.text.bodySmall);
        sub->setColor(QColor::fromRgba(theme.palette.muted));
        rows << column({line(t(item.name), bold, QStringLiteral("itemName")), sub});
    }
    return column(rows, 8);
}

SectionCard* card(const char* title, const char* icon, QWidget* child, const char* name)
{
    auto* c = new SectionCard(t(title), child, nullptr, QString::fromLatin1(icon));
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

// The shared string is made here, ahead of the delegated constructor, because the loader passed to
// the base class needs it before any member of this class exists.
WaterScreen::WaterScreen(AppContext& ctx, QWidget* parent)
    : WaterScreen(ctx, std::make_shared<QString>(QStringLiteral("moderate")), parent)
{}

// The base class is initialised first, so the loader copies the shared pointer before the
// parameter is moved into m_environment. Both then point at the same string, and the loader reads
// it at each call instead of keeping the value from construction.
WaterScreen::WaterScreen(AppContext& ctx, std::shared_ptr<QString> environment, QWidget* parent)
    : RemotePage(
          ctx, t("Water & drinks"), [environment](RecordsStore& records) { return loadPlan(records, *environment); },
          [this](const Json& data, RemoteCtl& ctl) { return buildBody(data, ctl); }, parent)
    , m_ctx(ctx)
    , m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("water"));
    setSubjectLine(true);
    connect(&AppLang::instance(), &AppLang::changed, this, [this] { setTitle(t("Water & drinks")); });
}

void WaterScreen::setEnvironment(const QString& key)
{
    // An empty key or the climate already shown changes nothing, which avoids a needless reload.
    if (key.isEmpty() || key == *m_environment)
        return;
    *m_environment = key;
    // This comes after the shared string is written, so a load started by the new key already asks
    // for the new climate.
    setKey(key);
}

QWidget* WaterScreen::buildBody(const Json& data, RemoteCtl& ctl)
{
    Result<WaterAnswer> read = readWaterAnswer(data);
    if (!read)
        return nullptr; // the loader lets no such answer through
    const WaterAnswer& a = read.value();
    const HudTheme& theme = hudTheme();
    auto* list = new PageList({}, 12);

    QList<QPair<QString, QString>> options;
    // Only the label is translated. The key stays as the site sent it, since it is compared with
    // the current choice and goes back in the query.
    for (const auto& [key, label] : a.environments)
        options.append({key, t(label)});
    // The drop-down is the sender of the choice: the page is replaced once the event is done.
    QWidget* drop = labelledDrop(t("Where you are"), *m_environment, options, [this](const QString& key) {
        // The key is captured by value because the reference may be gone when the queued call
        // runs. With this as the context object, the call is dropped if the screen is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [this, key] { setEnvironment(key); }, Qt::QueuedConnection);
    });
    drop->setObjectName(QStringLiteral("environment"));
    QList<QWidget*> head{drop};
    if (!a.conditions.isEmpty()) {
        auto* made = line(t("Made for") + QStringLiteral(": ") + translated(a.conditions).join(QStringLiteral(", ")),
                          theme.text.bodySmall, QStringLiteral("madeFor"));
        head << made;
    }
    list->addWidget(column(head, 8));

    HudTextStyle big = theme.text.titleLarge;
    auto* amount = line(a.glasses + u' ' + t("glasses") + QStringLiteral(" · ") + fmtNum(a.litres, 1) +
                            QStringLiteral(" L ") + t("a day"),
                        big, QStringLiteral("amount"));
    amount->setColor(argb(hud::Accent));
    QList<QWidget*> water{amount};
    QList<QWidget*> times = bullets(a.schedule);
    // The bullets get a column of their own with no spacing, so they stay close together while the
    // parts of the card are 6 pixels apart.
    water << column(times);
    water << line(t(a.waterNote), theme.text.bodySmall);
    list->addWidget(card("Water", "water_drop", column(water, 6), "waterCard"));
    list->addWidget(card("Drinks", "restaurant", itemList(a.beverages), "drinks"));

    // Servings of "2 a day" with the times "morning" and "noon" give "2 a day · morning, noon".
    const QString servings = t(a.servings) + QStringLiteral(" · ") + translated(a.fruitWhen).join(QStringLiteral(", "));
    list->addWidget(card("Fruit", "nature",
                         column({line(servings, theme.text.bodyMedium),
                                 line(translated(a.picks).join(QStringLiteral(", ")), theme.text.bodyMedium),
                                 line(t(a.fruitNote), theme.text.bodySmall)},
                                4),
                         "fruit"));
    list->addWidget(card("Snacks", "ramen_dining", itemList(a.snacks), "snacks"));
    list->addWidget(card("Detox", "spa", itemList(a.detox), "detox"));
    list->addWidget(card("Activity", "directions_walk", column(bullets(a.activities)), "activity"));

    // The button is built only for the subject "self"; for anyone else the page offers nothing to
    // post.
    if (m_ctx.records->subject() == u"self") {
        auto* add = new ElidedButton(t("Add to my day"));
        add->setObjectName(QStringLiteral("addToDay"));
        add->setIcon(icon(QStringLiteral("schedule"), QColor::fromRgba(theme.palette.onAccent), 18));
        auto* spaced = column({add});
        spaced->layout()->setContentsMargins(0, 4, 0, 0);
        // env is a copy taken when this body was built, so the post names the climate of the plan
        // on screen even if another has been chosen since. The QPointer turns null once the
        // controller is destroyed, which a plain reference could not show.
        QObject::connect(add, &QPushButton::clicked, add, [ctl = QPointer<RemoteCtl>(&ctl), env = *m_environment] {
            if (!ctl)
                return; // the page moved on to another climate
            Fields fields;
            fields.set(QStringLiteral("environment"), env);
            ctl->act(kSchedulePath, fields);
        });
        list->addWidget(spaced);
    }
    return list;
}
