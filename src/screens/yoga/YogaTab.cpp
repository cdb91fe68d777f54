/*
 * Lays out a scrolling page with the safety box, a card of routines that can be played, and a pose
 * library filtered by family. rebuild() makes the whole page anew, at construction and at each
 * language change, so translated texts need no updating in place. The chosen family lives in
 * m_family, outside the widgets, and so survives a rebuild. Both a rebuild and a tap on a chip end
 * in fillPoses(), which brings the chips, the rows and m_listed into line with it. Starting a
 * routine builds its steps and pushes a player onto the page host.
 */
#include "screens/yoga/YogaTab.h"

#include "context/AppContext.h"
#include "engine/yoga/PracticeSteps.h"
#include "i18n/I18n.h"
#include "screens/yoga/Players.h"
#include "screens/yoga/YogaKit.h"
#include "widgets/Access.h"
#include "widgets/ClickArea.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/PaintedItems.h"
#include "widgets/ScrollPage.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace yogakit;

namespace {

// Takes the style by value, so the theme's shared style keeps its own weight.
HudTextStyle bold(HudTextStyle s)
{
    s.weight = 700;
    return s;
}

// A routine's avatar: the practice icon on a green disc, as a round label showed it.
QPixmap avatarPixmap(qreal dpr)
{
    // The pixmap has 40 × dpr pixels a side but is painted in 40 units: at a ratio of 2 it is 80
    // pixels wide and the coordinates below stay the same. The ratio must be set before the
    // painter opens.
    QPixmap out(QSize(40, 40) * dpr);
    out.setDevicePixelRatio(dpr);
    // A new QPixmap holds undefined pixels; without this the corners outside the disc could show
    // them.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(QColor(Green), 0.16));
    p.drawEllipse(QRectF(0, 0, 40, 40));
    // The 22-unit icon is centred by an offset of (40 - 22) / 2 = 9.
    p.drawPixmap(9, 9, iconPixmap(QStringLiteral("self_improvement"), QColor(Green), 22, dpr));
    return out;
}

// The head of a pose row: the name, the Sanskrit name, family and hold beneath it, and the arrow, all painted.
// A reader hears a button named by the pose, the line beneath as its description.
class PoseHead final : public ClickArea
{
public:
    PoseHead(const QString& name, const QString& line, QWidget* parent)
        : ClickArea(parent)
    {
        const HudTheme& theme = hudTheme();
        setAccessibleName(name);
        setAccessibleDescription(line);
        auto* headRow = new QHBoxLayout(this);
        headRow->setContentsMargins(0, 6, 0, 6);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addItem(m_items.text(name, bold(theme.text.titleSmall)));
        texts->addItem(m_items.text(line, theme.text.bodySmall, QColor::fromRgba(theme.palette.muted)));
        headRow->addLayout(texts, 1);
        // Both arrows are made once and stay in the row; opening only changes which is visible.
        // The first pass makes expand_more for the closed state, the second expand_less for the
        // open one.
        for (const bool open : {false, true}) {
            IconItem* arrow =
                m_items.icon(iconPixmap(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                        QColor::fromRgba(theme.palette.muted), 22, devicePixelRatioF()),
                             QSize(22, 22));
            (open ? m_less : m_more) = arrow;
            headRow->addItem(arrow);
        }
        // Has to follow the loop, as setOpen() uses both arrow pointers.
        setOpen(false);
    }

    void setOpen(bool open)
    {
        m_less->setVisible(open);
        m_more->setVisible(!open);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_items.paint(p);
    }
    void changeEvent(QEvent* event) override
    {
        // The painted items are no child widgets and get no change events of their own, so the
        // head passes them on together with the layout that places them.
        m_items.changeEvent(event, layout());
        ClickArea::changeEvent(event);
    }

private:
    PaintedItems m_items{this};
    IconItem* m_more = nullptr;
    IconItem* m_less = nullptr;
};

// A pose row that opens in place to show the steps, the benefit and the caution.
class PoseRow final : public QWidget
{
public:
    PoseRow(const Json& pose, QWidget* parent)
        : QWidget(parent)
    {
        const HudTheme& theme = hudTheme();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(6);
        // Gives, for a pose held 30 seconds on both sides, "Sanskrit name · family · 30s × 2
        // sides". An empty Sanskrit name is left out with its separator; a missing hold reads
        // "0s".
        QStringList parts;
        const QString sanskrit = json::text(pose, "sanskrit");
        if (!sanskrit.isEmpty())
            parts << sanskrit;
        parts << t(json::text(pose, "family"));
        QString hold = QString::number(json::integer(pose, "hold", 0)) + QLatin1Char('s');
        if (json::isTrue(pose, "sides"))
            hold += QStringLiteral(" × 2 ") + t("sides");
        parts << hold;
        m_head = new PoseHead(t(json::text(pose, "name")), parts.join(QStringLiteral(" · ")), this);
        column->addWidget(m_head);

        m_details = new TextRows(this);
        m_details->setColumn(QMargins(4, 0, 0, 6), 6);
        const QPixmap step = iconPixmap(QStringLiteral("looks_one"), QColor(Green), 16, m_details->devicePixelRatioF());
        for (const QString& line : json::stringList(pose, "steps"))
            m_details->addLine(t(line), theme.text.bodySmall, QColor(), step);
        m_details->addLine(QStringLiteral("✓ ") + t(json::text(pose, "benefit")), theme.text.bodySmall);
        const QString caution = json::text(pose, "caution");
        if (!caution.isEmpty())
            m_details->addLine(QStringLiteral("⚠ ") + t(caution), theme.text.bodySmall, QColor(Amber));
        column->addWidget(m_details);
        // Starts closed. The head and the details must both exist by now, since setOpen() touches
        // them.
        setOpen(false);
        // The visibility of the details is itself the open state, so there is no separate flag to
        // keep in step. Rows open independently of one another.
        QObject::connect(m_head, &ClickArea::tapped, this, [this] { setOpen(!m_details->isVisible()); });
    }

    // Keeps three things together: the details shown, the expanded state a screen reader is told,
    // and the arrow. Changing one of them elsewhere would let them disagree.
    void setOpen(bool open)
    {
        m_details->setVisible(open);
        a11y::setExpanded(m_head, open);
        m_head->setOpen(open);
    }

private:
    PoseHead* m_head;
    TextRows* m_details;
};

} // namespace

YogaTab::YogaTab(AppContext& ctx, YogaData::Ptr doc, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_data(std::move(doc))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ScrollPage(820, this);
    layout->addWidget(m_page);
    // rebuild() replaces the rows and chips, so pointers got from routineRows() or familyChips()
    // do not outlast a language change.
    connect(&AppLang::instance(), &AppLang::changed, this, &YogaTab::rebuild);
    rebuild();
}

QString YogaTab::routineLine(const YogaData& data, const Json& routine)
{
    const qint64 secs = totalSecs(routineSteps(data, routine));
    // Adding 30 before the whole-number division rounds to the nearest minute: 569 s gives 599 /
    // 60 = 9, 570 s gives 600 / 60 = 10, and under 30 s gives 0.
    const qint64 minutes = (secs + 30) / 60; // halves away from zero
    return tf("{n} poses", {{QStringLiteral("n"), QString::number(json::array(routine, "items").size())}}) +
           QStringLiteral(" · ~") + QString::number(minutes) + QLatin1Char(' ') + t("min");
}

QStringList YogaTab::shownFamilies(const YogaData& data)
{
    QStringList out;
    // The outer loop runs over the families, which keeps the document's order, and the break adds
    // a family once however many poses it has. A pose whose family is not in that list gets no
    // chip and is found under "All" alone.
    for (const QString& family : data.poseFamilies()) {
        for (const Json& pose : data.poses()) {
            if (json::text(pose, "family") == family) {
                out << family;
                break;
            }
        }
    }
    return out;
}

void YogaTab::rebuild()
{
    const HudTheme& theme = hudTheme();
    m_page->clear();
    // The list holds plain pointers to rows of the page just cleared, so it is emptied along with
    // it.
    m_routineRows.clear();
    QVBoxLayout* column = m_page->column();
    column->addWidget(safetyBox(t("Practise safely"), m_data->yogaSafety()));

    auto* routines = new QWidget;
    auto* routineList = new QVBoxLayout(routines);
    routineList->setContentsMargins(0, 0, 0, 0);
    routineList->setSpacing(4);
    const Json& all = m_data->routines();
    for (int i = 0; i < int(all.size()); ++i) {
        const Json& routine = all[size_t(i)];
        auto* row = new TapCard(routines);
        row->setGlow(0.2);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 10, 10);
        line->setSpacing(12);
        PaintedItems& painted = row->painted();
        IconItem* avatar = painted.icon(avatarPixmap(devicePixelRatioF()), QSize(40, 40));
        avatar->setAlignment(Qt::AlignTop);
        line->addItem(avatar);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addItem(painted.text(t(json::text(routine, "name")), bold(theme.text.titleMedium)));
        texts->addItem(painted.text(t(json::text(routine, "about")), theme.text.bodySmall));
        texts->addItem(
            painted.text(routineLine(*m_data, routine), theme.text.bodySmall, QColor::fromRgba(theme.palette.muted)));
        line->addLayout(texts, 1);
        auto* play = makeIconButton(QStringLiteral("play_arrow"), t("Start"), QColor(Green), row);
        play->setAccessibleName(startName(t(json::text(routine, "name"))));
        row->setHoldsButton();
        play->setAutoRaise(false);
        play->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 20px; padding: 8px; }")
                                .arg(withAlpha(QColor(Green), 0.16).name(QColor::HexArgb)));
        line->addWidget(play, 0, Qt::AlignVCenter);
        // A routine none of whose poses is in the library has nothing to play.
        row->setEnabled(!routineSteps(*m_data, routine).isEmpty());
        // The lambdas keep the index, not the routine, and start() looks it up again. The button
        // consumes its own clicks, so pressing it does not also tap the card.
        connect(row, &TapCard::tapped, this, [this, i] { start(i); });
        connect(play, &QToolButton::clicked, this, [this, i] { start(i); });
        routineList->addWidget(row);
        m_routineRows << row;
    }
    column->addWidget(new SectionCard(t("Guided routines"), routines, nullptr, QStringLiteral("playlist_play")));
    column->addWidget(new SectionCard(t("Pose library"), buildLibrary(), nullptr, QStringLiteral("menu_book")));
    column->addWidget(smallNote(t(m_data->disclaimer())));
}

QWidget* YogaTab::buildLibrary()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* chips = new QWidget(box);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // Drops the pointers to the previous build's chips before fillPoses() can walk over them.
    m_familyChips.clear();
    // This chip gets no "family" property, and that absence is how fillPoses() recognises it.
    auto* allChip = makeChip(t("All"), true, chips);
    flow->addWidget(allChip);
    m_familyChips << allChip;
    connect(allChip, &QPushButton::clicked, this, [this] { chooseFamily(std::nullopt); });
    for (const QString& family : shownFamilies(*m_data)) {
        auto* chip = makeChip(t(family), true, chips);
        // The property holds the untranslated family, which is what the poses are compared with;
        // the chip's label is translated and would not match.
        chip->setProperty("family", family);
        flow->addWidget(chip);
        m_familyChips << chip;
        connect(chip, &QPushButton::clicked, this, [this, family] { chooseFamily(family); });
    }
    a11y::setChoiceGroup(m_familyChips);
    column->addWidget(chips);
    m_poseList = new QWidget(box);
    auto* list = new QVBoxLayout(m_poseList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    column->addWidget(m_poseList);
    // Runs last, as it needs the chips and the list with its layout. It applies the family chosen
    // before a rebuild.
    fillPoses();
    return box;
}

// No value means all families. The name is not checked: one that no pose has leaves the list
// empty. Choosing the same family again makes new rows, all closed.
void YogaTab::chooseFamily(std::optional<QString> family)
{
    m_family = std::move(family);
    fillPoses();
}

void YogaTab::fillPoses()
{
    for (QPushButton* chip : m_familyChips) {
        const QVariant f = chip->property("family");
        // The state is set from m_family and not left to the click, so a tap on the chosen chip
        // cannot leave it unchecked. setChecked() does not emit clicked, so this does not lead
        // back into chooseFamily().
        chip->setChecked(f.isValid() ? m_family == f.toString() : !m_family);
    }
    if (!m_poseList)
        return;
    auto* list = static_cast<QVBoxLayout*>(m_poseList->layout());
    // takeAt() hands over the layout item, which must be deleted here, but not the widget in it;
    // it returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = list->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() waits for the event loop, so the old row is hidden first or it would
            // linger beside the new ones.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_listed.clear();
    for (const Json& pose : m_data->poses()) {
        if (m_family && json::text(pose, "family") != *m_family)
            continue;
        // The key is noted in the same pass that adds the row, so listedPoses() matches the rows
        // in content and order.
        m_listed << json::text(pose, "key");
        list->addWidget(new PoseRow(pose, m_poseList));
    }
}

QStringList YogaTab::listedPoses() const
{
    return m_listed;
}

void YogaTab::start(int routineIndex)
{
    const Json& all = m_data->routines();
    // Callers outside the rows can pass any index, so it is checked here; without a page host
    // there is nowhere to show the player.
    if (routineIndex < 0 || routineIndex >= int(all.size()) || !m_ctx.pages)
        return;
    const Json& routine = all[size_t(routineIndex)];
    QList<PracticeStep> steps = routineSteps(*m_data, routine);
    // Disabled rows do not stop a direct call, so a routine without steps is turned away here too.
    if (steps.isEmpty())
        return;
    const Json* note = json::member(routine, "note");
    // A note that is missing or not a string becomes an empty text.
    const QString noteText = note && note->is_string() ? json::toQString(*note) : QString();
    m_ctx.pages->push(new YogaPlayer(m_ctx, routine, std::move(steps), noteText));
}
